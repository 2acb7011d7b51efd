// A PDF page stream that records what it is given, one entry per call:
// "page", or "<x>,<y> <text>" with "B " before the text of a bold one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "viewer/report_frame.h"

namespace zk::viewer::test {

class RecordingStream : public PageStream {
  public:
    std::vector<std::string> log;
    bool open(const std::string&, bool) override { return true; }
    void new_page() override { log.push_back("page"); }
    void text(double x, double y, std::string_view line, bool bold) override {
        log.push_back(std::to_string(static_cast<int>(x)) + "," +
                      std::to_string(static_cast<int>(y)) + " " + (bold ? "B " : "") +
                      std::string(line));
    }
    bool close() override { return true; }
};

}  // namespace zk::viewer::test
