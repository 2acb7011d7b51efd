// The reports of the acknowledgement, claim status and eligibility views as
// "--report" writes them.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.h"
#include "viewer/report_frame.h"

namespace zk::viewer {
namespace {

// Checks the table that leads from a set's ST01 to the name of its view, then the lookup by that
// name.
TEST(TransactionReports, EachSetReportsThroughItsView) {
    struct Case {
        const char* st01;
        const char* view;
    };
    for (const Case& c :
         {Case{"997", "ack"}, Case{"999", "ack"}, Case{"864", "segments"}, Case{"275", "segments"},
          Case{"277", "status"}, Case{"270", "eligibility"}, Case{"271", "eligibility"},
          Case{"835", "remittance"},
          Case{"837", "claims"}})
        EXPECT_EQ(report_view_of(c.st01), c.view) << c.st01;
    // The mixed spellings show that the lookup ignores case, so a name typed as "STATUS" finds the
    // view called "status".
    for (const char* name : {"ack", "STATUS", "Eligibility", "remittance", "EOB", "Claims"})
        EXPECT_NE(find_report_view(name), nullptr);
    // An empty table is enough because the page orientation belongs to the view and does not
    // depend on the data.
    const SegmentTable none;
    auto landscape = [&](const char* view) {
        return find_report_view(view)
            ->build(none, ViewerSettings{}, "", ReportFormat::kPdf)
            .landscape;
    };
    EXPECT_TRUE(landscape("eob"));  // its lines run to 140 characters
    EXPECT_FALSE(landscape("remittance"));
}

// Each case writes a report, reads it back, checks the common heading and then compares the start
// of the first line after it.
TEST(TransactionReports, WritesTheViewsReportOfAFile) {
    struct Case {
        const char* file;
        const char* view;  // empty: the view the set opens
        const char* first_line;
    };
    const Case cases[] = {
        {"ack997.x12", "", "Group Control Number :  905"},
        {"ack999.x12", "ack", "Group Control Number :  17"},
        {"status277.x12", "status",
         "<H3>SMITH JANE Q.                   150.00    PAYERCLM0001</H3>"},
        {"response271.x12", "", "<B>SMITH L. JOHN                   Active Coverage</B><BR>"},
        {"message864.x12", "", "        - ISA*00*"},
        {"remit835.x12", "", ""},  // two blank lines open each claim
        {"remit835.x12", "eob", "Explanation of Benefits"},
        {"claim837p.x12", "", "X12 837 Claims Report."},
    };
    // The cases share this one output path, so each report has to replace the one before it.
    std::string out =
        (std::filesystem::temp_directory_path() / "zk_transaction_report.txt").string();
    for (const Case& c : cases) {
        std::string file = std::string(ZK_TEST_DATA) + "/viewer/" + c.file;
        // An empty result means success; otherwise the returned text would show in the failure.
        // The assertion stops the test before a stale file is read.
        ASSERT_EQ(write_file_report(file, out, c.view), "") << c.file;
        FileError error;
        std::string text = read_whole_file(out, error);
        std::string head = "X12 Report\r\n" + std::string(60, '-') + "\r\n\r\n";
        ASSERT_EQ(text.substr(0, head.size()), head) << c.file;
        // Cuts from the end of the heading to the next line break. The search starts behind the
        // heading because that contains line breaks of its own.
        std::string first = text.substr(head.size(), text.find("\r\n", head.size()) - head.size());
        // Only as many characters as the case gives are compared, so "        - ISA*00*" stands
        // for the whole long ISA line.
        EXPECT_EQ(first.substr(0, std::string(c.first_line).size()), c.first_line) << c.file;
    }
    std::filesystem::remove(out);
}

}  // namespace
}  // namespace zk::viewer
