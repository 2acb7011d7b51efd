// CSV and XML outputs: one line or one <CLAIM> block per record (or per
// service line with "SL"/"ML"), columns and tags in field-table order.
#include "common/clock.h"
#include "common/files.h"
#include "common/text.h"
#include "parser/output.h"

namespace zk {

namespace {

constexpr std::string_view kXmlProlog = "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>";

bool split_into_lines(const std::string& options) {
    return has_option(options, "SL") || has_option(options, "ML");
}

// Opens the destination of a flat output. In merge mode an existing file is
// appended to and nothing is started; otherwise it is created empty and
// `start_text` is written. Returns the error text when it cannot be opened.
std::string open_destination(DestinationFile& file, const std::string& path, bool merge,
                             std::string_view start_text) {
    bool keep = merge && file_exists(path);
    if (!file.open(path, !keep)) return file.error();
    if (!keep && !start_text.empty()) file.write(start_text);
    return {};
}

std::string destination_problem(const std::string& path, const std::string& error) {
    return " - Destination could not be written : " + path + " : " + error;
}

class CsvOutput : public RecordOutput {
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
                heading += text.empty() ? trim(f.name) : text;
            }
            heading += kCrLf;
        }
        std::string error =
            open_destination(file_, request.destination_file, settings.merge, heading);
        log += timed_line(" - Source : " + request.source);
        log += timed_line(" - Destination : " + request.destination_file);
        if (!error.empty()) report(log, destination_problem(request.destination_file, error));
    }

    void write_record(Map& map, TextSpool&) override {
        buffer_.clear();
        if (!by_line_) {
            bool first = true;
            for (const MapField& f : map.fields) {
                if (!first) buffer_ += ',';
                first = false;
                buffer_ += f.value;
            }
            buffer_ += kCrLf;
        } else {
            int lines = count_record_lines(map);
            for (int n = 1; n <= lines; ++n) {
                bool first = true;
                for (MapField& f : map.fields) {
                    if (f.service_line_n != 0 && f.service_line_n != n) continue;
                    if (!first) buffer_ += ',';
                    first = false;
                    buffer_ += f.value;
                    if (f.level_n == 4) f.value.clear();
                }
                buffer_ += kCrLf;
            }
        }
        clear_level(map, 0);
        if (!file_.write(buffer_)) ++failures_;
    }

    void finish(TextSpool&) override {}

  private:
    bool by_line_;
    DestinationFile file_;
    std::string buffer_;
};

class XmlOutput : public RecordOutput {
  public:
    XmlOutput(const ParseRequest& request, const EngineSettings& settings, TextSpool& log)
        : by_line_(split_into_lines(request.options)) {
        std::string prolog(kXmlProlog);
        prolog += kCrLf;
        prolog += "<EXPORTDATA>";
        prolog += kCrLf;
        std::string error =
            open_destination(file_, request.destination_file, settings.merge, prolog);
        if (!error.empty()) report(log, destination_problem(request.destination_file, error));
    }

    void write_record(Map& map, TextSpool&) override {
        buffer_.clear();
        int lines = by_line_ ? count_record_lines(map) : 1;
        for (int n = 1; n <= lines; ++n) {
            buffer_ += "<CLAIM>";
            buffer_ += kCrLf;
            for (MapField& f : map.fields) {
                bool shown = !by_line_ || f.service_line_n == 0 || f.service_line_n == n;
                buffer_ += '<';
                buffer_ += f.name;
                buffer_ += '>';
                if (shown) append_xml_escaped(buffer_, f.value);
                buffer_ += "</";
                buffer_ += f.name;
                buffer_ += '>';
                buffer_ += kCrLf;
                if (by_line_ && shown) {
                    bool own_line = f.service_line_n == n;
                    if ((own_line && (f.level_n == 0 || f.level_n == 4)) ||
                        (f.service_line_n == 0 && f.level_n == 4))
                        f.value.clear();
                }
            }
            buffer_ += "</CLAIM>";
            buffer_ += kCrLf;
        }
        clear_level(map, 0);
        if (!file_.write(buffer_)) ++failures_;
    }

    void finish(TextSpool&) override {
        std::string closing("</EXPORTDATA>");
        closing += kCrLf;
        if (file_.is_open() && !file_.write(closing)) ++failures_;
    }

  private:
    bool by_line_;
    DestinationFile file_;
    std::string buffer_;
};

}  // namespace

std::unique_ptr<RecordOutput> start_csv_output(const ParseRequest& request,
                                               const EngineSettings& settings, const Map& map,
                                               TextSpool& log) {
    return std::make_unique<CsvOutput>(request, settings, map, log);
}

std::unique_ptr<RecordOutput> start_xml_output(const ParseRequest& request,
                                               const EngineSettings& settings, const Map&,
                                               TextSpool& log) {
    return std::make_unique<XmlOutput>(request, settings, log);
}

}  // namespace zk
