// Index behaviour, run alike over NTX and CDX: every scenario checks our key
// order and seeks against a model, again after reopening from disk, and
// against the Perl XBase reader's view of the same file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "dbf_test_support.h"
#include "platform/dbf/dbf.h"

namespace zk::dbf {
namespace {

using test::Entry;
using test::TempDir;

constexpr int kKeyWidth = 20;

std::string pad(std::string s, std::size_t width = kKeyWidth) {
    s.resize(width, ' ');
    return s;
}

class IndexTest : public ::testing::TestWithParam<IndexKind> {
  protected:
    IndexKind kind() const { return GetParam(); }
    std::string table_path() const { return dir_.file("claims.dbf"); }
    std::string index_path() const {
        return dir_.file(kind() == IndexKind::Ntx ? "claims.ntx" : "claims.cdx");
    }
    OpenOptions with_index() const { return {.index = kind()}; }

    // A table KEY C(20), NAME C(10) indexed on KEY.
    Table create() {
        auto t = Table::create(table_path(), {{"KEY", 'C', kKeyWidth, 0}, {"NAME", 'C', 10, 0}});
        EXPECT_TRUE(t.ok()) << t.status().message();
        EXPECT_TRUE(t->create_index("KEY", kind()).ok());
        return std::move(*t);
    }
    Table reopen() {
        auto t = Table::open(table_path(), with_index());
        EXPECT_TRUE(t.ok()) << t.status().message();
        return std::move(*t);
    }
    void append(Table& t, const std::string& key) {
        ASSERT_TRUE(t.append_blank().ok());
        ASSERT_TRUE(t.set(0, key).ok());
        ASSERT_TRUE(t.set(1, std::to_string(t.record_number())).ok());
        model_.push_back(pad(key));
    }

    // The entries the model says the index holds, in key order.
    std::vector<Entry> expected() const {
        std::vector<Entry> e;
        for (std::size_t i = 0; i < model_.size(); ++i)
            e.push_back({test::rtrim(model_[i]), static_cast<std::uint32_t>(i + 1)});
        std::sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) {
            return a.key != b.key ? pad(a.key) < pad(b.key) : a.record < b.record;
        });
        return e;
    }

    // The Perl CDX reader holds keys without trailing blanks and so orders
    // "AB" before "AB\x01", where the file (blank-padded, bytewise) has
    // "AB\x01" first; it cannot position on such a key. These are the keys
    // that some other key continues with a byte below the blank.
    static std::set<std::string> blind_spots(const std::vector<std::string>& keys) {
        std::set<std::string> stems;
        for (const std::string& k : keys) {
            const std::string t = test::rtrim(k);
            for (std::size_t p = 0; p < t.size(); ++p)
                if (static_cast<unsigned char>(t[p]) < ' ') stems.insert(t.substr(0, p));
        }
        return stems;
    }

    // Walk, seek of every key and the Perl reader all agree with the model.
    void check(Table& t) {
        const std::vector<Entry> want = expected();
        std::vector<Entry> walked;
        ASSERT_TRUE(t.go_top().ok());
        while (!t.eof()) {
            auto key = t.get(0);
            ASSERT_TRUE(key.ok());
            walked.push_back({test::rtrim(*key), t.record_number()});
            ASSERT_TRUE(t.skip().ok());
            ASSERT_LE(walked.size(), want.size());
        }
        EXPECT_EQ(walked, want);

        std::map<std::string, std::uint32_t> first;  // key -> lowest record
        for (const Entry& e : want) first.emplace(pad(e.key), e.record);
        std::vector<std::string> keys;
        std::vector<std::uint32_t> ours;
        for (const auto& [key, record] : first) {
            auto found = t.seek(key);
            ASSERT_TRUE(found.ok()) << found.status().message();
            EXPECT_TRUE(*found) << test::hex(key);
            EXPECT_EQ(t.record_number(), record) << test::hex(key);
            keys.push_back(key);
            ours.push_back(*found ? t.record_number() : 0);
        }
        ASSERT_TRUE(t.flush().ok());
        if (!test::have_perl_xbase()) return;
        auto perl = test::perl_index_entries(index_path(), kind(), "KEY");
        ASSERT_TRUE(perl.has_value()) << "Perl could not read " << index_path();
        EXPECT_EQ(*perl, want);
        auto rows = test::perl_rows(table_path());
        ASSERT_TRUE(rows.has_value());
        // Perl strips all trailing white space from character fields.
        test::Rows ours_rows = test::our_rows(t);
        for (auto& row : ours_rows)
            for (auto& value : row)
                while (value != " " && !value.empty() &&
                       std::string_view(" \t\n\v\f\r").find(value.back()) != std::string_view::npos)
                    value.pop_back();
        ASSERT_EQ(rows->size(), ours_rows.size());
        for (std::size_t r = 0; r < rows->size(); ++r)
            EXPECT_EQ((*rows)[r], ours_rows[r]) << "record " << r + 1;
        auto perl_found = test::perl_find(index_path(), kind(), keys, "KEY");
        ASSERT_TRUE(perl_found.has_value());
        const std::set<std::string> blind = blind_spots(keys);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (kind() == IndexKind::Cdx && blind.count(test::rtrim(keys[i]))) continue;
            EXPECT_EQ((*perl_found)[i], ours[i]) << "key " << test::hex(keys[i]);
        }
    }

    // Checks, reopens `t` from disk and checks again.
    void check_then_reopen(Table& t) {
        check(t);
        ASSERT_TRUE(t.close().ok());
        t = reopen();
        check(t);
    }

    TempDir dir_;
    std::vector<std::string> model_;  // key of each record, padded
};

