#pragma once

#include <QWidget>
#include <vector>

#include "appraisal/Worklist.h"
#include "db/Database.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zelta::app {

// "我的待办" as a child window of its own, for a user with many lines: every table and object
// waiting for him in the current project in one list, narrowed by kind and by a text found in
// the table's or the appraisee's name (Ctrl+F), with the count. Enter or a double-click opens
// the line's window; the list is read again when the window comes back to the front.
class TfrmWorklist : public QWidget {
    Q_OBJECT

  public:
    enum Column { KindColumn, NameColumn, AppraiseeColumn, ColumnCount };

    TfrmWorklist(db::Database& db, qint64 userId, QWidget* parent = nullptr);

    QComboBox* kindFilter() const { return kind_; }
    QLineEdit* findEdit() const { return find_; }
    QTreeWidget* list() const { return list_; }
    QLabel* countLabel() const { return count_; }
    QLabel* deadlineLabel() const { return deadline_; }
    QPushButton* openButton() const { return open_; }
    const std::vector<appraisal::WorkItem>& shownItems() const { return shown_; }

    void refresh();  // reads the worklist again, keeping the filters

  private:
    void applyFilter();
    void openCurrent();

    db::Database& db_;
    const qint64 userId_;
    appraisal::Worklist worklist_;
    std::vector<appraisal::WorkItem> shown_;
    QLabel* deadline_;
    QComboBox* kind_;
    QLineEdit* find_;
    QTreeWidget* list_;
    QLabel* count_;
    QPushButton* open_;
};

}  // namespace zelta::app
