// The interchange files of tests/data/viewer, loaded, and a view's context
// over one of them.
#pragma once

#include <string>

#include "viewer/viewer.h"

namespace zk::viewer::test {

inline SegmentTable fixture_table(const std::string& name) {
    return CTL39400B(std::string(ZK_TEST_DATA) + "/viewer/" + name, true).table;
}

// The context a view of `table` receives; `table` and `settings` must outlive it.
inline ViewContext context_of(const SegmentTable& table, const ViewerSettings& settings,
                              const std::string& file) {
    ViewContext context;
    context.table = &table;
    context.file = file;
    context.st01 = table.first_st01();
    context.settings = &settings;
    context.units = CTL39400C(table, UnitField::kFile);
    return context;
}

}  // namespace zk::viewer::test
