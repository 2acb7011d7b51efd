/*
 * Paints the claim form in two separate ways. PainterCanvas puts single characters and images on a
 * paged device, either a printer or a PDF writer, for a caller that works through the FormCanvas
 * interface. draw_form_artwork() draws the empty form into an image: ArtGrid turns columns and
 * lines into dots, ArtPainter draws boxes, rules and captions in those terms, and draw_boxes()
 * holds the layout. On the canvas a font has to be set before characters are placed, and finish()
 * ends the painting.
 */
#include "viewer/qt_claim_form.h"

#include <algorithm>

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrinter>

#include "viewer/qt_pdf_stream.h"

namespace zk::viewer {

namespace {

constexpr int kPdfDotsPerInch = 600;

// A canvas over a paged device that the painter draws on from its creation
// to finish().
class PainterCanvas : public FormCanvas {
  public:
    // `owned` is the device when the canvas owns it (a PDF writer).
    PainterCanvas(QPagedPaintDevice* device, std::unique_ptr<QPagedPaintDevice> owned)
        : device_(device), owned_(std::move(owned)) {
        // Painting starts here, so resolution and page layout must be set on the device
        // beforehand, as qt_form_pdf() does. A failed start is not reported at once: it shows as a
        // page height of 0 and as false from finish().
        painter_.begin(device_);
    }
    double dots_per_inch_x() const override { return device_->logicalDpiX(); }
    double dots_per_inch_y() const override { return device_->logicalDpiY(); }
    double page_height() const override { return painter_.isActive() ? device_->height() : 0; }
    void set_font(const FormFont& form_font) override {
        QFont font(QString::fromStdString(form_font.family));
        // The hints tell Qt what kind of face to substitute when the named family is not
        // installed; for Courier New a fixed-pitch one, which a form filled by columns needs.
        if (form_font.family == "Courier New") font.setStyleHint(QFont::TypeWriter);
        if (form_font.family == "Times New Roman") font.setStyleHint(QFont::Serif);
        if (form_font.family == "Arial" || form_font.family == "Sans Serif")
            font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(form_font.points);
        painter_.setFont(font);
        // Measured against the device, so that the ascent is in its dots and not in those of a
        // screen. character() depends on it, which is why it is renewed with each font.
        ascent_ = QFontMetricsF(font, device_).ascent();
    }
    void new_page() override { device_->newPage(); }
    bool image(const std::string& path, double x, double y, double width, double height) override {
        // Loaded once, so a PDF holds the image once however many pages show it.
        if (image_path_ != path) {
            // The path is remembered even when loading fails, so a missing image is not read again
            // for every page; the null image then makes each call return false.
            image_path_ = path;
            image_ = QImage(QString::fromStdString(path));
        }
        if (image_.isNull()) return false;
        painter_.drawImage(QRectF(x, y, width, height), image_);
        return true;
    }
    // `y` is the top of the character, while drawText() wants the baseline, hence the ascent is
    // added.
    void character(double x, double y, char c) override {
        painter_.drawText(QPointF(x, y + ascent_), QString(QChar::fromLatin1(c)));
    }
    // False when painting never started, and also on a second call, because the painter is no
    // longer active after the first.
    bool finish() override { return painter_.isActive() && painter_.end(); }

