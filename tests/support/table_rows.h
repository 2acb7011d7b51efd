// Test support: the rows of a DBF table or of an SQL table reached through
// ODBC, as trimmed texts in record order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/text.h"
#include "platform/dbf/dbf.h"
#include "platform/odbc/odbc.h"

namespace zk::test {

using Rows = std::vector<std::vector<std::string>>;

inline Rows dbf_rows(const std::string& path) {
    Rows rows;
    auto t = dbf::Table::open(path, {.access = dbf::Access::ReadOnly});
    EXPECT_TRUE(t.ok()) << path << ": " << t.status().message();
    if (!t.ok()) return rows;
    for (std::uint32_t r = 1; r <= t->record_count(); ++r) {
        t->go_to(r);
        std::vector<std::string> row;
        for (size_t f = 0; f < t->fields().size(); ++f)
            row.emplace_back(trim_right_blanks(*t->get(static_cast<int>(f))));
        rows.push_back(row);
    }
    return rows;
}

// A NULL reads as "<null>".
inline Rows sql_rows(const std::string& connection, const std::string& table) {
    Rows rows;
    odbc::Environment env;
    auto c = env.connect(connection);
    EXPECT_TRUE(c.ok()) << c.status().message;
    if (!c.ok()) return rows;
    auto result = c->query("SELECT * FROM " + c->quote(table));
    EXPECT_TRUE(result.ok()) << result.status().message;
    if (!result.ok()) return rows;
    for (const odbc::Row& r : result->rows) {
        std::vector<std::string> row;
        for (const odbc::Value& v : r)
            row.emplace_back(v ? std::string(trim_right_blanks(*v)) : std::string("<null>"));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace zk::test
