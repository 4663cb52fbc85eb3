/*
 * Runs the whole program start through app::RunProgram against a temporary lock directory and
 * checks the three ways a run can end: refused because a guard in this process already holds the
 * lock, cancelled at the modal login, or logged in and closed from the main window after a
 * confirmed exit. RunProgram blocks until the run ends, so the login dialog and the exit question
 * are answered by handlers queued before it is called. The prompter fixture records every message
 * shown, and each test checks what was asked.
 */
#include <QLineEdit>
#include <QPushButton>

#include "UiTestSupport.h"
#include "app/SingleInstanceGuard.h"
#include "app/ui/Startup.h"
#include "app/ui/TfrmYhdl.h"
#include "org/StaffAccounts.h"

using namespace zelta;

using Startup = test::UiTest;

namespace {

// True if any top-level widget is currently shown. Top-level widgets that exist but are hidden do
// not count.
bool anyWindowVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
    return false;
}

}  // namespace

TEST_F(Startup, SecondInstanceIsRefusedAndOpensNoWindow) {
    QTemporaryDir lockDir;
    // Holds the lock in this process, so RunProgram, given the same directory, finds a copy
    // already running.
    app::SingleInstanceGuard running(lockDir.path());
    ASSERT_TRUE(running.tryAcquire());
    // The lock directory is RunProgram's only argument here. A non-zero result marks the refused
    // start.
    const int rc = app::RunProgram(*qApp, {lockDir.path()});
    EXPECT_NE(rc, 0);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral("该系统已运行！"));
    EXPECT_EQ(prompter.shown()[0].icon, widgets::Prompter::Icon::Information);
    EXPECT_FALSE(anyWindowVisible());
    EXPECT_TRUE(running.isHeld());  // the first copy is not disturbed
}

TEST_F(Startup, CancelledLoginEndsTheRunWithoutAConnection) {
    QTemporaryDir lockDir;
    // Registered before RunProgram because the login dialog is modal and RunProgram does not
    // return until the dialog is dismissed.
    test::onModal<app::TfrmYhdl>([](app::TfrmYhdl* login) { login->cancelButton()->click(); });
    EXPECT_EQ(app::RunProgram(*qApp, {lockDir.path()}), 0);
    EXPECT_FALSE(app::Session::hasDatabase());
    EXPECT_EQ(app::TfrmMain::instance(), nullptr);
    // No display name was set: the platform would append it to every window's caption.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // The lock went with the run.
    app::SingleInstanceGuard next(lockDir.path());
    // Acquiring succeeds only if the finished run released its lock.
    EXPECT_TRUE(next.tryAcquire());
}

TEST_F(Startup, LoginLeadsToTheMainWindowUntilExitIsConfirmed) {
    // Gives the fixture's admin a known password so that the scripted login succeeds.
    org::setPassword(db(), fixture().adminId(), QStringLiteral("Secret9"));
    QTemporaryDir lockDir;
    test::onModal<app::TfrmYhdl>([](app::TfrmYhdl* login) {
        login->nameEdit()->setText(QStringLiteral("admin"));
        login->passwordEdit()->setText(QStringLiteral("Secret9"));
        login->loginButton()->click();
    });
    QString caption;
    bool maximized = false;
    // Once the main window runs: look at it, then close it, confirming the question.
    auto* closer = new QTimer(qApp);
    // Polls every 20 ms because the main window appears only after login, inside RunProgram's own
    // event loop. The handler returns at once until the window exists and is visible. It then
    // stops and deletes its timer, so the checks and the close run only once.
    QObject::connect(closer, &QTimer::timeout, qApp, [&, closer] {
        app::TfrmMain* m = app::TfrmMain::instance();
        if (!m || !m->isVisible()) return;
        closer->stop();
        closer->deleteLater();
        caption = m->windowTitle();
        maximized = m->isMaximized();
        // Yes is queued before close() so that the exit question is answered and the window really
        // closes, which lets RunProgram return.
        prompter.answerYes();
        m->close();
    });
    closer->start(20);
    EXPECT_EQ(app::RunProgram(*qApp, {lockDir.path()}), 0);
    EXPECT_EQ(caption, QStringLiteral("测试公司--绩效管理专业版"));
    EXPECT_TRUE(maximized);
    EXPECT_TRUE(prompter.saw(QStringLiteral("是否要退出系统？")));
    EXPECT_EQ(app::TfrmMain::instance(), nullptr);
    EXPECT_FALSE(app::Session::hasDatabase());
}