  private:
    // Used for all access to the device, whether the canvas owns it or not; `owned_` is null for a
    // printer.
    QPagedPaintDevice* device_;
    std::unique_ptr<QPagedPaintDevice> owned_;
    // Declared after `owned_` so that it is destroyed first: a painter must end before its device
    // goes away.
    QPainter painter_;
    double ascent_ = 0;
    std::string image_path_;
    QImage image_;
};

// The artwork's drawing area in grid terms: column c starts at x(c), line n's
// cell runs from y(n) to y(n + 1), as the form lines are placed.
struct ArtGrid {
    double column;
    double line;
    double x(double c) const { return (0.01 + c) * column; }
    double y(double n) const { return (0.3 + n - 1) * line; }
};

class ArtPainter {
  public:
    // Keeps a reference to the painter, which must outlive this object, and a copy of the grid.
    ArtPainter(QPainter& painter, const ArtGrid& grid) : p_(painter), g_(grid) {
        label_font_ = QFont(QStringLiteral("Sans Serif"));
        label_font_.setStyleHint(QFont::SansSerif);
        // Two fifths of a line, so a caption and the lower part of its line both find room: 10
        // pixels for a line of 25. At least 1, as Qt refuses a pixel size of 0.
        label_font_.setPixelSize(std::max(1, static_cast<int>(grid.line * 0.4)));
        p_.setFont(label_font_);
    }
    // A box over columns [c0, c1) and lines first..last, its caption at the
    // top left.
    void box(double c0, double c1, int first, int last, const char* caption) {
        // Both edges move left by pad(), so the first character of a box does not touch its
        // border. A box ending at column 30 and one starting there share the same edge.
        p_.drawRect(QRectF(QPointF(g_.x(c0) - pad(), g_.y(first)),
                           QPointF(g_.x(c1) - pad(), g_.y(last + 1))));
        text(c0, first, caption);
    }
    // A caption in the upper part of line `n` from column c.
    void text(double c, int n, const char* caption) {
        // The y given to drawText() is the baseline, so it lies about one letter height below the
        // top of the line.
        p_.drawText(QPointF(g_.x(c), g_.y(n) + label_font_.pixelSize() * 1.05),
                    QString::fromLatin1(caption));
    }
    // A small caption in the lower part of line `n` from column c.
    void above(double c, int n, const char* caption) {
        // The baseline is near the bottom of the line, which places the caption just over whatever
        // stands on line n + 1.
        p_.drawText(QPointF(g_.x(c), g_.y(n) + g_.line * 0.92), QString::fromLatin1(caption));
    }
    // A check box around the cell of column c on line n, its caption left of it.
    void check(double c, int n, const char* caption = "") {
        // Slightly wider than the cell, from 0.15 columns before it to 0.95 after its start, so
        // that a mark printed in the cell falls inside.
        p_.drawRect(QRectF(g_.x(c) - g_.column * 0.15, g_.y(n) + g_.line * 0.1, g_.column * 1.1,
                           g_.line * 0.85));
        if (*caption) {
            // The caption's width is measured so that it ends 0.35 columns before the cell,
            // however long it is.
            const double width =
                QFontMetricsF(label_font_).horizontalAdvance(QString::fromLatin1(caption));
            p_.drawText(QPointF(g_.x(c) - g_.column * 0.35 - width, g_.y(n) + g_.line * 0.75),
                        QString::fromLatin1(caption));
        }
    }
    // Runs to the bottom of line `last`, at the same x as the edge of a box that starts at column
    // c.
    void vertical(double c, int first, int last) {
        p_.drawLine(QPointF(g_.x(c) - pad(), g_.y(first)),
                    QPointF(g_.x(c) - pad(), g_.y(last + 1)));
    }
    // Drawn at the top of line n, which is also the bottom of line n - 1.
    void horizontal(double c0, double c1, double n) {
        p_.drawLine(QPointF(g_.x(c0) - pad(), g_.y(n)), QPointF(g_.x(c1) - pad(), g_.y(n)));
    }
    void shade(double c0, double c1, int n) {
        p_.fillRect(
            QRectF(QPointF(g_.x(c0) - pad(), g_.y(n)), QPointF(g_.x(c1) - pad(), g_.y(n + 1))),
            QColor(250, 226, 226));
    }
    // `size` is a fraction of the line height. The label font is put back at the end because the
    // other methods draw with whatever font the painter holds.
    void title(double c, int n, const char* caption, double size) {
        QFont font = label_font_;
        font.setBold(true);
        font.setPixelSize(std::max(1, static_cast<int>(g_.line * size)));
        p_.setFont(font);
        p_.drawText(QPointF(g_.x(c), g_.y(n) + g_.line * 0.8), QString::fromLatin1(caption));
        p_.setFont(label_font_);
    }

