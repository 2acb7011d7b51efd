/*
 * Checks the HTTP client against a small loopback server that serves a temporary folder. Plain
 * fetches must behave alike over HTTP and over file addresses. Downloads go through one target
 * file that is filled once and then put through a series of failures, so its final content speaks
 * for the whole series.
 */
#include "platform/http.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/loopback_http.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

TEST(Http, GetsFromLoopbackAndFileAddresses) {
    TempDir served;
    write_file(served / "manifest.xml", "<QATEST><NAME>835 Remittance</NAME></QATEST>");
    test::LoopbackHttp server(served.path());
    // Both kinds of address run through the same checks, so a missing file is an error with text
    // and an empty body in either case.
    for (const std::string& base : {server.base(), http::file_url(served.path())}) {
        http::Fetched got = http::get(base + "/manifest.xml");
        EXPECT_TRUE(got.ok) << base << ": " << got.error;
        EXPECT_EQ(got.body, "<QATEST><NAME>835 Remittance</NAME></QATEST>");

        http::Fetched missing = http::get(base + "/none.xml");
        EXPECT_FALSE(missing.ok) << base;
        EXPECT_FALSE(missing.error.empty());
        EXPECT_TRUE(missing.body.empty());
    }
    EXPECT_NE(http::get(server.base() + "/none.xml").error.find("404"), std::string::npos);
}

TEST(Http, FailedDownloadsLeaveTheFileAsItWasAndNoScratchFile) {
    TempDir served;
    write_file(served / "source.x12", "ISA*00~");
    test::LoopbackHttp server(served.path());
    TempDir local;
    const std::string target = local / "source.x12";

    EXPECT_EQ(http::download(server.base() + "/source.x12", target), "");
    EXPECT_EQ(read_file(target), "ISA*00~");

    write_file(target, "kept");
    // Not found, refused connection, a stalled transfer, a cancelled one.
    EXPECT_NE(http::download(server.base() + "/gone.x12", target), "");
    EXPECT_NE(http::download("http://127.0.0.1:1/source.x12", target), "");
    http::Limits quick;
    // One second keeps the stalled case short.
    quick.stall_seconds = 1;
    EXPECT_NE(http::download(server.base() + "/stall/source.x12", target, {}, quick), "");
    // A progress callback that returns false stops the transfer, and the error is then exactly
    // "cancelled".
    auto stop = [](std::int64_t, std::int64_t) { return false; };
    EXPECT_EQ(http::download(server.base() + "/source.x12", target, stop), "cancelled");
    // An address the client must not follow.
    EXPECT_NE(http::download("ftp://127.0.0.1/source.x12", target), "");

    EXPECT_EQ(read_file(target), "kept");
    // The target alone makes one entry; a partial download left beside it would make two.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(local.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(Http, FileUrlEscapesBlanks) {
    EXPECT_EQ(http::file_url("/tmp/my samples"), "file:///tmp/my%20samples");
}

}  // namespace
}  // namespace zk
