// Damaged files: each case mutates a good file and expects a clear error
// (never a crash) and no byte written to the file that could not be read.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "dbf_test_support.h"
#include "platform/dbf/dbf.h"

namespace zk::dbf {
namespace {

using test::TempDir;

// Reads least significant byte first, starting from the byte at offset 3 and shifting it up. The
// cast to unsigned char matters: where char is signed, a byte such as 0xFF would widen to all ones
// and swamp the higher bytes. The caller must make sure that at + 3 lies inside the string.
std::uint32_t get32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}
// Most significant byte first, the order of the child offsets inside CDX nodes, while the header
// and node count fields use get32 and get16.
std::uint32_t get32be(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}
std::uint16_t get16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      (static_cast<unsigned char>(b[at + 1]) << 8));
}
// Stores the low 16 bits, low byte first, so 60000 (0xEA60) becomes the bytes 60 EA. The string is
// not grown: both bytes must already exist.
void put16(std::string& b, std::size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put32be(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

using Mutation = std::function<void(std::string&)>;
// One kind of damage. The name labels failures in the test output, and mutate edits the bytes of
// the whole file in place, including its length.
struct Case {
    const char* name;
    Mutation mutate;
};

// Opens, walks, seeks, appends and closes; the first error, or Ok.
Status exercise(const std::string& path, IndexKind kind) {
    auto t = Table::open(path, {.index = kind});
    if (!t.ok()) return t.status();
    for (Status s = t->go_top(); !t->eof(); s = t->skip()) {
        if (!s.ok()) return s;
        for (std::size_t f = 0; f < t->fields().size(); ++f)
            if (auto v = t->get(static_cast<int>(f)); !v.ok()) return v.status();
    }
    // Only errors count here, so a key that is not found is fine. ZZZ sorts after all the K keys
    // that make() writes, which asks the index for a position past its last key.
    if (kind != IndexKind::None) {
        for (const char* key : {"K1", "K500", "ZZZ"})
            if (auto found = t->seek(key); !found.ok()) return found.status();
    }
    // The writing steps come last, so damage that reading did not report still has to be reported
    // by append, set, flush or close. With an index open, KEY is the indexed field, so the new key
    // concerns the index too.
    if (Status s = t->append_blank(); !s.ok()) return s;
    if (Status s = t->set(0, "K77"); !s.ok()) return s;
    if (Status s = t->flush(); !s.ok()) return s;
    return t->close();
}

class CorruptFiles : public ::testing::Test {
  protected:
    std::string table() const { return dir_.file("t.dbf"); }

    // Records are 31 bytes: a deletion flag, 20 for KEY and 10 for NOTE. The fixed seed gives the
    // same keys on each run, which keeps the offsets used by the tests stable. Keys may repeat.
    // Only the first two records get a memo, and the index is built after all records exist.
    void make(IndexKind kind, int records) {
        auto t = Table::create(table(), {{"KEY", 'C', 20, 0}, {"NOTE", 'M', 10, 0}});
        ASSERT_TRUE(t.ok());
        std::mt19937 rng(3);
        for (int i = 0; i < records; ++i) {
            ASSERT_TRUE(t->append_blank().ok());
            ASSERT_TRUE(t->set(0, "K" + std::to_string(rng() % 1000)).ok());
            if (i < 2) {
                ASSERT_TRUE(t->set(1, "memo " + std::to_string(i)).ok());
            }
        }
        if (kind != IndexKind::None) {
            ASSERT_TRUE(t->create_index("KEY", kind).ok());
        }
        ASSERT_TRUE(t->close().ok());
    }

    // Applies each mutation to a fresh copy of `file` and expects `kind` from
    // exercise(), with `file` left byte for byte as the mutation made it.
    void run_cases(const std::string& file, IndexKind index, const std::vector<Case>& cases,
                   StatusKind expected = StatusKind::Corrupt) {
        const std::string good = test::read_bytes(file);
        // Kept apart from the damaged file because exercise() may append to the table before an
        // index error shows up. Without restoring it, one case would change the input of the next.
        const std::string table_good = test::read_bytes(table());
        for (const Case& c : cases) {
            std::string bad = good;
            c.mutate(bad);
            test::write_bytes(file, bad);
            test::write_bytes(table(), file == table() ? bad : table_good);
            Status s = exercise(table(), index);
            EXPECT_EQ(s.kind(), expected) << c.name << ": " << s.message();
            EXPECT_FALSE(s.message().empty()) << c.name;
            // By now exercise() has returned and its Table is destroyed, so writes made during
            // destruction are caught as well. Comparing inside EXPECT_TRUE keeps the binary
            // contents out of the failure message.
            EXPECT_TRUE(test::read_bytes(file) == bad) << c.name << ": file was written";
        }
        test::write_bytes(file, good);
        test::write_bytes(table(), table_good);
    }

    TempDir dir_;
};

TEST_F(CorruptFiles, TableHeaders) {
    make(IndexKind::None, 5);
    // Offset 8 holds the header length, which is where the first record starts. The last case
    // keeps 40 bytes after it: one whole 31-byte record and 9 bytes of the second, while the count
    // still says 5.
    const std::size_t header = get16(test::read_bytes(table()), 8);
    run_cases(
        table(), IndexKind::None,
        {
            {"empty file", [](std::string& b) { b.clear(); }},
            {"header cut at 20 bytes", [](std::string& b) { b.resize(20); }},
            {"descriptors cut", [](std::string& b) { b.resize(70); }},
            {"header length past the end", [](std::string& b) { put16(b, 8, 60000); }},
            {"header length inside a descriptor", [](std::string& b) { put16(b, 8, 40); }},
            {"record length too long", [](std::string& b) { put16(b, 10, get16(b, 10) + 1); }},
            {"record length too short", [](std::string& b) { put16(b, 10, 2); }},
            {"record count past the end", [](std::string& b) { put32(b, 4, 6); }},
            {"record count huge", [](std::string& b) { put32(b, 4, 0xFFFFFFFF); }},
            {"field of length 0", [](std::string& b) { b[32 + 16] = 0; }},
            {"no fields", [](std::string& b) { b[32] = 0x0D; }},
            {"records cut", [header](std::string& b) { b.resize(header + 40); }},
        });
}

TEST_F(CorruptFiles, MemoPointers) {
    make(IndexKind::None, 3);
    const std::string memo = dir_.file("t.dbt");
    const std::string good = test::read_bytes(table());
    // Skips the header, the deletion flag and the 20 bytes of KEY.
    const std::size_t note = get16(good, 8) + 1 + 20;  // NOTE of record 1
    // Each replacement is exactly 10 characters, the width of NOTE, so record boundaries stay put
    // and only the memo pointer is wrong. 9999999999 also exceeds what 32 bits can hold.
    run_cases(
        table(), IndexKind::None,
        {
            {"block past the end", [note](std::string& b) { b.replace(note, 10, "      9999"); }},
            {"block not a number", [note](std::string& b) { b.replace(note, 10, "     12ab "); }},
            {"block huge", [note](std::string& b) { b.replace(note, 10, "9999999999"); }},
        });
    // An FPT memo whose length runs past the end of the file.
    auto t = Table::create(dir_.file("f.dbf"), {{"NOTE", 'M', 10, 0}}, {.memo = MemoKind::Fpt});
    ASSERT_TRUE(t->append_blank().ok());
    ASSERT_TRUE(t->set(0, "text").ok());
    ASSERT_TRUE(t->close().ok());
    std::string fpt = test::read_bytes(dir_.file("f.fpt"));
    // The memo block follows a 512-byte header and starts with a 4-byte type, then a big-endian
    // length. The stored text has 4 bytes, but the length now claims 100000.
    put32be(fpt, 512 + 4, 100000);
    test::write_bytes(dir_.file("f.fpt"), fpt);
    auto f = Table::open(dir_.file("f.dbf"));
    // Opening must still succeed, since the damage sits in one memo; the error is due when that
    // memo is read.
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f->get(0).status().kind(), StatusKind::Corrupt);
}

TEST_F(CorruptFiles, NtxPages) {
    make(IndexKind::Ntx, 300);  // 300 keys: a root page over leaf pages
    const std::string ntx = dir_.file("t.ntx");
    const std::string good = test::read_bytes(ntx);
    const std::uint32_t root = get32(good, 4);
    const std::uint32_t max_items = get16(good, 18);
    // A page starts with a 2-byte key count followed by 2-byte item offsets relative to the page,
    // so root + 2 locates the first item. That item begins with its 4-byte child page offset.
    const std::size_t first_item = root + get16(good, root + 2);  // the root's leftmost item
    // A zero child would mean a leaf, and the two child cases below would then not be damaging a
    // real link.
    ASSERT_NE(get32(good, first_item), 0u) << "the root should be a branch page";
    run_cases(
        ntx, IndexKind::Ntx,
        {
            {"header cut", [](std::string& b) { b.resize(500); }},
            {"not an NTX", [](std::string& b) { b[0] = 0x12; }},
            {"key length 0", [](std::string& b) { put16(b, 14, 0); }},
            {"key length 300",
             [](std::string& b) {
                 // The item size is set to match, 300 + 8 bytes for child and record number, so
                 // the key length itself has to be refused and not a mismatch between the two
                 // fields.
                 put16(b, 14, 300);
                 put16(b, 12, 308);
             }},
            {"item size wrong", [](std::string& b) { put16(b, 12, 99); }},
            {"max items too many for a page", [](std::string& b) { put16(b, 18, 200); }},
            {"root outside the file", [](std::string& b) { put32(b, 4, 0x7FFFFC00); }},
            {"root not on a page", [](std::string& b) { put32(b, 4, get32(b, 4) + 3); }},
            {"child outside the file",
             [first_item](std::string& b) { put32(b, first_item, 0x00F00000); }},
            {"child loops to the root",
             [first_item, root](std::string& b) { put32(b, first_item, root); }},
            {"key count above max",
             [root, max_items](std::string& b) { put16(b, root, max_items + 1); }},
            {"item offset outside the page", [root](std::string& b) { put16(b, root + 2, 1020); }},
        });
}

TEST_F(CorruptFiles, CdxNodes) {
    make(IndexKind::Cdx, 600);  // 600 keys: a root node over leaf nodes
    const std::string cdx = dir_.file("t.cdx");
    const std::string good = test::read_bytes(cdx);
    const std::uint32_t tag = 0x600;
    const std::uint32_t root = get32(good, tag);
    ASSERT_EQ(get16(good, root), 1u) << "the root should be a branch node";
    // Steps over the 12-byte node header, the 20-byte key and the 4-byte record number to the
    // first entry's child offset. Entries are thus 28 bytes, and a 512-byte node holds at most 17,
    // well below the 40 used below.
    const std::size_t first_child = root + 12 + 20 + 4;
    // The leaf cases rely on the tree having just two levels, so that the root's first child is a
    // leaf.
    const std::uint32_t leaf = get32be(good, first_child);
    run_cases(
        cdx, IndexKind::Cdx,
        {
            {"file cut", [](std::string& b) { b.resize(1000); }},
            {"tag key length 0", [tag](std::string& b) { put16(b, tag + 12, 0); }},
            {"tag key length 300", [tag](std::string& b) { put16(b, tag + 12, 300); }},
            {"directory key length 0", [](std::string& b) { put16(b, 12, 0); }},
            {"tag header outside the file",
             [](std::string& b) {
                 // The directory leaf's only entry: record bits hold the header offset.
                 b[0x400 + 24] = static_cast<char>(0xFF);
                 b[0x400 + 25] = static_cast<char>(0xFF);
             }},
            {"root outside the file", [tag](std::string& b) { put32(b, tag, 0x7FFFFE00); }},
            {"child loops to the root",
             [first_child, root](std::string& b) { put32be(b, first_child, root); }},
            {"child outside the file",
             [first_child](std::string& b) { put32be(b, first_child, 0x00F00000); }},
            {"unknown node attributes", [root](std::string& b) { put16(b, root, 9); }},
            {"branch key count above capacity", [root](std::string& b) { put16(b, root + 2, 40); }},
            {"leaf bit widths over the entry size", [leaf](std::string& b) { b[leaf + 20] = 30; }},
            {"leaf key count overflows the node",
             [leaf](std::string& b) { put16(b, leaf + 2, 200); }},
            {"leaf texts overflow the node",
             // No duplicate or trailing counts: every key's full text.
             [leaf](std::string& b) {
                 // With both widths zero each text takes its full 20 bytes, so 25 keys already
                 // need 500 bytes where 488 remain after the 24-byte leaf header.
                 b[leaf + 21] = 0;
                 b[leaf + 22] = 0;
             }},
        });
}

}  // namespace
}  // namespace zk::dbf
