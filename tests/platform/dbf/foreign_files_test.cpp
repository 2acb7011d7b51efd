// Files written by other programs' conventions: a table written by Perl
// XBase, a header with a padding byte, a Visual FoxPro header with its
// backlink, and a structural CDX with several tags built here byte by byte
// with choices unlike ours (4-byte entries, 16 record bits, full key texts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "dbf_test_support.h"
#include "platform/dbf/dbf.h"

namespace zk::dbf {
namespace {

using test::TempDir;

// Low byte first: 98 is stored as 62 00 in hex. It overwrites in place, so the string must already
// reach at + 1, and bits above 16 are dropped.
void put16(std::string& b, std::size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Low byte first as well: 0x600 is stored as 00 06 00 00.
void put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The name is copied to the start of a 32-byte descriptor whose byte 11 is the type, so it must
// stay shorter than that. The length is stored in one byte, which limits it to 255.
struct RawField {
    std::string name;
    char type;
    int length;
};

// A table image: `extra` bytes after the 0x0D end of the descriptors.
std::string table_image(std::uint8_t version, const std::vector<RawField>& fields,
                        const std::vector<std::string>& records, std::size_t extra,
                        std::uint8_t flags = 0) {
    // 32 bytes of file header, 32 per field, the end mark and the extra bytes: two fields and one
    // extra byte give 32 + 64 + 1 + 1 = 98.
    const std::size_t header = 32 + 32 * fields.size() + 1 + extra;
    // Starts at 1 for the deleted flag before the fields, so ID of 3 and QTY of 4 make records of
    // 8 bytes.
    std::size_t reclen = 1;
    for (const auto& f : fields) reclen += static_cast<std::size_t>(f.length);
    std::string b(header, '\0');
    b[0] = static_cast<char>(version);
    b[1] = 124;
    b[2] = 5;
    b[3] = 17;
    // The record count, header length and record length are what a reader uses to locate records,
    // so they are derived from the same data as the image.
    put32(b, 4, static_cast<std::uint32_t>(records.size()));
    put16(b, 8, static_cast<unsigned>(header));
    put16(b, 10, static_cast<unsigned>(reclen));
    b[28] = static_cast<char>(flags);
    b[29] = 0x03;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The decimals byte, number 17 of the descriptor, stays zero, so numeric fields built here
        // are whole numbers.
        std::memcpy(&b[32 + 32 * i], fields[i].name.data(), fields[i].name.size());
        b[32 + 32 * i + 11] = fields[i].type;
        b[32 + 32 * i + 16] = static_cast<char>(fields[i].length);
    }
    // The end mark directly follows the last descriptor. Extra bytes come after it and stay zero,
    // so a reader that takes the mark for the end of the header starts the records too early.
    b[32 + 32 * fields.size()] = 0x0D;
    for (const std::string& r : records) {
        // One record of the wrong size would shift those after it.
        EXPECT_EQ(r.size(), reclen);
        b += r;
    }
    // The end-of-file byte isn't part of the record count.
    return b + '\x1A';
}

TEST(ForeignTables, HeaderWithAPaddingByteIsReadAndExtended) {
    TempDir dir;
    const std::string path = dir.file("pad.dbf");
    // Records are the flag, three characters of ID and four of QTY. The second QTY is " -3 ", with
    // a blank on both sides, so both ends need trimming before the comparison.
    test::write_bytes(
        path, table_image(0x03, {{"ID", 'C', 3}, {"QTY", 'N', 4}}, {" A1   12", "*B2  -3 "}, 1));
    {
        auto t = Table::open(path);
        ASSERT_TRUE(t.ok()) << t.status().message();
        EXPECT_EQ(t->info().header_length, 32 + 64 + 2);
        EXPECT_EQ(test::our_rows(*t), (test::Rows{{" ", "A1", "12"}, {"*", "B2", "-3"}}));
        // The new record becomes the current one, which the set calls below then fill.
        ASSERT_TRUE(t->append_blank().ok());
        ASSERT_TRUE(t->set("ID", "C3").ok());
        ASSERT_TRUE(t->set("QTY", "7").ok());
        ASSERT_TRUE(t->close().ok());
    }
    const test::Rows want = {{" ", "A1", "12"}, {"*", "B2", "-3"}, {" ", "C3", "7"}};
    if (test::have_perl_xbase()) {
        EXPECT_EQ(test::perl_rows(path), want);
    }
    // Reopening proves the new record was placed by the 98-byte header length and not by the
    // position of the end mark.
    auto again = Table::open(path);
    EXPECT_EQ(test::our_rows(*again), want);
}

TEST(ForeignTables, VisualFoxProBacklinkIsSkippedAndTheTableStaysReadOnly) {
    TempDir dir;
    const std::string path = dir.file("vfp.dbf");
    std::string rec1 = " ALPHA";
    // The explicit length keeps the zero bytes, which would otherwise end the C string after the
    // first byte.
    rec1 += std::string("\x2A\x00\x00\x00", 4);  // I field: 42
    std::string rec2 = " BETA ";
    rec2 += std::string("\xFF\xFF\xFF\xFF", 4);  // -1
    // 263 bytes after the end mark make a header of 32 + 64 + 1 + 263 = 360 bytes.
    const std::string image =
        table_image(0x30, {{"NAME", 'C', 5}, {"N", 'I', 4}}, {rec1, rec2}, 263);
    test::write_bytes(path, image);
    auto t = Table::open(path);
    ASSERT_TRUE(t.ok()) << t.status().message();
    EXPECT_EQ(t->info().header_length, 32 + 64 + 1 + 263);
    ASSERT_EQ(t->fields().size(), 2u);
    EXPECT_EQ(t->fields()[1].type, 'I');
    ASSERT_TRUE(t->go_to(2).ok());
    // get keeps the blank padding of a character field, while raw returns the four stored bytes of
    // the integer undecoded.
    EXPECT_EQ(*t->get("NAME"), "BETA ");
    EXPECT_EQ(*t->raw(1), std::string("\xFF\xFF\xFF\xFF", 4));
    EXPECT_EQ(t->set(0, "X").kind(), StatusKind::BadArgument);
    EXPECT_EQ(t->append_blank().kind(), StatusKind::BadArgument);
    ASSERT_TRUE(t->close().ok());
    // Compared after close, so a header update made by opening, by a refused edit or by closing
    // would show up too.
    EXPECT_EQ(test::read_bytes(path), image);
    if (test::have_dbfread()) {
        EXPECT_EQ(test::dbfread_rows(path),
                  (test::Rows{{" ", "ALPHA", "42"}, {" ", "BETA", "-1"}}));
    }
}

TEST(ForeignTables, PerlWrittenTableWithMemoIsReadAndExtended) {
    if (!test::have_perl_xbase()) GTEST_SKIP() << "Perl XBase not installed";
    TempDir dir;
    const std::string path = dir.file("perl.dbf");
    // Perl's record numbers start at 0 here, so delete_record(1) marks the second row. The q{}
    // quotes are needed because the program is inside shell single quotes.
    ASSERT_TRUE(
        test::run("perl -MXBase -e '$t = XBase->create(name => q{" + path +
                  "}, field_names => [qw(ID AMT NOTE BORN OK)], field_types => [qw(C N M D L)],"
                  " field_lengths => [5, 8, 10, 8, 1], field_decimals => [0, 2, 0, 0, 0]) or die;"
                  " $t->set_record(0, q{A1}, 3.5, qq{hello\\r\\nmemo}, q{20200102}, 1);"
                  " $t->set_record(1, q{B2}, -1, q{second}, q{19991231}, 0); $t->delete_record(1);"
                  " $t->close'"));
    auto t = Table::open(path);
    ASSERT_TRUE(t.ok()) << t.status().message();
    // Joining name, type, length and decimals into one text, such as "AMT N8.2", makes a mismatch
    // readable in the failure message.
    std::vector<std::string> layout;
    for (const Field& f : t->fields())
        layout.push_back(f.name + " " + f.type + std::to_string(f.length) + "." +
                         std::to_string(f.decimals));
    EXPECT_EQ(layout, (std::vector<std::string>{"ID C5.0", "AMT N8.2", "NOTE M10.0", "BORN D8.0",
                                                "OK L1.0"}));
    // 3.5 was stored in a field with two decimals, so the text is "3.50".
    EXPECT_EQ(test::our_rows(*t), (test::Rows{{" ", "A1", "3.50", "hello\r\nmemo", "20200102", "T"},
                                              {"*", "B2", "-1.00", "second", "19991231", "F"}}));
    ASSERT_TRUE(t->append_blank().ok());
    ASSERT_TRUE(t->set("ID", "C3").ok());
    ASSERT_TRUE(t->set("NOTE", "added by us").ok());
    ASSERT_TRUE(t->close().ok());
    auto rows = test::perl_rows(path);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 3u);
    // The old memos are read again because the added one goes into the same memo file and must not
    // disturb them. Column 0 is the deleted flag, so ID is column 1 and NOTE column 3.
    EXPECT_EQ((*rows)[0][3], "hello\r\nmemo");
    EXPECT_EQ((*rows)[1][3], "second");
    EXPECT_EQ((*rows)[2][1], "C3");
    EXPECT_EQ((*rows)[2][3], "added by us");
}

// --- A CDX with several tags, written the way another program might.

struct ForeignTag {
    std::string name;
    // Written into the tag header as given. The keys are cut from the field below, so the two must
    // agree; foreign_cdx applies a leading UPPER to the keys and no other function.
    std::string expression;
    int field;  // position of the field the keys come from
};

// One root leaf per tag: entries of 4 bytes (16 record bits, 8 duplicate
// bits, 8 trailing bits), each key's full text (no duplicate compression).
std::string foreign_leaf(std::vector<std::pair<std::string, std::uint32_t>> keys, int kl) {
    // Pairs sort by key and then by number, so equal keys end up in record order, as the leaf
    // needs.
    std::sort(keys.begin(), keys.end());
    std::string node(512, '\0');
    put16(node, 0, 3);
    put16(node, 2, static_cast<unsigned>(keys.size()));
    // All ones in both sibling links mean no neighbour to the left or right.
    put32(node, 4, 0xFFFFFFFF);
    put32(node, 8, 0xFFFFFFFF);
    // The masks for record number, duplicate count and trailing count must match the bit counts
    // 16, 8 and 8 set below, which together fill the 4-byte entry.
    put32(node, 14, 0xFFFF);
    node[18] = static_cast<char>(0xFF);
    node[19] = static_cast<char>(0xFF);
    node[20] = 16;
    node[21] = 8;
    node[22] = 8;
    node[23] = 4;
    // Entries grow upward from byte 24 while key texts are stacked downward from the end of the
    // node, with the free space between them.
    std::size_t end = 512;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& k = keys[i].first;
        std::size_t trail = 0;
        while (trail < k.size() && k[k.size() - 1 - trail] == ' ') ++trail;
        // Keys must arrive padded to kl. "BOSTON  " with kl 8 has 2 trailing blanks, so 6 bytes
        // are stored.
        const std::size_t len = static_cast<std::size_t>(kl) - trail;
        // Record number in the low 16 bits, zero duplicates in the middle, trailing count on top:
        // record 1 with 2 blanks gives 0x02000001. Numbers above 0xFFFF would spill into the
        // duplicate count.
        put32(node, 24 + 4 * i, keys[i].second | (static_cast<std::uint32_t>(trail) << 24));
        end -= len;
        std::memcpy(&node[end], k.data(), len);
    }
    // The two regions must not meet. The fixture's 30 CITY keys hold 180 bytes of text, so end is
    // 332, entries stop at 144 and 188 bytes stay free.
    EXPECT_GE(end, 24 + 4 * keys.size());
    put16(node, 12, static_cast<unsigned>(end - 24 - 4 * keys.size()));
    return node;
}

