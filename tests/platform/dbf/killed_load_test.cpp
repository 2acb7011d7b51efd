// What a killed load leaves: records past the header's count, a cut last
// record, index pages that were or were not written. Opening the table for
// exclusive use mends it, and every reader then sees the same rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dbf_test_support.h"
#include "platform/dbf/dbf.h"

namespace zk::dbf {
namespace {

using test::TempDir;

std::string key_of(std::uint32_t n) {
    char key[16];
    std::snprintf(key, sizeof key, "K%05u", n);
    return key;
}

// A record of the table below (ID C(8), NAME C(12)) as it lies in the file.
std::string raw_record(std::uint32_t n) {
    std::string id = key_of(n), name = "NAME " + key_of(n);
    id.resize(8, ' ');
    name.resize(12, ' ');
    return " " + id + name;
}

void put_count(std::string& bytes, std::uint32_t count) {
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(count >> (8 * i));
}

struct Case {
    const char* name;
    IndexKind kind;
    bool indexed_past_count;  // the index pages of the extra records were written
    bool cut_record;          // the file ends in half a record
};

class KilledLoad : public ::testing::TestWithParam<Case> {};

TEST_P(KilledLoad, AnExclusiveOpenCountsTheCompleteRecordsAndDropsACutOne) {
    const Case& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("T.dbf");
    const std::uint32_t saved = 40, extra = 7;
    {
        auto t = Table::create(path, {{"ID", 'C', 8, 0}, {"NAME", 'C', 12, 0}});
        ASSERT_TRUE(t.ok());
        ASSERT_TRUE(t->create_index("ID", c.kind).ok());
        const std::uint32_t made = c.indexed_past_count ? saved + extra : saved;
        for (std::uint32_t n = 1; n <= made; ++n) {
            ASSERT_TRUE(t->append_blank().ok());
            ASSERT_TRUE(t->set(0, key_of(n)).ok());
            ASSERT_TRUE(t->set(1, "NAME " + key_of(n)).ok());
        }
        ASSERT_TRUE(t->close().ok());
    }
    // The file as a kill leaves it: the header counts the last save only.
    std::string bytes = test::read_bytes(path);
    const std::size_t header = 32 + 2 * 32 + 1, reclen = 21;
    bytes.resize(header + saved * reclen);
    for (std::uint32_t n = saved + 1; n <= saved + extra; ++n) bytes += raw_record(n);
    if (c.cut_record) bytes += raw_record(saved + extra + 1).substr(0, 9);
    put_count(bytes, saved);
    test::write_bytes(path, bytes);

    {
        auto t = Table::open(path, {.index = c.kind});
        ASSERT_TRUE(t.ok()) << t.status().message();
        EXPECT_EQ(t->repair_note(),
                  "the header counted 40 records, the file holds 47" +
                      std::string(c.cut_record ? "; a cut last record was dropped" : ""));
        EXPECT_EQ(t->record_count(), saved + extra);
        for (std::uint32_t n = 1; n <= saved + extra + 1; ++n)
            EXPECT_EQ(*t->seek(key_of(n)), n <= saved + extra) << key_of(n);
        std::uint32_t walked = 0;
        for (t->go_top(); !t->eof(); t->skip()) ++walked;
        EXPECT_EQ(walked, saved + extra);
        ASSERT_TRUE(t->close().ok());
    }
    const std::string mended = test::read_bytes(path);
    EXPECT_EQ(mended.size(), header + (saved + extra) * reclen + 1);
    EXPECT_EQ(static_cast<unsigned char>(mended[4]), saved + extra);
    auto t = Table::open(path, {.access = Access::ReadOnly});
    ASSERT_TRUE(t.ok());
    const test::Rows ours = test::our_rows(*t);
    EXPECT_EQ(ours.size(), saved + extra);
    if (test::have_perl_xbase()) {
        EXPECT_EQ(test::perl_rows(path), ours);
    }
    if (test::have_dbfread()) {
        EXPECT_EQ(test::dbfread_rows(path), ours);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledLoad,
                         ::testing::Values(Case{"NtxIndexBehind", IndexKind::Ntx, false, true},
                                           Case{"NtxIndexWritten", IndexKind::Ntx, true, false},
                                           Case{"CdxIndexBehind", IndexKind::Cdx, false, false},
                                           Case{"CdxIndexWritten", IndexKind::Cdx, true, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(KilledLoadPadding, BytesThatAreNoRecordAreLeftAlone) {
    TempDir dir;
    const std::string path = dir.file("T.dbf");
    {
        auto t = Table::create(path, {{"ID", 'C', 8, 0}});
        ASSERT_TRUE(t.ok());
        ASSERT_TRUE(t->append_blank().ok());
        ASSERT_TRUE(t->close().ok());
    }
    const std::string padded = test::read_bytes(path) + std::string("\0\0\0", 3);
    test::write_bytes(path, padded);
    auto t = Table::open(path);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t->repair_note(), "");
    EXPECT_EQ(t->record_count(), 1u);
    ASSERT_TRUE(t->close().ok());
    EXPECT_EQ(test::read_bytes(path).size(), padded.size());
}

}  // namespace
}  // namespace zk::dbf
