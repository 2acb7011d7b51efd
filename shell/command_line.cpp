#include "shell/command_line.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/product.h"
#include "x12/reader.h"

namespace zk::shell {

namespace {

void print_usage(std::ostream& out) {
    out << "Usage:\n"
           "  zkx12p08 --probe FILE     show the ISA position, delimiters, version,\n"
           "                            transaction and segment count of an interchange\n"
           "  zkx12p08 --help           this text\n"
           "  zkx12p08 --version        the version text\n"
           "\n"
           "Example:\n"
           "  zkx12p08 --probe samples/claims837p.x12\n";
}

std::string printable(char c) {
    if (c == '\n') return "\\n";
    if (c == '\r') return "\\r";
    return std::string(1, c);
}

int probe(const std::string& path) {
    if (!file_exists(path)) {
        std::cerr << "No such file: " << path << '\n';
        return 1;
    }
    x12::Delimiters d = x12::read_delimiters(path);
    std::cout << "File              : " << path << '\n'
              << "Starts with ISA   : " << (x12::CTL39400AK(path) ? "yes" : "no") << '\n'
              << "ISA position      : " << x12::CTL39400AJ(path) + 1 << '\n'
              << "Segment terminator: " << printable(d.terminator) << '\n'
              << "Element separator : " << printable(d.element) << '\n'
              << "Sub-element sep.  : " << printable(d.component) << '\n'
              << "Version (GS08)    : " << x12::CTL48400K(path, false) << '\n'
              << "Transaction (ST01): " << x12::transaction_probe(path) << '\n';
    MappedFile file;
    file.open(path);
    x12::SegmentSplitter splitter(file.bytes(), d.terminator);
    std::string_view segment;
    long long count = 0;
    while (splitter.next(segment)) ++count;
    std::cout << "Segments          : " << count << '\n';
    return 0;
}

}  // namespace

int run_command_line(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--version") {
        std::cout << "zkx12p08" << kVersionText << '\n';
        return 0;
    }
    if (!args.empty() && args[0] == "--help") {
        print_usage(std::cout);
        return 0;
    }
    if (args.size() == 2 && args[0] == "--probe") return probe(args[1]);
    if (args.empty()) {
        std::cerr << "zkx12p08: this build has no window; see --help for what it can run.\n";
        return 2;
    }
    print_usage(std::cerr);
    return 2;
}

}  // namespace zk::shell