std::string foreign_header(std::uint32_t root, int kl, int options, const std::string& expr) {
    std::string h(1024, '\0');
    put32(h, 0, root);
    put32(h, 4, 0xFFFFFFFF);
    put16(h, 12, static_cast<unsigned>(kl));
    h[14] = static_cast<char>(options);
    h[15] = 1;
    // The stored length counts the closing zero byte, so "city" is 5 and the directory's empty
    // expression is 1.
    put16(h, 504, static_cast<unsigned>(expr.size() + 1));
    put16(h, 506, 1);
    put16(h, 510, static_cast<unsigned>(expr.size() + 1));
    std::memcpy(&h[512], expr.data(), expr.size());
    return h;
}

// Tag headers first (at 0x600, 0xA00, ...), then the directory leaf, then
// each tag's leaf.
std::string foreign_cdx(const std::vector<ForeignTag>& tags, const std::vector<RawField>& fields,
                        const std::vector<std::string>& records) {
    const std::uint32_t headers = 0x600;
    // With three tags the directory leaf lands at 0x600 + 3 * 0x400 = 0x1200, and the tag leaves
    // follow at 0x1400, 0x1600 and 0x1800.
    const std::uint32_t dir_leaf = headers + 0x400 * static_cast<std::uint32_t>(tags.size());
    // The directory is itself an index with 10-byte keys. Its options add the top bit to the 0x60
    // used for the tags.
    std::string file = foreign_header(dir_leaf, 10, 0xE0, "");
    file.resize(0x600, '\0');
    std::vector<std::pair<std::string, std::uint32_t>> names;
    for (std::size_t t = 0; t < tags.size(); ++t) {
        std::string padded = tags[t].name;
        // Padded to the directory's key length, since foreign_leaf expects full-width keys. The
        // number stored with a name is the offset of that tag's header, in place of a record
        // number.
        padded.resize(10, ' ');
        names.push_back({padded, headers + 0x400 * static_cast<std::uint32_t>(t)});
        const int kl = fields[static_cast<std::size_t>(tags[t].field)].length;
        // t + 1 skips the directory leaf, which takes the first 0x200 bytes.
        file += foreign_header(dir_leaf + 0x200 * static_cast<std::uint32_t>(t + 1), kl, 0x60,
                               tags[t].expression);
    }
    file += foreign_leaf(names, 10);
    // Leaves must be appended in the order of the headers, whose root offsets were computed above.
    for (const ForeignTag& tag : tags) {
        // Starts at 1 to skip the deleted flag; for the fixture's ZIP the offset is 1 + 10 + 8 =
        // 19.
        std::size_t offset = 1;
        for (int f = 0; f < tag.field; ++f) offset += static_cast<std::size_t>(fields[f].length);
        const int kl = fields[static_cast<std::size_t>(tag.field)].length;
        std::vector<std::pair<std::string, std::uint32_t>> keys;
        for (std::size_t r = 0; r < records.size(); ++r) {
            std::string key = records[r].substr(offset, static_cast<std::size_t>(kl));
            if (tag.expression.rfind("UPPER", 0) == 0)
                for (char& c : key)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            keys.push_back({key, static_cast<std::uint32_t>(r + 1)});
        }
        file += foreign_leaf(keys, kl);
    }
    return file;
}

