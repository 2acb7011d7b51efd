// A private odbc.ini for a test program: data sources of its own, named with
// the process id, over the system's drivers. Register PrivateOdbcIni as a
// global test environment, so it is set before any ODBC call.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/text.h"
#include "platform/odbc/odbc.h"
#include "support/test_support.h"

namespace zk::test {

// Data source names unique to this process.
inline std::string dsn(const std::string& base) {
    return "zk_" + base + "_" + std::to_string(getpid());
}

// The value of `key` in a connection string, empty when missing.
inline std::string attribute(const std::string& text, std::string_view key) {
    for (const odbc::Attribute& a : odbc::parse_connection_string(text))
        if (iequals(a.key, key)) return a.value;
    return "";
}

// ODBCINI (user data sources) and ODBCSYSINI (system data sources and the
// drivers, copied from the system's list) point into a folder of the test
// program, set once before any ODBC call: the driver manager keeps what it
// read of the files. The data sources: "empty" (SQLite, no tables), "sqlite",
// and "pg" when ZK_PG_CONNECTION names a server.
class PrivateOdbcIni : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string text =
            "[" + dsn("empty") + "]\nDriver=SQLite3\nDatabase=" + (dir_ / "empty.sqlite") + "\n[" +
            dsn("sqlite") + "]\nDriver=SQLite3\nDatabase=" + (dir_ / "claims.sqlite") + "\n";
        if (const char* pg = std::getenv("ZK_PG_CONNECTION"))
            text += "[" + dsn("pg") + "]\nDriver=" + attribute(pg, "Driver") +
                    "\nServername=" + attribute(pg, "Server") + "\nPort=" + attribute(pg, "Port") +
                    "\nDatabase=" + attribute(pg, "Database") + "\n";
        write_file(dir_ / "user.ini", text);
        std::error_code ignored;
        std::filesystem::copy_file("/etc/odbcinst.ini", dir_ / "odbcinst.ini", ignored);
        // An empty system odbc.ini: only the test's own data sources exist.
        write_file(dir_ / "odbc.ini", "");
        ::setenv("ODBCINI", (dir_ / "user.ini").c_str(), 1);
        ::setenv("ODBCSYSINI", dir_.path().c_str(), 1);
    }

  private:
    TempDir dir_;
};

}  // namespace zk::test
