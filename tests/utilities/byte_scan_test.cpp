/*
 * Checks scan_file() and RawSegmentReader on small files written to a temporary folder. The
 * callbacks record the size of each piece, while the scripted UI records the meter and can cancel
 * at a chosen percentage. Expected values follow from the file sizes and the step or segment
 * limit.
 */
#include "utilities/byte_scan.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/test_support.h"

namespace zk {
namespace {

class ByteScan : public ::testing::Test {
  protected:
    test::TempDir dir;
    platform::ScriptedUi ui;
    // Declared after ui, which it refers to, so it is destroyed first.
    platform::ScopedUi scoped{ui};
};

TEST_F(ByteScan, PiecesEndOnMeterStepsAndTheMeterFollowsThePosition) {
    EXPECT_EQ(scan_step(1'000'000'000), 1'000u);
    // One byte past 1,000,000,000 raises the step from 1,000 to 1,000,000.
    EXPECT_EQ(scan_step(1'000'000'001), 1'000'000u);
    test::write_file(dir / "f", std::string(2'500, 'a'));
    std::vector<std::size_t> sizes;
    EXPECT_EQ(scan_file(dir / "f", "open #", [&](std::string_view p) { sizes.push_back(p.size()); }),
              ScanEnd::Done);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1'000, 1'000, 500}));
    // 1,000 of 2,500 bytes is 40%, 2,000 is 80%, and the short last piece completes 100%.
    EXPECT_EQ(ui.progress_values, (std::vector<int>{40, 80, 100}));

    ui.progress_values.clear();
    ui.cancel_at_percent = 40;
    sizes.clear();
    EXPECT_EQ(scan_file(dir / "f", "open #", [&](std::string_view p) { sizes.push_back(p.size()); }),
              ScanEnd::Cancelled);
    // The meter reaches 40 after the first piece, so no second one is delivered.
    EXPECT_EQ(sizes, std::vector<std::size_t>{1'000});

    EXPECT_EQ(scan_file(dir / "absent", "open #", [](std::string_view) {}), ScanEnd::Missing);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ByteScan, RawSegmentsKeepTheirBytesAndTheTailIsNoSegment) {
    const std::string long_segment(RawSegmentReader::kSegmentLimit + 10, 'x');
    test::write_file(dir / "f", "\r\nA*1,2~BB~" + long_segment + "~C");
    RawSegmentReader reader;
    ASSERT_TRUE(reader.open(dir / "f", "open #", '~'));
    std::vector<std::string> segments;
    std::string segment;
    while (reader.next(segment)) segments.push_back(segment);
    // The final "C" has no terminator and is not returned.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0], "\r\nA*1,2~");
    EXPECT_EQ(segments[1], "BB~");
    // The 10 bytes beyond the limit are dropped, yet the terminator is kept.
    EXPECT_EQ(segments[2], std::string(RawSegmentReader::kSegmentLimit, 'x') + "~");
}

}  // namespace
}  // namespace zk
