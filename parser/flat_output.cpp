// CSV and XML outputs: one line or one <CLAIM> block per record (or per
// service line with "SL"/"ML"), columns and tags in field-table order.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/files.h"
#include "common/text.h"
#include "parser/output.h"

namespace zk {

namespace {

constexpr std::string_view kXmlProlog = "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>";
constexpr std::string_view kXmlPrologUtf8 = "<?xml version=\"1.0\"  encoding=\"UTF-8\"?>";

// True when the source's bytes above 127 form valid UTF-8: the XML output
// then declares UTF-8, otherwise ISO-8859-1. The file is read in pieces, so
// that the check holds no more of it in memory than the parse does.
bool utf8_source(const std::string& path) {
    // A source the engine could not read has had its file error message.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) return false;
    std::vector<char> piece(1u << 20);
    Utf8Check check;
    while (std::size_t got = std::fread(piece.data(), 1, piece.size(), file.get()))
        check.add(std::string_view(piece.data(), got));
    return std::ferror(file.get()) == 0 && check.beyond_ascii();
}

// Writes `value` at `out` as a CSV value and returns the end: a value that
// holds a double quote is written quoted, its quotes doubled (2 + the number
// of quotes more bytes than the value, which the caller has room for); any
// other value as it stands. `quote` is the value's first double quote, or null.
char* put_csv_value(char* out, std::string_view value, const char* quote) {
    if (!quote) {
        if (!value.empty()) std::memcpy(out, value.data(), value.size());
        return out + value.size();
    }
    *out++ = '"';
    for (char c : value) {
        if (c == '"') *out++ = '"';
        *out++ = c;
    }
    *out++ = '"';
    return out;
}

const char* first_quote(std::string_view value) {
    return value.empty() ? nullptr
                         : static_cast<const char*>(std::memchr(value.data(), '"', value.size()));
}

// The bytes a quoted value takes beyond the value itself, from its first quote on.
size_t quoting_size(std::string_view value, const char* quote) {
    const char* end = value.data() + value.size();
    return 2 + static_cast<size_t>(std::count(quote, end, '"'));
}

void append_csv_value(std::string& out, std::string_view value) {
    const char* quote = first_quote(value);
    const size_t at = out.size();
    out.resize(at + value.size() + (quote ? quoting_size(value, quote) : 0));
    put_csv_value(out.data() + at, value, quote);
}

bool split_into_lines(const std::string& options) {
    return has_option(options, "SL") || has_option(options, "ML");
}

// Opens the destination of a flat output. In merge mode an existing file is
// appended to and nothing is started; otherwise a new file is started with
// `start_text`. Returns the error text when it cannot be opened.
std::string open_destination(DestinationFile& file, const std::string& path, bool merge,
                             std::string_view start_text) {
    bool keep = merge && file_exists(path);
    if (!file.open(path, keep)) return file.error();
    if (!keep && !start_text.empty()) file.write(start_text);
    return {};
}

std::string destination_problem(const std::string& path, const std::string& error) {
    return " - Destination could not be written : " + path + " : " + error;
}

// Records collected and written in pieces of about 256 KB (small enough to
// stay in the processor's cache), one write a piece. Once a write fails
// nothing more is written, and every record from that piece on counts as a
// failure.
class RecordPieces {
  public:
    static constexpr size_t kPieceSize = 256u << 10;

    // The piece as a string, for a record added by appending to it.
    std::string& text() {
        text_.resize(used_);
        appending_ = true;
        return text_;
    }
    // Room for `n` more bytes at the end of the piece, for a record written
    // in place (then call put() with its end). The buffer keeps its size from
    // piece to piece, so a record's room is not filled before it is written.
    char* room(size_t n) {
        if (text_.size() < used_ + n) text_.resize(used_ + n);
        return text_.data() + used_;
    }
    // The record written in the room ends at `end`.
    void put(const char* end) { used_ = static_cast<size_t>(end - text_.data()); }
    // Counts the record just added; writes the piece once full.
    void record_added(DestinationFile& file, long long& failures) {
        if (std::exchange(appending_, false)) used_ = text_.size();
        ++records_;
        if (used_ >= kPieceSize) write(file, failures);
    }
    void write(DestinationFile& file, long long& failures) {
        if (used_ > 0) {
            if (file.write(std::string_view(text_.data(), used_)))
                written_ += records_;
            else
                failures += records_;
        }
        used_ = 0;
        records_ = 0;
    }
    // Records that reached the file.
    long long written() const { return written_; }

  private:
    std::string text_;  // the piece is its first used_ bytes
    size_t used_ = 0;
    bool appending_ = false;  // text() was handed out for the record in hand
    long long records_ = 0;
    long long written_ = 0;
};

// What CSV and XML outputs share: the destination and its pieces, and the
// end of the file: the last piece and the closing text written, the file
// committed under its name, and a failure reported once (with how far a
// merge got).
class FlatOutput : public RecordOutput {
  protected:
    void start(const ParseRequest& request, const EngineSettings& settings,
               std::string_view start_text, TextSpool& log) {
        path_ = request.destination_file;
        merging_ = settings.merge && file_exists(path_);
        std::string error = open_destination(file_, path_, settings.merge, start_text);
        if (!error.empty()) report(log, destination_problem(path_, error));
    }

