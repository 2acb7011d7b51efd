// fuzz-links: zk_parser
// Generates X12 from arbitrary CSV or XML bytes (and, when the input holds a
// NUL, an arbitrary map before it) and checks that the interchange reads back:
// a 106-byte ISA, and SE01 equal to the segments from ST to the closing SE.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "parser/map.h"
#include "parser/x12_generation.h"
#include "x12/reader.h"

namespace {

constexpr std::string_view kMap =
    "X12TRANSACTIONTYPE=837P\r\nVERSION=5010\r\nFIELD=ID,5\r\nFIELD=NAME,20,,,,,,,,1\r\n"
    "FIELD=PROC1,5,SV1,,,1,,,,0,1\r\nFIELD=PROC2,5,SV1,,,1,,,,0,2\r\n"
    "SEGMENT=1,BHT,0019,$ID\r\nSEGMENT=2,HL,&HL,,22\r\nSEGMENT=2,NM1:$NAME,IL,!NAME,$ID:ID\r\n"
    "SEGMENT=3,LX,&LX\r\nSEGMENT=3,SV1,%HC;$PROC;$ID,,$PROC:PROC\r\nSEGMENT=4,NTE,END\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool xml = (data[0] & 1) != 0;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string_view map_text = kMap;
    if (size_t nul = input.find('\0'); nul != std::string_view::npos) {
        map_text = input.substr(0, nul);
        input.remove_prefix(nul + 1);
    }
    zk::Map map = zk::parse_map(map_text);
    if (xml) (void)zk::xml_line_level_count(input);

    std::string out;
    zk::EnvelopeValues envelope;
    envelope[3] = "SENDER~*:";
    zk::GenerationOptions options;
    options.xml_source = xml;
    options.line_breaks = (data[0] & 2) != 0;
    zk::generate_interchange(
        map, input, [&envelope](const zk::Map&) { return envelope; }, options,
        [&out](std::string_view text) {
            out += text;
            return true;
        },
        nullptr);

    if (out.size() < 106 || out.compare(0, 3, "ISA") != 0 || out[105] != '~') __builtin_trap();
    // ISA, GS, ST, the body, SE, GE, IEA: SE01 counts from ST to SE.
    std::vector<std::string> segments;
    zk::x12::SegmentSplitter splitter(out, '~');
    std::string_view segment;
    while (splitter.next(segment)) segments.emplace_back(segment);
    if (segments.size() < 6) __builtin_trap();
    const std::string& se = segments[segments.size() - 3];
    if (se.compare(0, 3, "SE*") != 0 || segments[2].compare(0, 2, "ST") != 0) __builtin_trap();
    if (std::string(zk::x12::CTL39400AU(se, 1, '*')) != std::to_string(segments.size() - 4))
        __builtin_trap();
    return 0;
}
