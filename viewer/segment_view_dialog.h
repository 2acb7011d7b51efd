// The generic segment view "View X12 " (CTLD39420) with its "Go To" and
// "Search" dialogs, the segment window (CTLD39401) and the element window
// (CTLD39402). The list is a model over the segment table: a line is built
// only when it scrolls into view.
#pragma once

#include <string>

#include <QAbstractListModel>
#include <QDialog>

#include "viewer/segment_table.h"
#include "viewer/viewer.h"

class QLabel;
class QListView;

namespace zk::viewer {

// The lines of a table in one display mode.
class SegmentLinesModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit SegmentLinesModel(const SegmentTable& table, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void set_mode(int mode);
    int mode() const { return mode_; }

  private:
    const SegmentTable& table_;
    int mode_;
};

class SegmentViewDialog : public QDialog {
    Q_OBJECT
  public:
    // `table` must outlive the dialog; `file` names the file for the dump.
    SegmentViewDialog(const SegmentTable& table, const std::string& file, QWidget* parent = nullptr);

    std::size_t current_row() const;
    void set_current_row(std::size_t row);  // also scrolls it to the top
    int mode() const { return model_->mode(); }
    QListView* list() const { return list_; }

    void change_view();
    void go_to();
    void search();
    void select();

  private:
    const SegmentTable& table_;
    std::string file_;
    SegmentLinesModel* model_;
    QLabel* caption_;
    QListView* list_;
    std::string search_text_;
};

// CTLD39420: the generic view, modal.
void CTLD39420(QWidget* parent, const SegmentTable& table, const std::string& file);
// The generic view of a transaction view's set ("View Data"); merged sets
// have no segments of their own to show.
void CTLD39420(QWidget* parent, const ViewContext& context);

// CTLD39401: the elements of row `row`; "Select" opens the element window.
class SegmentWindow : public QDialog {
    Q_OBJECT
  public:
    SegmentWindow(const SegmentTable& table, std::size_t row, QWidget* parent = nullptr);
    QListView* list() const { return list_; }

  private:
    QListView* list_;
};

// CTLD39402: one element's value.
class ElementWindow : public QDialog {
    Q_OBJECT
  public:
    ElementWindow(const std::string& id, int element, const std::string& value,
                  QWidget* parent = nullptr);
};

}  // namespace zk::viewer
