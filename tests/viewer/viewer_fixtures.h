// Small interchanges written in the tests: an envelope around the given sets.
#pragma once

#include <string>
#include <vector>

namespace zk::viewer::test {

// ISA of 106 bytes: "*" elements, ":" components, "~" terminator; `control` is ISA13.
inline std::string isa(const std::string& control = "000000001", const std::string& version = "00501") {
    return "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240101*1200*^*" +
           version + "*" + control + "*0*P*:~";
}

// One set: ST with `st01` and control `st02`, the body segments, SE.
inline std::string set(const std::string& st01, const std::string& st02,
                       const std::vector<std::string>& body) {
    std::string text = "ST*" + st01 + "*" + st02 + "*005010X222A1~";
    for (const std::string& s : body) text += s + "~";
    return text + "SE*" + std::to_string(body.size() + 2) + "*" + st02 + "~";
}

// One interchange with one group holding `sets`.
inline std::string interchange(const std::vector<std::string>& sets,
                               const std::string& control = "000000001") {
    std::string text = isa(control) + "GS*HC*S*R*20240101*1200*1*X*005010X222A1~";
    for (const std::string& s : sets) text += s;
    return text + "GE*" + std::to_string(sets.size()) + "*1~IEA*1*" + control + "~";
}

// An 837 claim body: billing provider HL*20, then per subscriber HL*22 with a claim.
inline std::vector<std::string> claims_837(int providers, int subscribers_each) {
    std::vector<std::string> body = {"BHT*0019*00*1*20240101*1200*CH", "NM1*41*2*SUBMITTER*****46*S1",
                                      "PER*IC*CONTACT*TE*5551234", "NM1*40*2*RECEIVER*****46*R1"};
    int hl = 0;
    for (int p = 0; p < providers; ++p) {
        int parent = ++hl;
        body.push_back("HL*" + std::to_string(parent) + "**20*1");
        body.push_back("PRV*BI*PXC*207Q00000X");
        body.push_back("NM1*85*2*CLINIC*****XX*1234567893");
        body.push_back("N3*1 MAIN ST");
        for (int s = 0; s < subscribers_each; ++s) {
            body.push_back("HL*" + std::to_string(++hl) + "*" + std::to_string(parent) + "*22*0");
            body.push_back("SBR*P*18*******CI");
            body.push_back("NM1*IL*1*DOE*JOHN****MI*X" + std::to_string(hl));
            body.push_back("NM1*PR*2*PAYER*****PI*P1");
            body.push_back("CLM*C" + std::to_string(hl) + "*100***11:B:1*Y*A*Y*Y");
            body.push_back("HI*ABK:R05");
            body.push_back("LX*1");
            body.push_back("SV1*HC:99213*100*UN*1***1");
            body.push_back("DTP*472*D8*20240101");
        }
    }
    return body;
}

}  // namespace zk::viewer::test
