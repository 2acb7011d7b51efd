// The sample windows: "X12 Database Parser Examples" (CTLD51100), "X12
// Database Parser Project Samples" (CTLD51400) and the "View File Using"
// choice of their "Browse Files" buttons.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "dictionary/samples.h"
#include "parser/front_ends.h"

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace zk {

// What both windows share: the two trees, the folder field and the buttons
// that browse files and open the logs.
class SampleWindow : public QDialog {
    Q_OBJECT
  public:
    QTreeWidget* available() const { return available_; }
    QTreeWidget* local() const { return local_; }
    QLineEdit* folder_field() const { return folder_; }
    // The folder the field names.
    std::string folder() const;

    // The buttons' and trees' actions.
    virtual void download_list() = 0;
    virtual void install(QTreeWidgetItem* item) = 0;
    virtual void run(QTreeWidgetItem* item) = 0;
    virtual void rebuild_local() = 0;
    virtual void browse() = 0;

  protected:
    // `context` carries the values the main window hands to the front-ends.
    SampleWindow(const char* title, const char* download_caption, const char* available_root,
                 const char* local_root, const char* folder_label, bool build_log,
                 FrontEndCall context, QWidget* owner);
    // Shows the outcome of a run that took place.
    void report(const std::optional<FrontEndResult>& result);

    FrontEndCall context_;
    std::string location_;
    QTreeWidget* available_ = nullptr;
    QTreeWidget* local_ = nullptr;
    QLineEdit* folder_ = nullptr;
};

class ExamplesWindow : public SampleWindow {
    Q_OBJECT
  public:
    ExamplesWindow(FrontEndCall context, QWidget* owner = nullptr);
    void download_list() override;
    void install(QTreeWidgetItem* item) override;
    void run(QTreeWidgetItem* item) override;
    void rebuild_local() override;
    void browse() override;
};

class ProjectsWindow : public SampleWindow {
    Q_OBJECT
  public:
    ProjectsWindow(FrontEndCall context, QWidget* owner = nullptr);
    void download_list() override;
    void install(QTreeWidgetItem* item) override;
    void run(QTreeWidgetItem* item) override;
    void rebuild_local() override;
    void browse() override;

  private:
    std::vector<ProjectListing> projects_;
};

// "View File Using": the viewers a chosen file can be opened in.
class ViewFileDialog : public QDialog {
    Q_OBJECT
  public:
    ViewFileDialog(std::string file, std::string product_id, QWidget* owner = nullptr);

  private:
    std::string file_;
};

// The examples and projects windows, modal.
void CTLD51100(const FrontEndCall& context, QWidget* owner = nullptr);
void CTLD51400(const FrontEndCall& context, QWidget* owner = nullptr);
// "Browse Files" of each: a file of the folder in the viewer of the user's choice.
void CTLD51101(const std::string& folder, const std::string& product_id, QWidget* owner);
void CTLD51401(const std::string& folder, const std::string& product_id, QWidget* owner);

}  // namespace zk
