// fuzz-links: zk_parser
// Runs the engine with a default map over arbitrary bytes into CSV and into
// XML, and checks the outputs: the CSV holds one line per record, the XML is
// well-formed (one root, every tag closed in order, no bare "<" or "&" in a
// value) with one CLAIM block per record.
// The first byte chooses the map (837P, 837I, 835) and, by bit 2, "SL"; the
// rest is the source file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "mapgen/mapgen.h"
#include "parser/engine.h"

namespace {

// The folder of the run: the default maps, the source and the outputs;
// removed when the run ends.
class WorkFolder {
  public:
    WorkFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zk-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
        for (int transaction : {zk::kMap837P, zk::kMap837I, zk::kMap835}) {
            std::ofstream map(path_ + "/" + std::to_string(transaction) + ".cfg", std::ios::binary);
            map << zk::build_map_body(zk::automatic_map_options(transaction, zk::kVersion5010));
        }
    }
    ~WorkFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const std::string& work_folder() {
    static const WorkFolder folder;
    return folder.path();
}

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

long long count_of(std::string_view text, std::string_view part) {
    long long n = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Tags balanced under one root, comments and the prolog aside; text holds no
// bare "<" and every "&" starts one of the five entities.
bool well_formed(std::string_view xml) {
    std::vector<std::string_view> open;
    bool rooted = false;
    size_t pos = 0;
    while (pos < xml.size()) {
        const size_t lt = xml.find('<', pos);
        std::string_view text = xml.substr(pos, lt == std::string_view::npos ? xml.npos : lt - pos);
        for (size_t amp = text.find('&'); amp != std::string_view::npos;
             amp = text.find('&', amp + 1)) {
            std::string_view rest = text.substr(amp);
            if (!rest.starts_with("&amp;") && !rest.starts_with("&lt;") &&
                !rest.starts_with("&gt;") && !rest.starts_with("&quot;") &&
                !rest.starts_with("&apos;"))
                return false;
        }
        if (text.find('>') != std::string_view::npos) return false;
        if (lt == std::string_view::npos) break;
        const size_t gt = xml.find('>', lt);
        if (gt == std::string_view::npos) return false;
        std::string_view tag = xml.substr(lt + 1, gt - lt - 1);
        pos = gt + 1;
        if (tag.starts_with('?') || tag.starts_with('!')) continue;
        if (tag.starts_with('/')) {
            if (open.empty() || open.back() != tag.substr(1)) return false;
            open.pop_back();
            continue;
        }
        if (tag.empty() || tag.find_first_of("<&\"' \t\r\n") != std::string_view::npos)
            return false;
        if (open.empty()) {
            if (rooted) return false;
            rooted = true;
        }
        open.push_back(tag);
    }
    return rooted && open.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string& folder = work_folder();
    const int transactions[] = {zk::kMap837P, zk::kMap837I, zk::kMap835};
    const std::string map = folder + "/" + std::to_string(transactions[data[0] % 3]) + ".cfg";
    const std::string options = (data[0] & 4) != 0 ? "SL" : "";
    const std::string source = folder + "/source.x12";
    {
        std::ofstream out(source, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    zk::EngineSettings settings;
    settings.map_name = map;
    settings.progress_mode = 1;

    // A source that is refused as no interchange leaves no output at all.
    const std::string csv = folder + "/out.csv";
    std::filesystem::remove(csv);
    zk::ParseOutcome to_csv = zk::CTL48400A({"X12,CSV", source, folder, options, csv}, settings);
    if (!std::filesystem::exists(csv)) {
        if (to_csv.records != 0) __builtin_trap();
        return 0;
    }
    // Without "SL" a record is one line; with it, one line per service line.
    const long long lines = count_of(read_whole(csv), "\r\n");
    if (options.empty() ? lines != to_csv.records : lines < to_csv.records) __builtin_trap();

    const std::string xml = folder + "/out.xml";
    std::filesystem::remove(xml);
    zk::ParseOutcome to_xml = zk::CTL48400A({"X12,XML", source, folder, options, xml}, settings);
    const std::string text = read_whole(xml);
    if (!well_formed(text)) __builtin_trap();
    const long long claims = count_of(text, "<CLAIM>");
    if (options.empty() ? claims != to_xml.records : claims < to_xml.records) __builtin_trap();
    if (to_xml.records != to_csv.records) __builtin_trap();
    return 0;
}
