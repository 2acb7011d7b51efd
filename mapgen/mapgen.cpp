/*
 * Produces the text of a parser map from a transaction, a version and a set of options, and finds
 * which default map a file name stands for. Two tables, indexed by transaction number less one,
 * supply the type, file names and key lines; the template writers add the field lines through a
 * shared MapWriter. Automatic generation runs from find_default_map through automatic_map_options
 * and build_map_body to CTLD48600I. Interactive generation collects its own options and puts
 * map_header_block above the same body.
 */
#include "mapgen/mapgen.h"

#include <array>
#include <vector>

#include "common/files.h"
#include "platform/files.h"
#include "common/text.h"
#include "mapgen/template_writer.h"
#include "platform/ui.h"

namespace zk {

namespace {

using mapgen_internal::MapWriter;

// Rows must stand in the order of the MapTransaction values, because map_transaction indexes by
// position and doesn't search the index field. kKeyLines follows the same order, so a new
// transaction needs a row in both tables, a new count and a case in write_template. Each type_line
// has to begin with "X12TRANSACTIONTYPE=", since serves() cuts the type out behind that prefix.
constexpr std::array<MapTransactionInfo, kMapTransactionCount> kTransactions = {{
    {kMap837I, "837 Institutional Claim", "X12TRANSACTIONTYPE=837I", "004010X096A1.cfg",
     "005010X223A2.cfg", "837I.cfg", "********* 837I Claim Submission Configuration"},
    {kMap835, "835 Remittance Advice", "X12TRANSACTIONTYPE=835", "004010X091A1.cfg",
     "005010X221.cfg", "835.cfg", "********* 835 Claim Submission Configuration"},
    {kMap276, "276 Claim Status", "X12TRANSACTIONTYPE=276", "004010X093A1A.cfg", "005010X212A.cfg",
     "276.cfg", "*********  276 Claim Status Inquiry Configuration"},
    {kMap277, "277 Status Response", "X12TRANSACTIONTYPE=277", "004010X093A1B.cfg",
     "005010X212B.cfg", "277.cfg", "********* 277 Claim Status Response Configuration"},
    {kMap270, "270 Eligibility Inquiry", "X12TRANSACTIONTYPE=270", "004010X092A1A.cfg",
     "005010X279A.cfg", "270.cfg", "********* 270 Eligibility Inquiry Configuration"},
    {kMap271, "271 Eligibility Response", "X12TRANSACTIONTYPE=271", "004010X092A1B.cfg",
     "005010X279B.cfg", "271.cfg", "********* 271 Eligibility Response Configuration"},
    {kMap278Request, "278 Review Request", "X12TRANSACTIONTYPE=278", "004010X094A1A.cfg",
     "005010X217A.cfg", "278a.cfg",
     "********* 278 Health Care Services Review Request Configuration"},
    {kMap278Response, "278 Review Response", "X12TRANSACTIONTYPE=278", "004010X094A1B.cfg",
     "005010X217B.cfg", "278b.cfg", ""},
    {kMap834, "834 Enrollment", "X12TRANSACTIONTYPE=834", "004010X095A1.cfg", "005010X220.cfg",
     "834.cfg", "********* 834 Benefit Enrollment and Maintenance"},
    {kMap837P, "837 Professional Claim", "X12TRANSACTIONTYPE=837P", "004010X098A1.cfg",
     "005010X222A2.cfg", "837p.cfg", "********* 837P Claim Submission Configuration"},
    {kMap837D, "837 Dental Claim", "X12TRANSACTIONTYPE=837D", "004010X097A1.cfg",
     "005010X224A2.cfg", "837d.cfg", "********* 837D Claim Submission Configuration"},
    {kMap820, "820 Payment Order", "X12TRANSACTIONTYPE=820", "004010X061A1.cfg", "005010X218.cfg",
     "820.cfg", "********* 820"},
}};

// Key lines written after the type and version lines, by transaction index.
// The claim maps give one record per CLM, the claim status maps one per TRN,
// the eligibility maps one per subscriber or dependent; the subscriber (HL 22)
// and patient or dependent (HL 23) loops are the loop levels 7 and 8, whose
// values stay for every record of the loop.
constexpr std::array<std::string_view, kMapTransactionCount> kKeyLines = {
    "KEYHEADERFIELD=HL,,,20\nKEYFIELD=CLM\nKEYLEVELFIELD=7:8,HL,,,22\nKEYLEVELFIELD=8,HL,,,"
    "23\nKEYDOCFIELD=CLM\nKEYLINEFIELD=SV2",                             // 837I
    "KEYFIELD=CLP\nKEYLINEFIELD=SVC",                                    // 835
    "KEYFIELD=TRN\nKEYLEVELFIELD=7:8,HL,,,22\nKEYLEVELFIELD=8,HL,,,23",  // 276
    "KEYHEADERFIELD=HL,,,20\nKEYFIELD=TRN\nKEYLEVELFIELD=7:8,HL,,,22\nKEYLEVELFIELD=8,HL,,,"
    "23\nKEYLINEFIELD=SVC",                                                     // 277
    "KEYLEVELFIELD=0:7:8,HL,,,22\nKEYLEVELFIELD=0:8,HL,,,23\nKEYLINEFIELD=EB",  // 270
    "KEYHEADERFIELD=HL,,,20\nKEYLEVELFIELD=0:7:8,HL,,,22\nKEYLEVELFIELD=0:8,HL,,,23\nKEYLINEFIELD="
    "EB",                                  // 271
    "KEYFIELD=HL,,,22\nKEYLINEFIELD=SV2",  // 278 request
    "KEYFIELD=HL,,,22\nKEYLINEFIELD=SV2",  // 278 response
    "KEYFIELD=INS\nKEYLINEFIELD=HD",       // 834
    "KEYHEADERFIELD=HL,,,20\nKEYFIELD=CLM\nKEYLEVELFIELD=7:8,HL,,,22\nKEYLEVELFIELD=8,HL,,,"
    "23\nKEYDOCFIELD=CLM\nKEYLINEFIELD=SV1",  // 837P
    "KEYHEADERFIELD=HL,,,20\nKEYFIELD=CLM\nKEYLEVELFIELD=7:8,HL,,,22\nKEYLEVELFIELD=8,HL,,,"
    "23\nKEYDOCFIELD=CLM\nKEYLINEFIELD=SV3",                       // 837D
    "KEYHEADERFIELD=HL,,,20\nKEYFIELD=HL,,,22\nKEYLINEFIELD=SV2",  // 820
};

constexpr std::string_view kRule = "**************************************************";
// Ten characters cover a name such as "005010X279" without its suffix, so "005010X279A.cfg" and
// "005010X279B.cfg" compare equal on them.
constexpr int kNameMatchLength = 10;

// The default values mean that no map was found; default_map_file turns them into an empty name.
struct DefaultMap {
    int transaction = kMapNone;
    int version = kVersionNotChosen;
};

// True when the transaction `index` is the one of the transaction set `st01`
// (the first three characters of its type) and, for the 278, of the direction
// BHT02 gives ("11" a response).
bool serves(int index, std::string_view st01, std::string_view bht02) {
    // Only three characters are compared, so "837I", "837P" and "837D" would all serve "837". An
    // empty st01 serves no transaction.
    constexpr std::string_view kTypeKey = "X12TRANSACTIONTYPE=";
    if (map_transaction(index)->type_line.substr(kTypeKey.size(), 3) != st01) return false;
    // Any BHT02 other than "11", an empty one included, selects the 278 request.
    if (index == kMap278Request) return bht02 != "11";
    if (index == kMap278Response) return bht02 == "11";
    return true;
}

// The default map `requested` stands for: the one of exactly that name, else
// the ones sharing its first ten characters (5010 names first), of which the
// transaction set chooses when there are several.
DefaultMap find_default_map(std::string_view requested, std::string_view st01,
                            std::string_view bht02) {
    // Only the 5010 and 4010 names take part. A transaction-based name such as "835.cfg" finds
    // nothing, here or in the prefix search below.
    constexpr int kVersions[] = {kVersion5010, kVersion4010};
    for (int version : kVersions)
        for (int t = 1; t <= kMapTransactionCount; ++t)
            if (default_map_file(t, version) == requested) return {t, version};
    // A request shorter than ten characters can't match, because substr then gives the whole short
    // name while the names compared are cut to ten. "004010X091.cfg" is cut to "004010X091" and
    // finds the 4010 map of the 835.
    const std::string_view wanted = requested.substr(0, kNameMatchLength);
    std::vector<DefaultMap> found;
    for (int version : kVersions)
        for (int t = 1; t <= kMapTransactionCount; ++t)
            if (std::string_view(default_map_file(t, version)).substr(0, kNameMatchLength) ==
                wanted)
                found.push_back({t, version});
    // A single candidate is taken without looking at st01, so a caller that doesn't know the
    // transaction set still gets a map for an unshared prefix.
    if (found.size() == 1) return found.front();
    // "005010X279.cfg" finds both the 270 and the 271; st01 "271" picks the latter. With no st01
    // the loop picks neither and the result is empty.
    for (const DefaultMap& m : found)
        if (serves(m.transaction, st01, bht02)) return m;
    return {};
}

// Needs a transaction from 1 to 12, as the table is indexed without a check; build_map_body makes
// sure of it. The 835 entry, for example, becomes the two lines "KEYFIELD=CLP" and
// "KEYLINEFIELD=SVC".
void write_key_lines(MapWriter& out, int transaction) {
    for (std::string_view key : split(kKeyLines[static_cast<std::size_t>(transaction - 1)], '\n'))
        out.line(key);
}

void write_template(MapWriter& out, const MapOptions& o) {
    using namespace mapgen_internal;
    switch (o.transaction) {
        case kMap837I:
            write_837i(out, o);
            break;
        case kMap835:
            write_835(out, o);
            break;
        case kMap276:
            write_276(out, o);
            break;
        case kMap277:
            write_277(out, o);
            break;
        case kMap270:
            write_270(out, o);
            break;
        case kMap271:
            write_271(out, o);
            break;
        // Both 278 directions share one writer, which can tell them apart by o.transaction.
        case kMap278Request:
        case kMap278Response:
            write_278(out, o);
            break;
        case kMap834:
            write_834(out, o);
            break;
        case kMap837P:
            write_837p(out, o);
            break;
        case kMap837D:
            write_837d(out, o);
            break;
        case kMap820:
            write_820(out, o);
            break;
        default:
            break;
    }
}

}  // namespace

// This is the range check the rest of the code relies on: 0, negative numbers and values above 12
// give nullptr, while a valid pointer refers to the constant table and never expires.
const MapTransactionInfo* map_transaction(int index) {
    if (index < 1 || index > kMapTransactionCount) return nullptr;
    return &kTransactions[static_cast<std::size_t>(index - 1)];
}

std::string default_map_file(int transaction, int version) {
    const MapTransactionInfo* info = map_transaction(transaction);
    if (!info) return {};
    switch (version) {
        case kVersion4010:
            return std::string(info->file_4010);
        case kVersion5010:
            return std::string(info->file_5010);
        case kVersionTransactionBased:
            return std::string(info->file_transaction_based);
        default:
            return {};
    }
}

// Sets every include answer that interactive generation would ask for. The 837I repeat counts and
// the empty include_text are left at the defaults of MapOptions, so changing those defaults
// changes automatic maps as well.
MapOptions automatic_map_options(int transaction, int version) {
    MapOptions o;
    o.transaction = transaction;
    o.version = version;
    o.service_lines = 10;
    o.billing_provider = true;
    o.billing_provider_batch = true;
    o.subscriber = true;
    o.patient = true;
    o.coverage = true;
    o.service_provider = true;
    o.provider_adjustments = true;
    o.provider_adjustment_count = 0;
    o.message_count = 1;
    return o;
}

std::string map_header_block(const MapOptions& options, std::string_view generated) {
    MapWriter out;
    out.line("********** Velt Software   Parser Map");
    out.line("********** Generated :" + std::string(generated));
    out.line(kRule);
    out.line("********* File Name : " + default_map_file(options.transaction, options.version));
    // A transaction-based map gets no version line here; only its file name, such as "835.cfg",
    // shows the choice.
    if (options.version == kVersion4010) out.line("********* X12 Version 4010");
    if (options.version == kVersion5010) out.line("********* X12 Version 5010");
    if (const MapTransactionInfo* info = map_transaction(options.transaction)) {
        // The 278 response has an empty comment. Skipping it avoids a blank line in the header,
        // and the closing rule is still written.
        if (!info->comment.empty()) out.line(info->comment);
        out.line(kRule);
    }
    return out.take();
}

std::string build_map_body(const MapOptions& options) {
    const MapTransactionInfo* info = map_transaction(options.transaction);
    // Stops before write_key_lines would index its table with an invalid transaction.
    if (!info) return {};
    MapWriter out;
    out.blank();
    out.line(info->type_line);
    // The 820 gets this combined line whatever version was chosen. For the others a
    // transaction-based map has no VERSION line, while an 835 with version 5010 starts with an
    // empty line, "X12TRANSACTIONTYPE=835" and "VERSION=5010", followed by its key lines.
    if (options.transaction == kMap820) {
        out.line("VERSION=5010 and 4010");
    } else if (options.version == kVersion4010) {
        out.line("VERSION=4010");
    } else if (options.version == kVersion5010) {
        out.line("VERSION=5010");
    }
    write_key_lines(out, options.transaction);
    write_template(out, options);
    return out.take();
}

bool CTLD48600I(const std::string& name, std::string_view text) {
    const std::string path(trim(name));
    // The question is asked only when the file exists. A No returns before CSC_0001E is called, so
    // the existing file keeps its content.
    if (file_exists(path) &&
        !platform::ui().ask_yes_no("Replace " + path + " ?", "OVERWRITE?", true))
        return false;
    return CSC_0001E(text, path, kCreate);
}

// Works on names alone and doesn't look at the disk. When nothing matches, the default DefaultMap
// passes through default_map_file and comes out as an empty string.
std::string default_map_for(std::string_view requested, std::string_view st01,
                            std::string_view bht02) {
    DefaultMap m = find_default_map(requested, st01, bht02);
    return default_map_file(m.transaction, m.version);
}

// The file checked or written carries the default map's name, which may differ from the request:
// "005010X221A1.cfg" leads to "005010X221.cfg". Callers therefore have to go on with the returned
// name. It has no folder part.
std::string CTLD48600Q(const std::string& requested, int mode, std::string_view st01,
                       std::string_view bht02) {
    DefaultMap m = find_default_map(requested, st01, bht02);
    if (m.transaction == kMapNone) return {};
    std::string name = default_map_file(m.transaction, m.version);
    // Mode 1 only looks; it creates nothing.
    if (mode == 1) return file_exists(name) ? name : std::string();
    if (mode == 2) {
        // Writes the body without a header block. An existing file still brings up the overwrite
        // question, and after a No its name is returned all the same.
        CTLD48600I(name, build_map_body(automatic_map_options(m.transaction, m.version)));
        return name;
    }
    return {};
}

}  // namespace zk