// Writes a small people table and a multi-tag CDX built from the same records into a temporary
// folder. A test calls write() first, works through Table, closes it, and then has Perl check the
// index against the table.
class ForeignCdx : public ::testing::Test {
  protected:
    const std::vector<RawField> fields_ = {{"NAME", 'C', 10}, {"CITY", 'C', 8}, {"ZIP", 'C', 5}};
    // The CITY expression is in lower case while the field name isn't, so keeping that tag up to
    // date depends on matching names without regard to case.
    const std::vector<ForeignTag> tags_ = {
        {"NAME", "NAME", 0}, {"CITY", "city", 1}, {"ZIP", "ZIP", 2}};

    std::vector<std::string> records() const {
        std::vector<std::string> out;
        const char* cities[] = {"BOSTON", "AUSTIN", "DENVER", "ATLANTA", "MIAMI"};
        // Fixed arithmetic gives the same rows on each run: names and ZIP codes don't repeat,
        // while the five cities recur six times and so give duplicate keys. Row i = 1, record 2,
        // is N37, AUSTIN, 17919.
        for (int i = 0; i < 30; ++i) {
            char rec[32];
            std::snprintf(rec, sizeof rec, " %-10s%-8s%05d",
                          ("N" + std::to_string(i * 37 % 101)).c_str(), cities[i % 5],
                          10000 + (i * 7919) % 90000);
            out.push_back(rec);
        }
        return out;
    }
    void write(const std::vector<ForeignTag>& tags) {
        const auto recs = records();
        // The last argument sets the header flag that announces a structural CDX, which is how
        // Table knows to look for people.cdx.
        test::write_bytes(table_, table_image(0x03, fields_, recs, 0, 0x01));
        test::write_bytes(cdx_, foreign_cdx(tags, fields_, recs));
    }
    // Every tag, read by Perl, holds exactly the table's keys.
    void expect_tags_match_table() {
        // Without Perl XBase nothing is compared and the calling test passes on its other checks.
        if (!test::have_perl_xbase()) return;
        // Opened read-only so that the check can't alter the files it inspects.
        auto t = Table::open(table_, {.access = Access::ReadOnly});
        ASSERT_TRUE(t.ok());
        for (const ForeignTag& tag : tags_) {
            std::vector<test::Entry> want;
            for (std::uint32_t r = 1; r <= t->record_count(); ++r) {
                ASSERT_TRUE(t->go_to(r).ok());
                want.push_back({test::rtrim(*t->get(tag.field)), r});
            }
            // Equal keys, such as the AUSTIN rows, must come in record order, so the record number
            // breaks ties.
            std::sort(want.begin(), want.end(), [](const test::Entry& a, const test::Entry& b) {
                return a.key != b.key ? a.key < b.key : a.record < b.record;
            });
            EXPECT_EQ(test::perl_index_entries(cdx_, IndexKind::Cdx, tag.name), want) << tag.name;
        }
    }

