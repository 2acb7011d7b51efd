/*
 * Checks the texts two parser forms show for a schema path and the folder names the conversion
 * form accepts, using small schema files written to a temporary folder.
 */
#include "parser/front_end_forms.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zk {
namespace {

using test::TempDir;
using test::write_file;

TEST(DatabaseParserForm, StatusAndTablesTreeFollowTheSchema) {
    TempDir dir;
    // Both spellings of the section header, upper and lower case, must be read, and the table
    // names come back upper-cased in file order.
    write_file(dir / "two.dbs",
               "[transactions]\r\n837P=claims\r\n[DATABASE]\r\nTABLE=claims\r\nFIELD=ID\r\n"
               "[database]\r\nTABLE=Lines\r\nFIELD=ID\r\n");
    write_file(dir / "none.dbs", "[transactions]\r\n837P=claims\r\n");
    struct Row {
        std::string schema;
        std::string status;
        std::vector<std::string> tree;
    };
    // A schema without tables still counts as Ready; a missing file and an empty path give the
    // same two texts.
    const Row rows[] = {
        {dir / "two.dbs", dir / "two.dbs Ready", {"CLAIMS", "LINES"}},
        {dir / "none.dbs", dir / "none.dbs Ready", {"No tables defined in schema."}},
        {dir / "absent.dbs", "You will need to Generate a Schema.", {"No schema loaded."}},
        {"", "You will need to Generate a Schema.", {"No schema loaded."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.schema);
        EXPECT_EQ(schema_status(row.schema), row.status);
        EXPECT_EQ(schema_table_entries(row.schema), row.tree);
    }
}

TEST(ConversionParserForm, FoldersWithABlankAreRefused) {
    EXPECT_TRUE(folder_usable("/data/in"));
    EXPECT_FALSE(folder_usable("/data/my files"));
    EXPECT_FALSE(folder_usable("/data/in "));
}

}  // namespace
}  // namespace zk
