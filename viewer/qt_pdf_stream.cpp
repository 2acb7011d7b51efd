/*
 * Writes report pages to a PDF through Qt, one positioned text line at a time. The stream must be
 * opened before anything else; then new_page() comes before the texts of each page, and close()
 * completes the file.
 */
#include "viewer/qt_pdf_stream.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace zk::viewer {

void ensure_application() {
    if (QCoreApplication::instance()) return;
    // Must happen before the application is created, which reads it; a platform already chosen in
    // the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because Qt keeps referring to argc and argv for as long as the application exists.
    static int argc = 1;
    static char name[] = "zkx12p08";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

namespace {

class QtPageStream : public PageStream {
  public:
    bool open(const std::string& path, bool landscape) override {
        writer_ = std::make_unique<QPdfWriter>(QString::fromStdString(path));
        writer_->setResolution(72);  // one unit is one point
        writer_->setPageLayout(QPageLayout(
            QPageSize(QPageSize::Letter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        page_height_ = landscape ? 612 : 792;  // Letter, in points
        writer_->setTitle(QStringLiteral("X12 Report"));
        if (!painter_.begin(writer_.get())) return false;
        QFont font(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSizeF(8);
        painter_.setFont(font);
        return true;
    }
    void new_page() override {
        // The writer starts with a page of its own, so the first call only counts.
        if (pages_++ > 0) writer_->newPage();
    }
    void text(double x, double y, std::string_view line, bool bold) override {
        QFont font = painter_.font();
        font.setBold(bold);
        painter_.setFont(font);
        // `y` is measured from the bottom of the page: 72 on a portrait page becomes 720 from the
        // top.
        painter_.drawText(QPointF(x, page_height_ - y),
                          QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
    }
    bool close() override { return painter_.isActive() && painter_.end(); }

  private:
    // Declared before the painter, so it is destroyed after it.
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    double page_height_ = 792;
    int pages_ = 0;
};

}  // namespace

std::unique_ptr<PageStream> qt_page_stream() {
    ensure_application();
    return std::make_unique<QtPageStream>();
}

}  // namespace zk::viewer
