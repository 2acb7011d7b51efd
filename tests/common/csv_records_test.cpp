/*
 * Writes records with append_csv_record, compares the exact bytes and reads them back through
 * CsvRecords to get the same values.
 */
#include "common/csv_records.h"

#include <gtest/gtest.h>

#include <array>

namespace zk {
namespace {

TEST(CsvRecords, WrittenRecordsReadBackValueForValue) {
    struct Case {
        std::array<std::string_view, 3> values;
        std::string_view written;
    };
    // Values with a comma, quote or line break come out quoted, with inner quotes doubled, so a
    // lone quote becomes four characters.
    const Case cases[] = {
        {{"plain", "", "two words"}, "plain,,two words\r\n"},
        {{"a,b", "say \"hi\"", "x"}, "\"a,b\",\"say \"\"hi\"\"\",x\r\n"},
        {{"line\r\nbreak", "lf\nonly", "\""}, "\"line\r\nbreak\",\"lf\nonly\",\"\"\"\"\r\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        append_csv_record(out, c.values);
        EXPECT_EQ(out, c.written);
        CsvRecords records(out);
        std::vector<std::string> values;
        std::size_t count = 0;
        ASSERT_TRUE(records.next(values, count));
        ASSERT_EQ(count, 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(values[i], c.values[i]) << c.written;
        // A second record here would mean that a quoted line break had split the first.
        EXPECT_FALSE(records.next(values, count));
    }
}

}  // namespace
}  // namespace zk
