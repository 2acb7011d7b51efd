// The engine's debug log ("debug.log") and map log ("zkmap.log").
#pragma once

#include <string>
#include <string_view>

#include "parser/map.h"

namespace zk {

// Collects the debug trace of one engine run. Segment tracing stops after
// kMaxTracedSegments segments, so large files never give unbounded logs.
class DebugTrace {
  public:
    static constexpr int kMaxTracedSegments = 5000;

    explicit DebugTrace(bool on) : on_(on) {}
    bool on() const { return on_; }
    // True while segment tracing goes on; counts one traced segment.
    bool begin_segment();
    bool tracing() const { return on_ && traced_ <= kMaxTracedSegments; }
    void line(std::string_view text);
    // Adds text made elsewhere (lines already ended) to the trace.
    void append(std::string_view text) {
        if (on_) body_ += text;
    }
    // The whole debug log: the opening lines, the trace, the closing line.
    std::string text() const;

  private:
    bool on_;
    int traced_ = 0;
    std::string body_;
};

// The text of "zkmap.log" for a loaded map.
std::string map_log_text(const Map& map, const std::string& map_file);

}  // namespace zk
