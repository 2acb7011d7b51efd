// Interchanges of their own built from a loaded one ("Create 835", "Create
// 837", "Create 276"): segments put one after the other, each ended by the
// file's terminator, the set's segments counted from its ST, and the
// trailers SE, GE and IEA written from that count and the control numbers of
// the ST, GS and ISA put.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "x12/reader.h"

namespace zk::viewer {

class InterchangeWriter {
  public:
    explicit InterchangeWriter(const x12::Delimiters& delimiters) : delimiters_(delimiters) {}
    const x12::Delimiters& delimiters() const { return delimiters_; }

    // Appends one segment (its text without the terminator); an ISA, GS or
    // ST keeps its control number for the trailers.
    void put(std::string_view segment);
    // A segment made of `elements`, the first being the identifier, joined
    // by the element separator; trailing empty elements are left off.
    void put_elements(std::initializer_list<std::string_view> elements);
    void put_elements(const std::vector<std::string>& elements);
    // The segments from the ST on, SE not yet counted.
    std::size_t set_count() const { return in_set_; }
    // SE with the set's segment count and ST02, GE (one set) and IEA (one
    // group); then the whole text.
    std::string close();

  private:
    template <typename Elements>
    void put_joined(const Elements& elements);

    x12::Delimiters delimiters_;
    std::string out_;
    std::string isa13_, gs06_, st02_;
    bool counting_ = false;
    std::size_t in_set_ = 0;
};

// "Create 835", "Create 837", "Create 276": asks for the new file under
// `title` and writes the text `make` gives into it; nothing when no file is
// chosen or `make` gives none. A failed write shows the file error message.
void write_to_chosen_file(std::string_view title,
                          const std::function<std::optional<std::string>()>& make);

}  // namespace zk::viewer
