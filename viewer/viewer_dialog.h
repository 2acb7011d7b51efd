// The viewer on screen (CTLD39400): the interchange list "Select Interchange
// Control Batch (ISA)" (CTLD39405), the set list "Select Transaction Set (ST)"
// (CTLD39424), and the view each transaction set opens.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "viewer/viewer.h"

class QListView;

namespace zk::viewer {

// The interchange or set list: a heading, one line per batch, and the
// buttons "Exit", "Select ...", "View Data" (and "Listing" in the
// interchange list: the field listing of the whole file).
class BatchListDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Kind { kInterchanges, kSets };
    BatchListDialog(Kind kind, const std::vector<std::string>& lines, const SegmentTable& table,
                    const std::string& file, QWidget* parent = nullptr);
    // The 1-based line chosen with the select button; none after "Exit".
    std::optional<std::size_t> chosen() const { return chosen_; }
    QListView* list() const { return list_; }

  private:
    QListView* list_;
    std::optional<std::size_t> chosen_;
};

// The viewer's screens in windows, parented by `parent`.
class QtViewerScreens : public ViewerScreens {
  public:
    explicit QtViewerScreens(QWidget* parent) : parent_(parent) {}
    std::optional<std::size_t> choose_interchange(const SegmentTable& file,
                                                  const std::vector<std::string>& lines,
                                                  const ViewContext& context) override;
    std::optional<std::size_t> choose_set(const SegmentTable& interchange,
                                          const std::vector<std::string>& lines,
                                          const ViewContext& context) override;
    void show_view(const ViewContext& context) override;

  private:
    std::optional<std::size_t> choose(BatchListDialog::Kind kind, const SegmentTable& table,
                                      const std::vector<std::string>& lines,
                                      const ViewContext& context);
    QWidget* parent_;
};

// Opens the viewer; returns the path of the file it opened, or empty.
std::string CTLD39400(QWidget* parent, const ViewerCall& call);

}  // namespace zk::viewer
