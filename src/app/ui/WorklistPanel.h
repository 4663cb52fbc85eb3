#pragma once

#include <QFrame>

#include "appraisal/Worklist.h"
#include "db/Database.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelta::app {

class BackgroundPanel;

// "我的待办" on the main window's background: what waits for the logged-in user in the current
// project, in three groups with their counts, and the project's end date with the days left.
// A double-click opens the window of the line on its table or object. The list is read again
// whenever the background shows, that is once the windows that change it are closed.
class WorklistPanel : public QFrame {
    Q_OBJECT

  public:
    WorklistPanel(db::Database& db, qint64 userId, QWidget* parent = nullptr);

    // Puts a worklist under the picture buttons of `background`.
    static WorklistPanel* attachTo(BackgroundPanel* background, db::Database& db, qint64 userId);

    QTreeWidget* tree() const { return tree_; }
    QLabel* deadlineLabel() const { return deadline_; }
    QLabel* messageLabel() const { return message_; }
    const appraisal::Worklist& worklist() const { return list_; }

    void refresh();
    // Opens the self evaluation, main evaluation or final correction window on the line's
    // table or object; false when the user may not open it or it is gone.
    bool openItem(const appraisal::WorkItem& item) { return openWorkItem(item); }
    static bool openWorkItem(const appraisal::WorkItem& item);
    // Opens (or brings back) the worklist as a child window of its own.
    void openWindow();
    QPushButton* windowButton() const { return window_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void itemDoubleClicked(QTreeWidgetItem* item);

    db::Database& db_;
    const qint64 userId_;
    appraisal::Worklist list_;
    QLabel* deadline_;
    QLabel* message_;
    QTreeWidget* tree_;
    QPushButton* window_;
};

}  // namespace zelta::app