    void record_added() { pieces_.record_added(file_, failures_); }

    void finish_file(TextSpool& log, std::string_view closing) {
        pieces_.write(file_, failures_);
        if (!file_.is_open()) return;  // reported when it could not be opened
        if (!closing.empty() && !file_.write(closing) && failures_ == 0) ++failures_;
        const bool write_failed = file_.failed();
        if (!file_.commit() && failures_ == 0) ++failures_;
        if (!file_.failed()) return;
        report(log, destination_problem(path_, file_.error()));
        if (merging_ && write_failed)
            report(log, " - Merge stopped : " + std::to_string(pieces_.written()) +
                            " records of this run were added to " + path_);
    }

    RecordPieces pieces_;

  private:
    std::string path_;
    bool merging_ = false;
    DestinationFile file_;
};

class CsvOutput : public FlatOutput {
  public:
    CsvOutput(const ParseRequest& request, const EngineSettings& settings, const Map& map,
              TextSpool& log)
        : by_line_(split_into_lines(request.options)) {
        std::string heading;
        if (has_option(request.options, "HO")) {
            bool first = true;
            for (const MapField& f : map.fields) {
                if (by_line_ && f.service_line_n > 1) continue;
                if (!first) heading += ',';
                first = false;
                std::string_view text = trim(f.description);
                append_csv_value(heading, text.empty() ? trim(f.name) : text);
            }
            heading += kCrLf;
        }
        log += timed_line(" - Source : " + request.source);
        log += timed_line(" - Destination : " + request.destination_file);
        start(request, settings, heading, log);
    }

    void write_record(Map& map, TextSpool&) override {
        if (!by_line_) {
            // Room for every value held as it stands, a comma for each field
            // and the commas' last eight-byte store; the values are copied
            // unquoted, and one search of the line for a double quote tells
            // whether a value needs quoting (rare: the line is then written
            // again with values quoted). Only the fields that may hold a
            // value are visited.
            size_t size = map.fields.size() + kCrLf.size() + 8;
            map.for_each_held(
                [&](int i) { size += map.fields[static_cast<size_t>(i)].value.size(); });
            char* start = pieces_.room(size);
            char* out = put_csv_line(start, map, false);
            if (std::memchr(start, '"', static_cast<size_t>(out - start))) {
                map.for_each_held([&](int i) {
                    const std::string_view value = map.fields[static_cast<size_t>(i)].value;
                    if (const char* quote = first_quote(value)) size += quoting_size(value, quote);
                });
                start = pieces_.room(size);
                out = put_csv_line(start, map, true);
            }
            std::memcpy(out, kCrLf.data(), kCrLf.size());
            pieces_.put(out + kCrLf.size());
            clear_level(map, 0);
        } else {
            std::string& record = pieces_.text();
            int lines = count_record_lines(map);
            for (int n = 1; n <= lines; ++n) {
                bool first = true;
                for (MapField& f : map.fields) {
                    if (f.service_line_n != 0 && f.service_line_n != n) continue;
                    if (!first) record += ',';
                    first = false;
                    append_csv_value(record, f.value);
                    if (f.level_n == 4) f.value.clear();
                }
                record += kCrLf;
            }
            clear_level(map, 0);
        }
        record_added();
    }

    void finish(TextSpool& log) override { finish_file(log, {}); }

  private:
    // Writes the values of the record's fields at `out`, separated by commas,
    // and returns the end; values holding a double quote are written quoted
    // when `quoting` is set, all as they stand otherwise.
    static char* put_csv_line(char* out, const Map& map, bool quoting) {
        size_t commas = 0;  // written so far: field i's value follows the i-th
        // Commas eight at a time (the caller leaves room for the last store).
        auto put_commas = [&](size_t upto) {
            constexpr std::uint64_t kCommas = 0x2c2c2c2c2c2c2c2cull;
            while (commas < upto) {
                std::memcpy(out, &kCommas, sizeof kCommas);
                const size_t n = std::min<size_t>(sizeof kCommas, upto - commas);
                out += n;
                commas += n;
            }
        };
        map.for_each_held([&](int i) {
            const std::string_view value = map.fields[static_cast<size_t>(i)].value;
            if (value.empty()) return;
            put_commas(static_cast<size_t>(i));
            out = put_csv_value(out, value, quoting ? first_quote(value) : nullptr);
        });
        put_commas(map.fields.empty() ? 0 : map.fields.size() - 1);
        return out;
    }

