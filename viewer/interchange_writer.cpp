/*
 * Builds the text of one interchange segment by segment and closes it with trailers that match its
 * headers. put() notes the control numbers of ISA, GS and ST as they pass and counts segments from
 * the ST on. close() comes last: it writes one SE, GE and IEA from those values and moves the text
 * out.
 */
#include "viewer/interchange_writer.h"

#include "common/files.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "viewer/segment_table.h"

namespace zk::viewer {

void InterchangeWriter::put(std::string_view segment) {
    const char e = delimiters_.element;
    std::string id = CTL39400G(segment, 0, e);
    if (id == "ISA") isa13_ = CTL39400G(segment, 13, e);
    if (id == "GS") gs06_ = CTL39400G(segment, 6, e);
    if (id == "ST") {
        st02_ = CTL39400G(segment, 2, e);
        counting_ = true;
        in_set_ = 0;
    }
    out_.append(segment);
    out_ += delimiters_.terminator;
    // Runs after the ST check, so the ST counts itself: an ST and two more segments give 3.
    if (counting_) ++in_set_;
}

template <typename Elements>
void InterchangeWriter::put_joined(const Elements& elements) {
    // With "*" as separator, {"NM1", "", "A", ""} becomes "NM1**A"; inner empty elements keep
    // their place.
    std::size_t kept = elements.size();
    while (kept > 1 && std::string_view(elements.begin()[kept - 1]).empty()) --kept;
    std::string segment;
    for (std::size_t i = 0; i < kept; ++i) {
        if (i > 0) segment += delimiters_.element;
        segment.append(elements.begin()[i]);
    }
    put(segment);
}

void InterchangeWriter::put_elements(std::initializer_list<std::string_view> elements) {
    put_joined(elements);
}

void InterchangeWriter::put_elements(const std::vector<std::string>& elements) {
    put_joined(elements);
}

std::string InterchangeWriter::close() {
    // The SE is part of its own count, hence the + 1.
    const std::string count = std::to_string(in_set_ + 1);
    put_elements({"SE", count, st02_});
    counting_ = false;
    put_elements({"GE", "1", gs06_});
    put_elements({"IEA", "1", isa13_});
    return std::move(out_);
}

void write_to_chosen_file(std::string_view title,
                          const std::function<std::optional<std::string>()>& make) {
    // The file is chosen first, so a cancelled choice costs no building.
    std::string path = platform::ui().choose_new_file(title, "*.x12", "");
    if (path.empty()) return;
    std::optional<std::string> text = make();
    if (!text || text->empty()) return;
    CSC_0001E(*text, path, kCreate);
}

}  // namespace zk::viewer
