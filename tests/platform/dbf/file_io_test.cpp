// The file layer under the index files: reads served from a mapping that
// follows the file as it grows, and page writes that join nearby runs.
#include "platform/dbf/file_io.h"

#include <gtest/gtest.h>

#include <string>

#include "dbf_test_support.h"

namespace zk::dbf::detail {
namespace {

using test::read_bytes;
using test::TempDir;
using test::write_bytes;

std::string read_back(const File& file, std::uint64_t offset, std::size_t n) {
    std::string out(n, '\0');
    Status s = file.read(offset, out.data(), n);
    EXPECT_TRUE(s.ok()) << s.message();
    return out;
}

TEST(FileIoTest, MappedReadsSeeWritesAndFollowTheFileAsItGrows) {
    TempDir dir;
    const std::string path = dir.file("pages.ntx");
    write_bytes(path, std::string(4096, 'a'));
    auto opened = File::open(path, Access::Exclusive);
    ASSERT_TRUE(opened.ok()) << opened.status().message();
    File file = std::move(*opened);
    file.map_reads();
    ASSERT_TRUE(file.mapped());
    EXPECT_EQ(read_back(file, 1000, 3), "aaa");

    // Written after the mapping was made: inside the file, past its end but
    // inside the mapping, and far past the mapping's end.
    ASSERT_TRUE(file.write(1000, "bcd", 3).ok());
    const std::uint64_t near = 1u << 20;
    ASSERT_TRUE(file.write(near, "uvw", 3).ok());
    EXPECT_EQ(read_back(file, near, 3), "uvw");
    const std::uint64_t far = 40u << 20;
    ASSERT_TRUE(file.write(far, "xyz", 3).ok());
    EXPECT_EQ(read_back(file, 999, 5), "abcda");
    EXPECT_EQ(read_back(file, far, 3), "xyz");
    EXPECT_EQ(read_back(file, near, 3), "uvw");
    EXPECT_TRUE(file.mapped());

    // Past the end is refused, mapped or not.
    char byte = 0;
    EXPECT_EQ(file.read(far + 3, &byte, 1).kind(), StatusKind::Corrupt);
    ASSERT_TRUE(file.truncate(2000).ok());
    EXPECT_EQ(file.read(1999, &byte, 2).kind(), StatusKind::Corrupt);
    EXPECT_EQ(read_back(file, 1000, 3), "bcd");
}

TEST(FileIoTest, OnlyAnExclusiveFileIsMapped) {
    TempDir dir;
    const std::string path = dir.file("shared.ntx");
    write_bytes(path, std::string(2048, 'a'));
    for (Access access : {Access::Shared, Access::ReadOnly}) {
        auto opened = File::open(path, access);
        ASSERT_TRUE(opened.ok()) << opened.status().message();
        opened->map_reads();
        EXPECT_FALSE(opened->mapped());
        EXPECT_EQ(read_back(*opened, 10, 2), "aa");
    }
}

// Pages a few apart go out together; the unchanged bytes between them are
// the file's own, and pages far apart, or past the end, are written alone.
TEST(FileIoTest, PageWritesJoinNearbyRunsKeepingTheBytesBetween) {
    for (bool mapped : {true, false}) {
        SCOPED_TRACE(mapped ? "mapped" : "not mapped");
        TempDir dir;
        const std::string path = dir.file("runs.ntx");
        std::string before;
        for (int page = 0; page < 64; ++page) before += std::string(1024, char('A' + page % 26));
        write_bytes(path, before);
        auto opened = File::open(path, Access::Exclusive);
        ASSERT_TRUE(opened.ok()) << opened.status().message();
        if (mapped) opened->map_reads();

        std::string buffer;
        PageWriter writer(*opened, 1024, buffer);
        for (std::uint64_t page : {1u, 3u, 4u, 9u, 40u, 63u, 64u, 65u})
            std::string(1024, 'z').copy(reinterpret_cast<char*>(writer.add(page * 1024)), 1024);
        ASSERT_TRUE(writer.finish().ok());
        opened->close();

        std::string expected = before;
        for (std::uint64_t page : {1u, 3u, 4u, 9u, 40u, 63u})
            expected.replace(page * 1024, 1024, std::string(1024, 'z'));
        expected += std::string(2048, 'z');
        EXPECT_EQ(read_bytes(path), expected);
    }
}

}  // namespace
}  // namespace zk::dbf::detail