    bool by_line_;
};

class XmlOutput : public FlatOutput {
  public:
    XmlOutput(const ParseRequest& request, const EngineSettings& settings, const Map& map,
              TextSpool& log)
        : by_line_(split_into_lines(request.options)), utf8_(utf8_source(request.source)) {
        for (const MapField& f : map.fields) {
            opening_tags_.push_back("<" + f.name + ">");
            closing_tags_.push_back("</" + f.name + ">" + std::string(kCrLf));
            closing_starts_.push_back(empty_elements_.size() + opening_tags_.back().size());
            empty_elements_ += opening_tags_.back() + closing_tags_.back();
        }
        // The bytes append_xml_escaped changes or checks: markup, control
        // characters, and beyond ASCII those a UTF-8 source must validate.
        for (int c = 0; c < 256; ++c)
            escaped_[static_cast<size_t>(c)] = c < 0x20 || c == '&' || c == '<' || c == '>' ||
                                               (c >= 0x80 && utf8_);
        std::string prolog(utf8_ ? kXmlPrologUtf8 : kXmlProlog);
        prolog += kCrLf;
        prolog += "<EXPORTDATA>";
        prolog += kCrLf;
        start(request, settings, prolog, log);
    }

    void write_record(Map& map, TextSpool&) override {
        if (!by_line_ && write_plain_record(map)) {
            record_added();
            return;
        }
        std::string& record = pieces_.text();
        // A record whose values need escaping (rare), or one block per line.
        int lines = by_line_ ? count_record_lines(map) : 1;
        for (int n = 1; n <= lines; ++n) {
            record += "<CLAIM>";
            record += kCrLf;
            for (size_t i = 0; i < map.fields.size(); ++i) {
                MapField& f = map.fields[i];
                bool shown = !by_line_ || f.service_line_n == 0 || f.service_line_n == n;
                record += opening_tags_[i];
                if (shown) append_xml_escaped(record, f.value, utf8_);
                record += closing_tags_[i];
                if (by_line_ && shown) {
                    bool own_line = f.service_line_n == n;
                    if ((own_line && (f.level_n == 0 || f.level_n == 4)) ||
                        (f.service_line_n == 0 && f.level_n == 4))
                        f.value.clear();
                }
            }
            record += "</CLAIM>";
            record += kCrLf;
        }
        clear_level(map, 0);
        record_added();
    }

    void finish(TextSpool& log) override {
        std::string closing("</EXPORTDATA>");
        closing += kCrLf;
        finish_file(log, closing);
    }

  private:
    // Writes the record when no value holds a byte that escaping would
    // touch (nearly always): the text is sized once, and the value of each
    // field that holds one goes in between the runs of the empty elements
    // around it, which end with its opening tag and start with its closing
    // tag. False, with nothing written, when some value needs escaping. The
    // level-0 values are cleared.
    bool write_plain_record(Map& map) {
        constexpr std::string_view kOpen = "<CLAIM>\r\n";
        constexpr std::string_view kClose = "</CLAIM>\r\n";
        size_t size = kOpen.size() + empty_elements_.size() + kClose.size();
        bool plain = true;
        map.for_each_held([&](int i) {
            const std::string_view value = map.fields[static_cast<size_t>(i)].value;
            size += value.size();
            for (char c : value)
                if (escaped_[static_cast<unsigned char>(c)]) plain = false;
        });
        if (!plain) return false;
        char* out = pieces_.room(size);
        auto put = [&out](const char* from, size_t n) {
            std::memcpy(out, from, n);
            out += n;
        };
        put(kOpen.data(), kOpen.size());
        size_t next = 0;  // where the run of empty elements not written yet starts
        map.for_each_held([&](int index) {
            const auto i = static_cast<size_t>(index);
            const std::string_view value = map.fields[i].value;
            if (value.empty()) return;
            put(empty_elements_.data() + next, closing_starts_[i] - next);
            put(value.data(), value.size());
            next = closing_starts_[i];
        });
        put(empty_elements_.data() + next, empty_elements_.size() - next);
        put(kClose.data(), kClose.size());
        pieces_.put(out);
        clear_level(map, 0);
        return true;
    }

    bool by_line_;
    bool utf8_;
    // "<NAME>" and "</NAME>" + CR LF of each field, made once.
    std::vector<std::string> opening_tags_;
    std::vector<std::string> closing_tags_;
    // Every field's empty element one after the other.
    std::string empty_elements_;
    std::vector<size_t> closing_starts_;  // of each field's closing tag in empty_elements_
    std::array<bool, 256> escaped_{};
};

}  // namespace

std::unique_ptr<RecordOutput> start_csv_output(const ParseRequest& request,
                                               const EngineSettings& settings, const Map& map,
                                               TextSpool& log) {
    return std::make_unique<CsvOutput>(request, settings, map, log);
}

std::unique_ptr<RecordOutput> start_xml_output(const ParseRequest& request,
                                               const EngineSettings& settings, const Map& map,
                                               TextSpool& log) {
    return std::make_unique<XmlOutput>(request, settings, map, log);
}

}  // namespace zk