  private:
    double pad() const { return g_.column * 0.3; }
    QPainter& p_;
    ArtGrid g_;
    QFont label_font_;
};

// Positions are grid columns and lines, so a box moved here no longer matches the form lines
// placed on the same grid. Most boxes are two lines high, with the caption on the first and the
// data on the second.
void draw_boxes(ArtPainter& a) {
    a.title(0, 4, "HEALTH INSURANCE CLAIM FORM", 0.75);
    // Box 1 and 1a.
    a.box(0, 50, 6, 7, "1.");
    a.check(0, 7);
    // Captions to the right of a check box start 1.3 columns after its cell, clear of the box edge
    // at 0.95.
    a.text(1.3, 7, "MEDICARE");
    a.check(7, 7);
    a.text(8.3, 7, "MEDICAID");
    a.check(14, 7);
    a.text(15.3, 7, "TRICARE");
    a.check(23, 7);
    a.text(24.3, 7, "CHAMPVA");
    a.check(30, 7);
    a.text(31.3, 7, "GROUP HEALTH PLAN");
    a.check(42, 7);
    a.text(43.3, 7, "OTHER");
    a.box(50, 80, 6, 7, "1a. INSURED'S I.D. NUMBER");
    // Boxes 2 to 8.
    a.box(0, 30, 8, 9, "2. PATIENT'S NAME (Last Name, First Name, Middle Initial)");
    a.box(30, 50, 8, 9, "3. PATIENT'S BIRTH DATE (MM DD YY)   SEX");
    a.check(41, 9, "M");
    a.check(46, 9, "F");
    a.box(50, 80, 8, 9, "4. INSURED'S NAME (Last Name, First Name, Middle Initial)");
    a.box(0, 30, 10, 11, "5. PATIENT'S ADDRESS (No., Street)");
    a.box(30, 50, 10, 11, "6. PATIENT RELATIONSHIP TO INSURED");
    const char* relations[] = {"Self", "Spouse", "Child", "Other"};
    // The boxes stand at columns 32, 35, 38 and 41. Three columns are too few for a caption beside
    // each box, so the captions go on the line above.
    for (int i = 0; i < 4; ++i) {
        a.check(32 + 3 * i, 11);
        a.above(32 + 3 * i - 0.2, 10, relations[i]);
    }
    a.box(50, 80, 10, 11, "7. INSURED'S ADDRESS (No., Street)");
    a.box(0, 25, 12, 13, "CITY");
    a.box(25, 30, 12, 13, "STATE");
    a.box(30, 50, 12, 15, "8. RESERVED FOR LOCAL USE");
    a.box(50, 75, 12, 13, "CITY");
    a.box(75, 80, 12, 13, "STATE");
    a.box(0, 20, 14, 15, "ZIP CODE");
    a.box(20, 30, 14, 15, "TELEPHONE (Area Code)");
    a.box(50, 75, 14, 15, "ZIP CODE");
    a.box(75, 80, 14, 15, "PHONE");
    // Boxes 9 to 11.
    a.box(0, 30, 16, 17, "9. OTHER INSURED'S NAME");
    a.box(30, 50, 16, 17, "10. IS PATIENT'S CONDITION RELATED TO:");
    a.box(50, 80, 16, 17, "11. INSURED'S POLICY GROUP OR FECA NUMBER");
    const char* other[] = {"a. OTHER INSURED'S POLICY OR GROUP NUMBER", "b. RESERVED FOR LOCAL USE",
                           "c. RESERVED FOR LOCAL USE", "d. INSURANCE PLAN NAME OR PROGRAM NAME"};
    const char* related[] = {"a. EMPLOYMENT? (Current or Previous)", "b. AUTO ACCIDENT?",
                             "c. OTHER ACCIDENT?", "10d. CLAIM CODES"};
    const char* insured[] = {"a. INSURED'S DATE OF BIRTH   SEX", "b. OTHER CLAIM ID",
                             "c. INSURANCE PLAN NAME OR PROGRAM NAME",
                             "d. IS THERE ANOTHER HEALTH BENEFIT PLAN?"};
    for (int i = 0; i < 4; ++i) {
        const int first = 18 + 2 * i;
        a.box(0, 30, first, first + 1, other[i]);
        a.box(30, 50, first, first + 1, related[i]);
        a.box(50, 80, first, first + 1, insured[i]);
        if (i < 3) {
            a.check(35, first + 1, "YES");
            a.check(41, first + 1, "NO");
        }
    }
    // Boxes 12 and 13.
    a.box(0, 50, 26, 29, "12. PATIENT'S OR AUTHORIZED PERSON'S SIGNATURE");
    a.text(1, 28, "SIGNED");
    a.text(33, 28, "DATE");
    a.box(50, 80, 26, 29, "13. INSURED'S OR AUTHORIZED PERSON'S SIGNATURE");
    a.text(51, 28, "SIGNED");
    // Boxes 14 to 20.
    a.box(0, 30, 30, 31, "14. DATE OF CURRENT ILLNESS, INJURY, PREGNANCY");
    a.box(30, 50, 30, 31, "15. OTHER DATE");
    a.box(50, 80, 30, 31, "16. DATES PATIENT UNABLE TO WORK");
    a.box(0, 32, 32, 33, "17. NAME OF REFERRING PROVIDER OR OTHER SOURCE");
    a.box(32, 50, 32, 33, "17b. NPI");
    a.box(50, 80, 32, 33, "18. HOSPITALIZATION DATES");
    a.box(0, 50, 34, 35, "19. ADDITIONAL CLAIM INFORMATION");
    a.box(50, 80, 34, 35, "20. OUTSIDE LAB?   $ CHARGES");
    // Boxes 21 to 23.
    a.box(0, 50, 36, 39,
          "21. DIAGNOSIS OR NATURE OF ILLNESS OR INJURY (relate A-D to service line below)");
    a.text(1.4, 37, "A.");
    a.text(13.4, 37, "B.");
    a.text(27.4, 37, "C.");
    a.text(40.4, 37, "D.");
    a.box(50, 80, 36, 37, "22. RESUBMISSION CODE   ORIGINAL REF. NO.");
    a.box(50, 80, 38, 39, "23. PRIOR AUTHORIZATION NUMBER");
    // Box 24: headings, then six service rows of two lines each.
    struct Column {
        double from;
        const char* caption;
        const char* second;
    };
    // An empty caption marks a part that shares the heading of the one before it, as "To MM DD YY"
    // does with "From MM DD YY".
    const Column columns[] = {
        {0, "24. A. DATE(S) OF SERVICE", "From MM DD YY"},
        {10, "", "To MM DD YY"},
        {19, "B. POS", ""},
        {22, "C. EMG", ""},
        {25, "D. PROCEDURES, SERVICES, OR SUPPLIES", "CPT/HCPCS"},
        {32, "", "MODIFIER"},
        {45, "E. DX", "PTR"},
        {49, "F. $ CHARGES", ""},
        {59, "G. UNITS", ""},
        {63, "H.", "EPSDT"},
        {67, "I. ID", "QUAL"},
        {71, "J. RENDERING", "PROVIDER ID. #"},
    };
    // The upper half of each row is shaded, under the rules.
    for (int row = 0; row < kServiceRows; ++row) a.shade(0, 80, 42 + 2 * row);
    a.box(0, 80, 40, 53, "");
    a.horizontal(0, 80, 42);
    for (const Column& c : columns) {
        if (c.from > 0 && *c.caption) a.vertical(c.from, 40, 53);
        if (c.from > 0 && !*c.caption) a.vertical(c.from, 41, 53);
        a.text(c.from, 40, c.caption);
        a.text(c.from, 41, c.second);
    }
    for (int row = 0; row < kServiceRows; ++row) {
        const int top = 42 + 2 * row;
        a.horizontal(0, 80, top);
        // Separates the shaded upper half of the row from the white lower half.
        a.horizontal(0, 80, top + 1);
    }
    // Boxes 25 to 30.
    a.box(0, 23, 54, 55, "25. FEDERAL TAX I.D. NUMBER   SSN EIN");
    a.check(16, 55);
    a.check(18, 55);
    a.box(23, 37, 54, 55, "26. PATIENT'S ACCOUNT NO.");
    a.box(37, 50, 54, 55, "27. ACCEPT ASSIGNMENT?");
    // These captions are placed with text(), to the right: check() would put them to the left,
    // where column 38 has just one column before the box edge.
    a.check(38, 55, "");
    a.text(39.3, 55, "YES");
    a.check(45, 55, "");
    a.text(46.3, 55, "NO");
    a.box(50, 61, 54, 55, "28. TOTAL CHARGE  $");
    a.box(61, 71, 54, 55, "29. AMOUNT PAID  $");
    a.box(71, 80, 54, 55, "30. RESERVED");
    // Boxes 31 to 33.
    a.box(0, 23, 56, 61, "31. SIGNATURE OF PHYSICIAN OR SUPPLIER");
    a.text(1, 60, "SIGNED            DATE");
    a.box(23, 50, 56, 59, "32. SERVICE FACILITY LOCATION INFORMATION");
    // The ID boxes of 32 and 33 print on line 60: their captions go below.
    a.box(23, 36, 60, 61, "");
    a.text(23, 61, "32a. NPI");
    a.box(36, 50, 60, 61, "");
    a.text(36, 61, "32b. OTHER ID");
    a.box(50, 80, 56, 59, "33. BILLING PROVIDER INFO & PH #");
    a.box(50, 63, 60, 61, "");
    a.text(50, 61, "33a. NPI");
    a.box(63, 80, 60, 61, "");
    a.text(63, 61, "33b. OTHER ID");
}

}  // namespace

// Nothing is passed as owned, so destroying the canvas leaves the printer alive. The canvas begins
// painting at once, so the printer must be set up before this call.
std::unique_ptr<FormCanvas> printer_form_canvas(QPrinter* printer) {
    return std::make_unique<PainterCanvas>(printer, nullptr);
}

std::unique_ptr<FormCanvas> qt_form_pdf(const std::string& path) {
    // Qt needs an application object before fonts can be used, and a report from the command line
    // has none yet.
    ensure_application();
    auto writer = std::make_unique<QPdfWriter>(QString::fromStdString(path));
    writer->setResolution(kPdfDotsPerInch);
    // Without margins the drawing area is the whole sheet, 5100 by 6600 dots at 600 per inch, and
    // position 0, 0 is the corner of the paper.
    writer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    writer->setTitle(QStringLiteral("CMS-1500"));
    // Stays valid after the move below, which passes on the ownership but leaves the writer where
    // it is.
    QPagedPaintDevice* device = writer.get();
    return std::make_unique<PainterCanvas>(device, std::move(writer));
}

QImage draw_form_artwork(int dots_per_inch) {
    // The sheet is divided into 85 columns and 66 lines, of which the image covers 80 by 62. At
    // 150 dots per inch that makes 1200 by 1550 pixels.
    const ArtGrid grid{dots_per_inch * 8.5 / 85, dots_per_inch * 11.0 / 66};
    QImage image(static_cast<int>(80 * grid.column), static_cast<int>(62 * grid.line),
                 QImage::Format_RGB32);
    // A new QImage has undefined contents, so the background has to be filled before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(200, 30, 40));
    // One pixel up to 150 dots per inch, then growing with the resolution, to 4 pixels at 600. The
    // same pen colours the captions.
    pen.setWidthF(std::max(1.0, dots_per_inch / 150.0));
    painter.setPen(pen);
    ArtPainter art(painter, grid);
    draw_boxes(art);
    painter.end();
    return image;
}

}  // namespace zk::viewer
