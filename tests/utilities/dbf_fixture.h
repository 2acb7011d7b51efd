// A small DBF table for the DBF viewer's tests: a key, a number, a date and a
// memo, with an NTX index, a structural CDX or no index.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dbf/dbf.h"

namespace zk::test {

// Writes `path` with one record per key ("MEMO " + key in the memo, the
// record's number in AMOUNT) and closes it.
inline void write_dbf_fixture(const std::string& path, dbf::IndexKind index,
                              const std::vector<std::string>& keys) {
    auto table = dbf::Table::create(path, {{"CLAIMID", 'C', 10, 0},
                                           {"AMOUNT", 'N', 8, 2},
                                           {"SERVICED", 'D', 8, 0},
                                           {"NOTE", 'M', 10, 0}});
    ASSERT_TRUE(table.ok()) << table.status().message();
    if (index == dbf::IndexKind::Ntx) {
        ASSERT_TRUE(table->create_index("CLAIMID", index).ok());
    } else if (index == dbf::IndexKind::Cdx) {
        // At the table's own base name: the structural CDX.
        ASSERT_TRUE(table->create_index("CLAIMID", index, path.substr(0, path.size() - 4)).ok());
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_TRUE(table->append_blank().ok());
        ASSERT_TRUE(table->set(0, keys[i]).ok());
        ASSERT_TRUE(table->set(1, std::to_string(i + 1) + ".50").ok());
        ASSERT_TRUE(table->set(2, "20260102").ok());
        ASSERT_TRUE(table->set(3, "MEMO " + keys[i]).ok());
    }
    ASSERT_TRUE(table->close().ok());
}

}  // namespace zk::test
