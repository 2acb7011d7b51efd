// The field listing window "X12 Field Listing": the listing of a segment
// table (a whole file, an interchange or one set) in a table that grows as it
// is scrolled, with "Print" (the list printer) and "Export" (CSV).
#pragma once

#include <string>

#include <QAbstractTableModel>
#include <QDialog>

#include "viewer/field_listing.h"

class QTableView;

namespace zk::viewer {

// The listing's fields, walked as the view scrolls towards its end.
class FieldListingModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // Requires: `table` outlives the model.
    explicit FieldListingModel(const SegmentTable& table, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  private:
    FieldListing listing_;
    int shown_ = 0;
};

class FieldListingDialog : public QDialog {
    Q_OBJECT
  public:
    // `table` must outlive the dialog; `file` names the file it was read from.
    FieldListingDialog(const SegmentTable& table, const std::string& file,
                       QWidget* parent = nullptr);
    QTableView* view() const { return view_; }

    void print();
    void export_csv();

  private:
    const SegmentTable& table_;
    std::string file_;
    QTableView* view_;
};

// Opens the field listing of `table` (read from `file`), modal.
void show_field_listing(QWidget* parent, const SegmentTable& table, const std::string& file);

}  // namespace zk::viewer