TEST_P(IndexTest, EmptyIndexFindsNothing) {
    Table t = create();
    auto found = t.seek("ANY");
    ASSERT_TRUE(found.ok());
    EXPECT_FALSE(*found);
    EXPECT_TRUE(t.eof());
    check_then_reopen(t);
}

TEST_P(IndexTest, OneKey) {
    Table t = create();
    append(t, "CLM001");
    check_then_reopen(t);
}

TEST_P(IndexTest, ThousandsOfKeysInRandomOrderSplitPages) {
    Table t = create();
    std::mt19937 rng(7);
    for (int i = 0; i < 6000; ++i) append(t, "K" + std::to_string(rng() % 100000000));
    check_then_reopen(t);
}

// With a page limit of two, every save lets the pages go and the next key
// reads its path back from the file.
TEST_P(IndexTest, PagesLetGoAtEachSaveAreReadBackFromTheFile) {
    Table created = create();
    ASSERT_TRUE(created.close().ok());
    auto opened = Table::open(table_path(), {.index = kind(), .index_page_limit = 2});
    ASSERT_TRUE(opened.ok()) << opened.status().message();
    Table t = std::move(*opened);
    std::mt19937 rng(11);
    for (int i = 0; i < 4000; ++i) {
        append(t, "K" + std::to_string(rng() % 100000000));
        if (i % 50 == 49) {
            ASSERT_TRUE(t.flush().ok());
        }
        if (i == 2000) check(t);
    }
    check_then_reopen(t);
}

TEST_P(IndexTest, KeysAppendedInOrderFillPagesAndStayFindable) {
    Table t = create();
    for (int i = 0; i < 5000; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%08d", i);
        append(t, key);
    }
    check_then_reopen(t);
    // Pages filled by in-order appends stay small: well under half the
    // size a half-full page split would give.
    const auto size = std::filesystem::file_size(index_path());
    EXPECT_LT(size, kind() == IndexKind::Ntx ? 5000u / 31 * 1024 * 13 / 10 : 5000u * 8);
}

TEST_P(IndexTest, DuplicateKeysComeInRecordOrderAndSeekFindsTheFirst) {
    Table t = create();
    const char* keys[] = {"B", "A", "B", "C", "A", "B"};
    for (int round = 0; round < 120; ++round)
        for (const char* k : keys) append(t, k);
    check_then_reopen(t);
}

TEST_P(IndexTest, KeysWithBlanksAndEveryByteValue) {
    Table t = create();
    for (const char* k : {"A", "A B", "AB   C", " LEAD", "", "A  ", "ZZZZZZZZZZZZZZZZZZZZ"})
        append(t, k);
    // Each byte value, at the start, in the middle and at the end of a key.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        append(t, std::string(1, c) + "X");
        append(t, "MID" + std::string(1, c) + "DLE");
        append(t, std::string(kKeyWidth - 1, 'E') + c);
    }
    check_then_reopen(t);
}

TEST_P(IndexTest, ChangedKeysMoveInTheIndex) {
    Table t = create();
    std::mt19937 rng(11);
    for (int i = 0; i < 3000; ++i) append(t, "A" + std::to_string(rng() % 1000000));
    ASSERT_TRUE(t.flush().ok());
    // Every record gets a key elsewhere in the order, so whole stretches of
    // pages empty out and merge; then half of them move back.
    for (std::uint32_t r = 1; r <= 3000; ++r) {
        ASSERT_TRUE(t.go_to(r).ok());
        std::string key = "Z" + std::to_string(r * 7);
        ASSERT_TRUE(t.set(0, key).ok());
        model_[r - 1] = pad(key);
    }
    for (std::uint32_t r = 3000; r >= 1; r -= 2) {
        ASSERT_TRUE(t.go_to(r).ok());
        std::string key = "M" + std::to_string(rng() % 50);
        ASSERT_TRUE(t.set(0, key).ok());
        model_[r - 1] = pad(key);
    }
    check_then_reopen(t);
    for (std::uint32_t r = 1; r <= 3000; ++r) {
        ASSERT_TRUE(t.go_to(r).ok());
        ASSERT_TRUE(t.set(0, "").ok());
        model_[r - 1] = pad("");
    }
    check_then_reopen(t);
}

