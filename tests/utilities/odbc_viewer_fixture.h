// The ODBC viewer's test tables: CLAIMS (NAME1 varchar(10), AMT numeric(8,2))
// with three rows, one AMT NULL, and EMPTY, each name behind a prefix, in
// SQLite (server form, a database file in `folder`) or in PostgreSQL when
// ZK_PG_CONNECTION names a server (data source form over the data source
// dsn("pg") of the test program's private odbc.ini).
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/private_odbc_ini.h"
#include "utilities/odbc_viewer.h"

namespace zk::test {

enum class Kind { kSqlite, kPostgres };

inline std::string kind_name(const ::testing::TestParamInfo<Kind>& row) {
    return row.param == Kind::kSqlite ? "SQLite" : "PostgreSQL";
}

// The load of table `prefix` + "CLAIMS"; false when the database is not there
// (PostgreSQL without ZK_PG_CONNECTION).
inline bool odbc_viewer_tables(Kind kind, const std::string& folder, const std::string& prefix,
                               OdbcLoad& load) {
    if (kind == Kind::kSqlite) {
        load = {"SQLite3", "", folder + "/claims.sqlite", prefix + "CLAIMS", "", "", ""};
    } else {
        if (!std::getenv("ZK_PG_CONNECTION")) return false;
        load = {"PostgreSQL Unicode",
                "",
                dsn("pg"),
                prefix + "CLAIMS",
                std::getenv("ZK_PG_USER"),
                std::getenv("ZK_PG_PASSWORD"),
                "CONN1"};
    }
    odbc::Environment environment;
    auto c = environment.connect(odbc_viewer_connection_string(load));
    EXPECT_TRUE(c.ok()) << c.status().message;
    if (!c.ok()) return true;
    c->execute("DROP TABLE " + prefix + "CLAIMS");
    c->execute("DROP TABLE " + prefix + "EMPTY");
    for (const std::string& sql :
         {"CREATE TABLE " + prefix + "CLAIMS (NAME1 varchar(10), AMT numeric(8,2))",
          "INSERT INTO " + prefix + "CLAIMS VALUES ('ANNE', 1.5)",
          "INSERT INTO " + prefix + "CLAIMS VALUES ('BEN', NULL)",
          "INSERT INTO " + prefix + "CLAIMS VALUES ('CARL', 3.25)",
          "CREATE TABLE " + prefix + "EMPTY (NAME1 varchar(10))"})
        EXPECT_TRUE(c->execute(sql).ok()) << sql;
    return true;
}

}  // namespace zk::test
