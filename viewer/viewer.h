// The viewer's opening sequence (CTLD39400): choose and check the file, load
// it, offer its interchanges and sets, merge sets, and hand the chosen table
// to the view of its transaction set; then back to the list. The windows are
// reached through ViewerScreens, so the sequence runs the same without a
// display.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "viewer/segment_table.h"
#include "viewer/viewer_settings.h"

namespace zk::viewer {

// What a transaction view receives.
struct ViewContext {
    const SegmentTable* table = nullptr;  // the chosen set (or merged sets)
    std::string file;                     // the file's path
    std::string folder;                   // the working folder
    std::string st01;
    const ViewerSettings* settings = nullptr;  // its check table, field lists ...
    UnitIndex units;
    std::string version;  // ISA12 as "4010", "5010" or as stored
    int output_mode = 1;  // 1: interactive
    bool merged = false;  // sets merged: "View Data" shows nothing
};

// The windows of the sequence.
class ViewerScreens {
  public:
    virtual ~ViewerScreens() = default;
    // "Select Interchange Control Batch (ISA)": the 1-based interchange
    // chosen, or none when the list is closed. `file` is the whole file's table.
    virtual std::optional<std::size_t> choose_interchange(const SegmentTable& file,
                                                          const std::vector<std::string>& lines,
                                                          const ViewContext& context) = 0;
    // "Select Transaction Set (ST)": the 1-based set chosen, or none.
    virtual std::optional<std::size_t> choose_set(const SegmentTable& interchange,
                                                  const std::vector<std::string>& lines,
                                                  const ViewContext& context) = 0;
    // Opens the view of `context.st01` and returns when it closes.
    virtual void show_view(const ViewContext& context) = 0;
};

// How the viewer is called.
struct ViewerCall {
    std::string file;         // empty: ask
    std::string start_folder;  // where the file-open dialog starts
    std::string working_folder;
    int output_mode = 1;
};

// The lines of the interchange list: "<ST01>  <ISA13>  <ST03>" per ISA, or
// the one line "Error" when the table has no ISA.
std::vector<std::string> interchange_list_lines(const SegmentTable& table);
// The lines of the set list: "<ST01>  <ST03>  <submitter name>" per ST.
std::vector<std::string> set_list_lines(const SegmentTable& table);

// The unit index a view of `st01` steps by once a set is chosen: 835 by the
// set ordinal, 837 by the interchange ordinal, others by the file ordinal.
UnitIndex set_unit_index(const SegmentTable& table, std::string_view st01);

// Runs the viewer. Returns the path of the file that was opened (for the
// recent list), or empty when none was.
std::string CTLD39400(const ViewerCall& call, ViewerScreens& screens);

}  // namespace zk::viewer