TEST_P(IndexTest, WriterAppendsUnlessTheKeyIsPresent) {
    // The table writer's use: seek the key, append when absent, assign by
    // position (values longer than the column are cut), read the record number.
    Table t = create();
    ASSERT_TRUE(t.close().ok());
    Table w = reopen();
    const std::vector<std::string> incoming = {"CLM1", "CLM2", "CLM1", "CLM3", "CLM2"};
    std::vector<std::uint32_t> added;
    for (const std::string& key : incoming) {
        auto found = w.seek(key);
        ASSERT_TRUE(found.ok());
        if (*found) continue;
        ASSERT_TRUE(w.append_blank().ok());
        ASSERT_TRUE(w.set(0, key).ok());
        ASSERT_TRUE(w.set(1, "A NAME LONGER THAN TEN").ok());
        added.push_back(w.record_number());
        model_.push_back(pad(key));
    }
    EXPECT_EQ(added, (std::vector<std::uint32_t>{1, 2, 3}));
    auto name = w.get(1);
    ASSERT_TRUE(name.ok());
    EXPECT_EQ(*name, "A NAME LON");
    check_then_reopen(w);
}

TEST_P(IndexTest, SoftSeekStopsOnTheFirstKeyNotLess) {
    Table t = create();
    for (const char* k : {"B", "D", "F"}) append(t, k);
    struct Case {
        const char* value;
        bool found;
        std::uint32_t record;  // 0: end of table
    };
    for (const Case& c : {Case{"A", false, 1}, Case{"B", true, 1}, Case{"C", false, 2},
                          Case{"F", true, 3}, Case{"G", false, 0}}) {
        auto found = t.seek(c.value, Table::SeekMode::Soft);
        ASSERT_TRUE(found.ok());
        EXPECT_EQ(*found, c.found) << c.value;
        EXPECT_EQ(t.eof() ? 0u : t.record_number(), c.record) << c.value;
    }
    auto exact = t.seek("C");
    ASSERT_TRUE(exact.ok());
    EXPECT_FALSE(*exact);
    EXPECT_TRUE(t.eof());
}

TEST_P(IndexTest, PackRebuildsTheIndexWithTheNewRecordNumbers) {
    Table t = create();
    for (int i = 0; i < 400; ++i) append(t, "P" + std::to_string(i % 37));
    std::vector<std::string> kept;
    for (std::uint32_t r = 1; r <= 400; ++r) {
        if (r % 3 != 0) {
            kept.push_back(model_[r - 1]);
            continue;
        }
        ASSERT_TRUE(t.go_to(r).ok());
        ASSERT_TRUE(t.delete_record().ok());
    }
    ASSERT_TRUE(t.pack().ok());
    model_ = kept;
    EXPECT_EQ(t.record_count(), kept.size());
    check_then_reopen(t);
}

TEST_P(IndexTest, OpeningATableHeldExclusivelyIsLocked) {
    Table t = create();
    ASSERT_TRUE(t.flush().ok());
    auto second = Table::open(table_path(), with_index());
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.status().kind(), StatusKind::Locked);
    // Another process: the child reports the kind it got through its exit code.
    pid_t child = fork();
    if (child == 0) {
        auto other = Table::open(table_path(), {.access = Access::Shared});
        _exit(!other.ok() && other.status().kind() == StatusKind::Locked ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_P(IndexTest, MissingIndexFileIsNotFound) {
    ASSERT_TRUE(Table::create(table_path(), {{"KEY", 'C', 5, 0}})->close().ok());
    auto t = Table::open(table_path(), with_index());
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.status().kind(), StatusKind::NotFound);
}

TEST_P(IndexTest, IndexNamedWithoutExtensionAsTheBuilderGivesIt) {
    ASSERT_TRUE(Table::create(table_path(), {{"ID", 'C', 8, 0}}).ok());
    auto t = Table::open(table_path());
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t->create_index("ID", kind(), dir_.file("claims")).ok());
    EXPECT_TRUE(std::filesystem::exists(index_path()));
    EXPECT_EQ(t->info().structural_cdx, kind() == IndexKind::Cdx);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, IndexTest, ::testing::Values(IndexKind::Ntx, IndexKind::Cdx),
                         [](const auto& p) {
                             return p.param == IndexKind::Ntx ? std::string("Ntx")
                                                              : std::string("Cdx");
                         });

}  // namespace
}  // namespace zk::dbf