    // Must stay declared before table_ and cdx_: members are built in declaration order, and both
    // call dir_.file().
    TempDir dir_;
    const std::string table_ = dir_.file("people.dbf");
    const std::string cdx_ = dir_.file("people.cdx");
};

TEST_F(ForeignCdx, TheFixtureIsWhatPerlReads) {
    write(tags_);
    if (!test::have_perl_xbase()) GTEST_SKIP() << "Perl XBase not installed";
    // Names come in the directory's key order, not in the order of tags_.
    EXPECT_EQ(test::perl_cdx_tags(cdx_), (std::vector<std::string>{"CITY", "NAME", "ZIP"}));
    expect_tags_match_table();
}

TEST_F(ForeignCdx, EveryTagCanOrderSeekAndIsKeptUpToDate) {
    write(tags_);
    auto t = Table::open(table_, {.index = IndexKind::Cdx, .tag = "city"});
    ASSERT_TRUE(t.ok()) << t.status().message();
    EXPECT_EQ(t->orders(), (std::vector<std::string>{"CITY", "NAME", "ZIP"}));
    EXPECT_EQ(test::rtrim(*t->get("CITY")), "ATLANTA");  // opened on the first key
    auto found = t->seek("DENVER");
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(*found);
    // DENVER is the third city, so it first occurs in record 3; a seek on duplicates must stop at
    // the lowest record.
    EXPECT_EQ(t->record_number(), 3u);
    ASSERT_TRUE(t->set_order("ZIP").ok());
    // Forty more records push every tag's single leaf into a split.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(t->append_blank().ok());
        ASSERT_TRUE(t->set("NAME", "NEW" + std::to_string(i)).ok());
        ASSERT_TRUE(t->set("CITY", i % 2 ? "AUSTIN" : "ZURICH").ok());
        ASSERT_TRUE(t->set("ZIP", std::to_string(20000 + i * 3)).ok());
    }
    found = t->seek("20009");
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(*found);
    // 20009 is 20000 + 3 * 3, the fourth appended row, so it follows the 30 original records as
    // number 34.
    EXPECT_EQ(t->record_number(), 34u);
    // Closed before Perl reads the index, so that pending changes have reached the files.
    ASSERT_TRUE(t->close().ok());
    expect_tags_match_table();
}

