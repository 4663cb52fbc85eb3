#pragma once

#include <QList>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <map>

#include "app/ActionIndex.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace zelta::db {
class Database;
}

namespace zelta::app {

class BackgroundPanel;

// How an action's window is shown: a modal dialog that is created, run and destroyed, or a
// child window inside the main window, one per kind, opened maximized.
enum class WindowKind { Modal, Child };

// The frame of a run: menus, tool bar, the background panel with its picture buttons, the
// child-window area and the status bar. It fixes the current user for the rest of the run and
// enables each of the 26 actions only when a window is registered for it and the user's
// rights grant it.
class TfrmMain : public QMainWindow {
    Q_OBJECT

  public:
    // A window for an action. Modal: return a QDialog created on `parent` (the main window);
    // it is run with exec() and deleted. Child: return the content widget (no parent needed);
    // the main window wraps it in a child window and keeps one per action.
    using WindowFactory = std::function<QWidget*(QWidget* parent)>;
    // An action that does more than open one window (e.g. an input box, or a window plus a
    // chooser over it).
    using Command = std::function<void(TfrmMain& main)>;

    // Each subsystem registers its actions once at start-up, before the main window exists
    // (see registerSubsystemWindows()). Registering an action again replaces it.
    static void registerAction(int action, WindowKind kind, WindowFactory factory);
    static void registerCommand(int action, Command command);
    static bool isRegistered(int action);
    static void clearRegistrations();  // for tests

    // The main window of the run, or nullptr before it exists.
    static TfrmMain* instance();

    // Creation: current user, status bar, caption, action rights (from the database).
    TfrmMain(db::Database& db, qint64 loginUserId, QWidget* parent = nullptr);
    ~TfrmMain() override;

    db::Database& database() const { return db_; }

    QAction* action(int index) const;
    // Runs an action as its menu entry does; does nothing while the action is disabled.
    void runAction(int index);

    // A singleton child window identified by `key`: brought back maximized when it exists,
    // otherwise created from `factory` and shown maximized. Closing it destroys it.
    QMdiSubWindow* openChildWindow(const QString& key, const std::function<QWidget*()>& factory);
    // The same, keyed by the window's class: `T` is created with `args` unless a child window
    // of class T is open already.
    template <class T, class... Args>
    T* openChildWindow(Args&&... args);
    QList<QMdiSubWindow*> childWindows() const;
    QMdiArea* mdiArea() const { return mdi_; }

    // Runs `dialog` modally over the main window and deletes it; returns its result.
    int runModal(QWidget* dialog);

    // Window arrangement of the menu "窗口控制".
    void tileWindows();
    void cascadeWindows();
    void minimizeWindows();
    // Moves and sizes every shown child window to lie wholly inside the child-window area.
    void fitChildWindows();
    QList<QMdiSubWindow*> shownChildWindows() const;  // open and not minimized

    // Closes the window without the exit question (the program starts again at the login).
    // False when a child window with unsaved edits stays open.
    bool closeWithoutAsking();

    void openPasswordWindow();
    void openInputMethodWindow();
    void openHelp();
    void openAbout();
    // The administrator's windows, for whoever holds the permission-management right.
    void openBackupWindow();
    void openAuditLogWindow();

    // For tests and for windows that want to know.
    bool isBackgroundVisible() const;
    QString statusText(int panel) const;
    QToolButton* pictureButton(const QString& caption) const;
    BackgroundPanel* backgroundPanel() const { return panel_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar(qint64 userId);
    void createBackground();
    void applyRights(qint64 userId);
    void showChild(QMdiSubWindow* sub);
    QMdiSubWindow* adoptChild(const QString& key, QWidget* content);
    void updateBackground();
    void updateClock();
    void popupAnalysisMenu();
    QMenu* analysisMenu(const QString& title, std::initializer_list<int> actions, QWidget* parent);

    db::Database& db_;
    std::array<QAction*, action::Count> actions_{};
    QAction* passwordAct_ = nullptr;
    QAction* imeAct_ = nullptr;
    QAction* helpAct_ = nullptr;
    QAction* aboutAct_ = nullptr;
    QAction* exitAct_ = nullptr;
    QAction* tileAct_ = nullptr;
    QAction* cascadeAct_ = nullptr;
    QAction* minimizeAct_ = nullptr;
    QAction* backupAct_ = nullptr;
    QAction* auditAct_ = nullptr;
    bool closingWithoutAsking_ = false;
    QStackedWidget* stack_ = nullptr;
    QMdiArea* mdi_ = nullptr;
    BackgroundPanel* panel_ = nullptr;
    std::array<QLabel*, 5> status_{};
    QTimer* clock_ = nullptr;
    std::map<QString, QPointer<QMdiSubWindow>> children_;
    QPointer<QWidget> help_;
};

template <class T, class... Args>
T* TfrmMain::openChildWindow(Args&&... args) {
    for (QMdiSubWindow* sub : childWindows()) {
        if (T* existing = dynamic_cast<T*>(sub->widget())) {
            showChild(sub);
            return existing;
        }
    }
    T* content = new T(std::forward<Args>(args)...);
    adoptChild(QString(), content);
    return content;
}

}  // namespace zelta::app
