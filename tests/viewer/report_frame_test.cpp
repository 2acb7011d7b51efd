/*
 * Checks how segment lines turn into a report and how the report gets out. Lines built from a
 * small 864 set, or given as literals, go through report_text and are compared with golden files
 * or exact fragments, while PDF paging is read back from a recording stream. The export test runs
 * under a scripted UI, so that the returned text, the written file and the messages can be checked
 * together.
 */
#include "viewer/report_frame.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.h"
#include "platform/ui.h"
#include "viewer/recording_stream.h"
#include "viewer/segment_view.h"
#include "viewer/viewer_fixtures.h"

namespace zk::viewer {
namespace {

std::string golden(const std::string& name) {
    FileError error;
    return read_whole_file(std::string(ZK_TEST_DATA) + "/viewer/" + name, error);
}

// A small set whose texts need escaping in HTML and RTF.
std::vector<std::string> report_lines() {
    // The first message carries the characters special to HTML, the second the backslash and
    // braces special to RTF.
    SegmentTable t = load_segments(test::interchange(
                                       {test::set("864", "1", {"MSG*A<B & C>D", "MSG*PATH\\X{1}"})}))
                         .table;
    return data_segment_lines(t);
}

TEST(ReportFrame, TextHtmlAndRtfMatchTheirGoldenFiles) {
    // The stamp is passed in rather than read from a clock, so the output can match a stored file
    // on whatever day the test runs.
    const ReportStamp stamp{"2024/01/02", "03:04:05"};
    struct Case {
        ReportFormat format;
        const char* golden;
    };
    for (const Case& c : {Case{ReportFormat::kText, "segments.txt"},
                          Case{ReportFormat::kHtml, "segments.htm"},
                          Case{ReportFormat::kRtf, "segments.rtf"}})
        EXPECT_EQ(report_text(c.format, report_lines(), stamp), golden(c.golden)) << c.golden;
}

// The views' own markup passes into HTML; any other tag, a file's among
// them, is shown as text.
TEST(ReportFrame, HtmlKeepsTheViewsMarkupAndEscapesEveryOtherTag) {
    const ReportStamp stamp{"2024/01/02", "03:04:05"};
    struct Case {
        const char* line;
        const char* html;
    };
    // A tag passes only in the exact form the views write: upper case, and no blank inside an
    // anchor's name. Quotes stay as they are even in an escaped tag.
    const Case cases[] = {
        {"<H3>SMITH JOHN</H3>", "<H3>SMITH JOHN</H3>"},
        {"<B>DOE JANE</B><BR>", "<B>DOE JANE</B><BR>"},
        {"<A NAME=\"0001\"></A><A HREF=\"#0000\">[TOP]</A>",
         "<A NAME=\"0001\"></A><A HREF=\"#0000\">[TOP]</A>"},
        {"<SCRIPT>x</SCRIPT>", "&lt;SCRIPT&gt;x&lt;/SCRIPT&gt;"},
        {"<A HREF=\"http://x\">", "&lt;A HREF=\"http://x\"&gt;"},
        {"<A NAME=\"a b\">", "&lt;A NAME=\"a b\"&gt;"},
        {"A<B & C>D", "A&lt;B &amp; C&gt;D"},
        {"<b>lower</b>", "&lt;b&gt;lower&lt;/b&gt;"},
    };
    for (const Case& c : cases) {
        // The searched text reaches from the opening PRE tag to the closing one, so extra
        // characters around the line fail the case too.
        const std::string html = report_text(ReportFormat::kHtml, {c.line}, stamp);
        EXPECT_NE(html.find("<PRE>\r\n" + std::string(c.html) + "<BR></PRE>"), std::string::npos)
            << c.line;
    }
}

TEST(ReportFrame, FormatsByExtension) {
    struct Case {
        const char* path;
        std::optional<ReportFormat> format;
    };
    // Case is ignored, and a dot in a directory name does not count: dir.pdf/file has no
    // extension.
    const Case cases[] = {{"a/b.txt", ReportFormat::kText}, {"B.HTML", ReportFormat::kHtml},
                          {"x.htm", ReportFormat::kHtml},  {"r.Rtf", ReportFormat::kRtf},
                          {"p.pdf", ReportFormat::kPdf},   {"dir.pdf/file", std::nullopt},
                          {"noext", std::nullopt},         {"x.doc", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(format_of_path(c.path), c.format) << c.path;
}

TEST(ReportFrame, PdfLinesRunFrom730DownTo40ThenANewPage) {
    test::RecordingStream stream;
    std::vector<std::string> lines;
    for (int i = 1; i <= 60; ++i) lines.push_back("L" + std::to_string(i));
    write_pdf_lines(stream, lines);
    const auto& log = stream.log;
    // Lines step down by 12, so L58 stands at 730 - 57 * 12 = 46 and L59 would fall to 34, below
    // 40. Two page entries and 60 lines make 62.
    ASSERT_EQ(log.size(), 62u);  // 58 lines fit a page (730 ... 46)
    EXPECT_EQ(log[0], "page");
    EXPECT_EQ(log[1], "36,730 L1");
    EXPECT_EQ(log[58], "36,46 L58");
    EXPECT_EQ(log[59], "page");
    EXPECT_EQ(log[60], "36,730 L59");
}

TEST(ReportFrame, WritesTheFileAndSaysSo) {
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    std::string path = (std::filesystem::temp_directory_path() / "zk_report_frame.txt").string();
    EXPECT_EQ(CTL394RPTA(ReportFormat::kText, Report{{"one"}}, path, false),
              "Format File " + path + " Complete");
    FileError error;
    EXPECT_EQ(read_whole_file(path, error).substr(0, 12), "X12 Report\r\n");
    std::filesystem::remove(path);
    // Without a page stream the PDF format says it cannot write.
    set_page_stream_factory(nullptr);
    EXPECT_EQ(CTL394RPTA(ReportFormat::kPdf, Report{{"one"}}, path + ".pdf", false), "");
    // The count covers both exports: success comes back as the returned text, so the one message
    // belongs to the PDF attempt.
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(find_report_view("SEGMENTS")->name, "segments");
    EXPECT_EQ(report_view_of("820"), "segments");
    EXPECT_EQ(find_report_view("nosuchview"), nullptr);
}

}  // namespace
}  // namespace zk::viewer