TEST_F(ForeignCdx, StructuralIndexIsKeptEvenWhenNotAskedFor) {
    write(tags_);
    auto t = Table::open(table_);
    ASSERT_TRUE(t.ok());
    EXPECT_TRUE(t->info().structural_cdx);
    ASSERT_TRUE(t->go_to(5).ok());
    // Record 5 held MIAMI. Its old key must leave the CITY tag and the new one must enter,
    // although no index was requested at opening.
    ASSERT_TRUE(t->set("CITY", "CHICAGO").ok());
    ASSERT_TRUE(t->close().ok());
    expect_tags_match_table();
}

TEST_F(ForeignCdx, ATagWeCannotComputeLeavesTheFilesUntouched) {
    std::vector<ForeignTag> tags = tags_;
    // Reading by NAME still works with this tag present, but a write would leave UNAME out of
    // date, so edits are expected to fail.
    tags.push_back({"UNAME", "UPPER(NAME)", 0});
    write(tags);
    const std::string table_before = test::read_bytes(table_);
    const std::string cdx_before = test::read_bytes(cdx_);
    auto t = Table::open(table_, {.index = IndexKind::Cdx, .tag = "NAME"});
    ASSERT_TRUE(t.ok()) << t.status().message();
    auto found = t->seek("N37");
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(*found);
    EXPECT_EQ(t->append_blank().kind(), StatusKind::BadArgument);
    // Refused although UNAME isn't built from ZIP: one tag that can't be computed blocks edits to
    // the other fields too.
    EXPECT_EQ(t->set("ZIP", "1").kind(), StatusKind::BadArgument);
    ASSERT_TRUE(t->close().ok());
    EXPECT_EQ(test::read_bytes(table_), table_before);
    EXPECT_EQ(test::read_bytes(cdx_), cdx_before);
}

}  // namespace
}  // namespace zk::dbf
