/*
 * Drives the main window offscreen against a test database. Each test opens a TfrmMain for one
 * login and checks its caption, status bar and session, and how rights enable menu entries, tool
 * buttons and background picture buttons. The fixture registers Probe as the window for four
 * actions, so windows can be counted through Probe::made without real forms. Tests that need other
 * windows register their own factories before calling open. Later tests check that child windows
 * are reused, deleted on close, tiled and cascaded, and that closing asks the fixture's prompter
 * first.
 */
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include "../app/AppTestData.h"
#include "UiTestSupport.h"
#include "app/ui/BackgroundPanel.h"
#include "db/SqlValue.h"

using namespace zelta;
using app::TfrmMain;
using app::WindowKind;
namespace action = app::action;

namespace {

// A child window that counts how often it was made, and may refuse to close (unsaved edits).
class Probe : public QWidget {
  public:
    // Reset to zero in SetUp so each test counts from nothing; only the constructor raises it, so
    // a reused window leaves it unchanged.
    static int made;
    // Set by a test to imitate a child with unsaved edits; the exit test uses it to keep the main
    // window open.
    bool refuseClose = false;
    Probe() { ++made; }

  protected:
    // Ignoring the event is what makes close() on this widget return false; accepting lets it
    // close as usual.
    void closeEvent(QCloseEvent* e) override {
        if (refuseClose)
            e->ignore();
        else
            e->accept();
    }
};
int Probe::made = 0;

class MainWindow : public test::UiTest {
  protected:
    // Registration is static, so it is redone for every test before any main window is opened; the
    // factories ignore the parent they are given.
    void SetUp() override {
        UiTest::SetUp();
        Probe::made = 0;
        for (int a : {action::OgnInfo, action::EmpInfo, action::Self, action::Admin})
            TfrmMain::registerAction(a, WindowKind::Child, [](QWidget*) { return new Probe; });
    }
    void TearDown() override {
        // The main window is destroyed before the base class tears down its own state, so it never
        // outlives what UiTest set up.
        main_.reset();
        UiTest::TearDown();
    }

    // Assigning to main_ destroys any window an earlier call opened, so a test may call this twice
    // to reopen with changed rights. Pending events run before the reference is returned, so
    // layout and queued setup are done when the test inspects it.
    TfrmMain& open(qint64 user) {
        main_ = std::make_unique<TfrmMain>(db(), user);
        main_->show();
        QApplication::processEvents();
        return *main_;
    }

    // Yields null when there is no toolbar named MainToolBar or the action has no button on it, so
    // callers assert before dereferencing.
    QToolButton* toolButton(TfrmMain& m, QAction* a) {
        auto* bar = m.findChild<QToolBar*>(QStringLiteral("MainToolBar"));
        return bar ? qobject_cast<QToolButton*>(bar->widgetForAction(a)) : nullptr;
    }

    // Owns the window from open(); TearDown resets it.
    std::unique_ptr<TfrmMain> main_;
};

}  // namespace

TEST_F(MainWindow, CreationFixesTheUserStatusBarAndCaption) {
    const qint64 e =
        test::addEmployeeWithLogin(db(), QStringLiteral("E0002"), QStringLiteral("张三"),
                                   QStringLiteral("财务部"), QStringLiteral("会计"));
    // Data scope 2 set here must come back from Session::currentDataScope once the window exists.
    org::setDataScope(db(), e, 2);
    TfrmMain& m = open(e);
    EXPECT_EQ(m.windowTitle(), QStringLiteral("测试公司--绩效管理专业版"));
    EXPECT_EQ(m.statusText(0), QStringLiteral("测试公司"));
    EXPECT_EQ(m.statusText(1), QStringLiteral("财务部"));
    EXPECT_EQ(m.statusText(2), QStringLiteral("会计"));
    EXPECT_EQ(m.statusText(3), QStringLiteral("张三"));
    // Field 4 holds a clock time, so only its yyyy-MM-dd HH:mm:ss format is checked, not its
    // value.
    EXPECT_TRUE(
        QDateTime::fromString(m.statusText(4), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
        << m.statusText(4).toStdString();
    EXPECT_EQ(app::Session::currentUserId(), e);
    EXPECT_EQ(app::Session::currentUserName(), QStringLiteral("张三"));
    EXPECT_EQ(app::Session::currentDataScope(), 2);
    // The 26 actions in their numbered order.
    EXPECT_EQ(m.action(action::OpRight)->text(), QStringLiteral("权限管理"));
    EXPECT_EQ(m.action(action::EmpInfo)->text(), QStringLiteral("人员信息"));
    EXPECT_EQ(m.action(action::Modify)->text(), QStringLiteral("最终修正"));
    EXPECT_EQ(m.action(action::Q_EmpSearch)->text(), QStringLiteral("员工考核明细"));
    // Count marks the end of the action range (the next test loops a < Count), so asking for it
    // yields null.
    EXPECT_EQ(m.action(action::Count), nullptr);
    // With no child window open, the background shows.
    EXPECT_TRUE(m.isBackgroundVisible());
}

// A revoked right must block the action on all three paths: menu entry, toolbar button and picture
// button.
TEST_F(MainWindow, RightsDisableMenuEntryToolButtonAndPictureButton) {
    const qint64 e =
        test::addEmployeeWithLogin(db(), QStringLiteral("E0002"), QStringLiteral("张三"));
    // A new login may evaluate (11, 12, 13) only; take self evaluation away as well.
    db().exec(QStringLiteral("update UserRight set UR_IsRight=? where E_ID=? and F_Actions=?"),
              {db::yesNo(false), e, action::Self});
    TfrmMain& m = open(e);

    QAction* staff =
        test::menuEntry(m.menuBar(), QStringLiteral("基本信息"), QStringLiteral("人员信息"));
    ASSERT_NE(staff, nullptr);
    EXPECT_FALSE(staff->isEnabled());
    QToolButton* staffButton = m.pictureButton(QStringLiteral(" 基本信息"));
    ASSERT_NE(staffButton, nullptr);
    EXPECT_FALSE(staffButton->isEnabled());
    // Neither a click on the disabled button nor a direct runAction may open anything: Probe::made
    // stays 0 and no child window appears.
    staffButton->click();
    m.runAction(action::EmpInfo);
    EXPECT_EQ(Probe::made, 0);
    EXPECT_TRUE(m.childWindows().isEmpty());

    QAction* self =
        test::menuEntry(m.menuBar(), QStringLiteral("考核管理"), QStringLiteral("自评 / 反馈"));
    ASSERT_NE(self, nullptr);
    EXPECT_FALSE(self->isEnabled());
    ASSERT_NE(toolButton(m, m.action(action::Self)), nullptr);
    EXPECT_FALSE(toolButton(m, m.action(action::Self))->isEnabled());
    // The picture button's label is written without the spaces the menu entry has.
    EXPECT_FALSE(m.pictureButton(QStringLiteral("自评/反馈"))->isEnabled());

    // Main evaluation stays granted: menu, tool button and picture button all run it.
    EXPECT_TRUE(
        test::menuEntry(m.menuBar(), QStringLiteral("考核管理"), QStringLiteral("主评 / 辅导"))
            ->isEnabled());
    EXPECT_TRUE(toolButton(m, m.action(action::Admin))->isEnabled());
    QToolButton* adminButton = m.pictureButton(QStringLiteral("主评/辅导"));
    EXPECT_TRUE(adminButton->isEnabled());
    // Admin is one of the fixture's Probe actions, so this click makes exactly one Probe.
    adminButton->click();
    EXPECT_EQ(Probe::made, 1);

    // Grey entries say why; the picture says what the rights hold.
    EXPECT_EQ(staff->toolTip(), QStringLiteral("您没有“人员信息”的使用权限"));
    EXPECT_EQ(staffButton->toolTip(), staff->toolTip());
    // Modify has no window registered in this fixture, so its tooltip says it is not open yet
    // rather than naming a missing right.
    EXPECT_EQ(m.action(action::Modify)->toolTip(), QStringLiteral("“最终修正”尚未开放"));
    // With Self revoked, 主评 / 辅导 is the only entry the note names.
    EXPECT_EQ(m.backgroundPanel()->rightsNote(), QStringLiteral("您的权限可使用：主评 / 辅导"));
}

TEST_F(MainWindow, WithoutAnyRightThePictureSaysWhomToAsk) {
    const qint64 e =
        test::addEmployeeWithLogin(db(), QStringLiteral("E0002"), QStringLiteral("张三"));
    // Every right of this login is revoked, with no action filter on the update.
    db().exec(QStringLiteral("update UserRight set UR_IsRight=? where E_ID=?"),
              {db::yesNo(false), e});
    TfrmMain& m = open(e);
    // Streaming a names the failing action.
    for (int a = 0; a < action::Count; ++a) EXPECT_FALSE(m.action(a)->isEnabled()) << a;
    EXPECT_TRUE(m.backgroundPanel()->rightsNote().contains(QStringLiteral("权限管理")));
    // The note label must also be visible inside the panel, not merely hold the text.
    EXPECT_TRUE(m.backgroundPanel()
                    ->findChild<QLabel*>(QStringLiteral("rightsNote"))
                    ->isVisibleTo(m.backgroundPanel()));
}

TEST_F(MainWindow, ActionsWithoutAWindowStayDisabledEvenWhenGranted) {
    // The admin holds every right, yet only actions with a registered window are enabled: EmpInfo
    // has the fixture's Probe, the four listed here have none.
    TfrmMain& m = open(fixture().adminId());  // every right
    EXPECT_TRUE(m.action(action::EmpInfo)->isEnabled());
    for (int a : {action::OpRight, action::DDMag, action::ExamPayMag, action::Q_OgnCase})
        EXPECT_FALSE(m.action(a)->isEnabled()) << a;
    EXPECT_FALSE(m.pictureButton(QStringLiteral("启动考核"))->isEnabled());
    // OgnInfo has a Probe, so its picture button is usable while 启动考核 is not.
    EXPECT_TRUE(m.pictureButton(QStringLiteral("组织机构/岗位"))->isEnabled());
    // No analysis window yet: the button that offers them has nothing to offer.
    EXPECT_FALSE(m.pictureButton(QStringLiteral("考核统计分析"))->isEnabled());
}

// Q_EmpSearch gets a window first, so the analysis button then depends only on the login's right
// to it.
TEST_F(MainWindow, AnalysisButtonIsOfUseWhileAnyAnalysisIsGranted) {
    TfrmMain::registerAction(action::Q_EmpSearch, WindowKind::Child,
                             [](QWidget*) { return new Probe; });
    const qint64 e =
        test::addEmployeeWithLogin(db(), QStringLiteral("E0002"), QStringLiteral("张三"));
    {
        TfrmMain& m = open(e);
        EXPECT_FALSE(m.pictureButton(QStringLiteral("考核统计分析"))->isEnabled());
    }
    // The right is granted between the two opens, so the second window reads the changed table.
    db().exec(QStringLiteral("update UserRight set UR_IsRight=? where E_ID=? and F_Actions=?"),
              {db::yesNo(true), e, action::Q_EmpSearch});
    // This open() destroys the window from the block above and builds a new one.
    TfrmMain& m = open(e);
    EXPECT_TRUE(m.pictureButton(QStringLiteral("考核统计分析"))->isEnabled());
    EXPECT_TRUE(
        test::menuEntry(m.menuBar(), QStringLiteral("考核统计分析"), QStringLiteral("员工考核明细"))
            ->isEnabled());
}

TEST_F(MainWindow, ChildWindowIsASingletonAndHidesTheBackground) {
    TfrmMain& m = open(fixture().adminId());
    m.runAction(action::EmpInfo);
    m.runAction(action::EmpInfo);
    // Two runs and a picture click for the same action all reach one sub-window: one frame and one
    // Probe.
    m.pictureButton(QStringLiteral(" 基本信息"))->click();
    ASSERT_EQ(m.childWindows().size(), 1);
    EXPECT_EQ(Probe::made, 1);
    QMdiSubWindow* sub = m.childWindows().first();
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_FALSE(m.isBackgroundVisible());

    // Another kind opens beside it; bringing the first back maximizes it again.
    m.runAction(action::OgnInfo);
    EXPECT_EQ(m.childWindows().size(), 2);
    // Restoring the window to normal first shows that a later run maximizes and activates the
    // existing window instead of making a second one.
    sub->showNormal();
    m.runAction(action::EmpInfo);
    EXPECT_EQ(m.childWindows().size(), 2);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(m.mdiArea()->activeSubWindow(), sub);

    // Closing destroys it; the next run makes a new one. With none left the background returns.
    QPointer<QMdiSubWindow> gone(sub);
    sub->close();
    QApplication::processEvents();
    // Deletion is deferred, so posted DeferredDelete events are flushed before the pointer is
    // checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(gone.isNull());
    for (QMdiSubWindow* s : m.childWindows()) s->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    // Both windows are gone only after the deferred deletes run, and only then does the background
    // come back.
    EXPECT_TRUE(m.childWindows().isEmpty());
    EXPECT_TRUE(m.isBackgroundVisible());
    m.runAction(action::EmpInfo);
    // One Probe for the first EmpInfo, one for OgnInfo and one for this new EmpInfo window: 3.
    EXPECT_EQ(Probe::made, 3);
}

TEST_F(MainWindow, ChildThatClosesItselfTakesItsFrameAlong) {
    TfrmMain& m = open(fixture().adminId());
    Probe* p = m.openChildWindow<Probe>();
    // A second call with the same type returns the widget already open instead of making another.
    EXPECT_EQ(m.openChildWindow<Probe>(), p);
    ASSERT_EQ(m.childWindows().size(), 1);
    p->close();  // e.g. its own "退 出" button
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    // Deferred deletes are flushed again after an event pass, so deletions posted while the first
    // round ran are also done before the frame list is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m.mdiArea()->subWindowList().isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(m.isBackgroundVisible());
}

TEST_F(MainWindow, ModalActionRunsADialogAndDestroysIt) {
    QPointer<QDialog> made;
    // The factory keeps its dialog in a QPointer, so the test can see afterwards whether it was
    // destroyed.
    TfrmMain::registerAction(action::OpRight, WindowKind::Modal, [&made](QWidget* parent) {
        made = new QDialog(parent);
        made->setWindowTitle(QStringLiteral("员工权限设置"));
        return made.data();
    });
    TfrmMain& m = open(fixture().adminId());
    ASSERT_TRUE(m.action(action::OpRight)->isEnabled());
    bool seen = false;
    // The handler checks the title of the next modal QDialog and accepts it, so runAction's modal
    // wait ends.
    test::onModal<QDialog>([&seen](QDialog* d) {
        seen = d->windowTitle() == QStringLiteral("员工权限设置");
        d->accept();
    });
    m.runAction(action::OpRight);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(made.isNull());
    // A modal dialog never counts among the child windows.
    EXPECT_TRUE(m.childWindows().isEmpty());
}

TEST_F(MainWindow, ExitAsksAndNoKeepsTheWindow) {
    TfrmMain& m = open(fixture().adminId());
    // Each scripted answer is set just before the close() that should use it; unanswered() at the
    // end shows none was left over.
    prompter.answerNo();
    // Answering no makes close() return false and leaves the window shown.
    EXPECT_FALSE(m.close());
    EXPECT_TRUE(m.isVisible());
    ASSERT_FALSE(prompter.shown().empty());
    EXPECT_EQ(prompter.shown().back().caption, QStringLiteral("系统确认提示"));
    EXPECT_EQ(prompter.shown().back().text, QStringLiteral("是否要退出系统？"));

    // A child window that will not close (unsaved edits it keeps) keeps the program open too.
    Probe* p = m.openChildWindow<Probe>();
    p->refuseClose = true;
    prompter.answerYes();
    // Even after a yes, the child that refuses to close keeps the main window open.
    EXPECT_FALSE(m.close());
    EXPECT_TRUE(m.isVisible());

    p->refuseClose = false;
    prompter.answerYes();
    EXPECT_TRUE(m.close());
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(prompter.unanswered(), 0);
}

// Tiled or cascaded, every child window lies wholly inside the area and keeps the room its
// content needs: a grid that gives each window its least size when there is one, else windows
// overlapping rather than cut off or reaching past the area.
TEST_F(MainWindow, TiledAndCascadedWindowsFitTheArea) {
    // Reports a fixed least size and a size hint 400x300 above it, so placement can be checked
    // against minimumSizeHint.
    struct Sized : QWidget {
        QSize least;
        explicit Sized(QSize s) : least(s) {}
        QSize minimumSizeHint() const override { return least; }
        QSize sizeHint() const override { return least + QSize(400, 300); }
    };
    const QSize leasts[] = {{400, 200}, {460, 240}, {350, 150}};
    int next = 0;
    // next is captured by reference and advanced per window, so OgnInfo, EmpInfo and Self, opened
    // in that order, get 400x200, 460x240 and 350x150.
    for (int a : {action::OgnInfo, action::EmpInfo, action::Self})
        TfrmMain::registerAction(a, WindowKind::Child,
                                 [&](QWidget*) { return new Sized(leasts[next++]); });
    TfrmMain& m = open(fixture().adminId());
    // The size is set and events are run before tiling, so the viewport already has its final
    // size.
    m.resize(1200, 780);
    QApplication::processEvents();
    m.runAction(action::OgnInfo);
    m.tileWindows();  // one window: it takes the area
    const QRect area = m.mdiArea()->viewport()->rect();
    ASSERT_EQ(m.childWindows().size(), 1);
    // A single tiled window takes the whole viewport rect exactly.
    EXPECT_EQ(m.childWindows().front()->geometry(), area);
    m.runAction(action::EmpInfo);
    m.runAction(action::Self);
    ASSERT_EQ(m.childWindows().size(), 3);

    // Reads the viewport again on each call, since a resize later changes it.
    const auto expectFit = [&](const char* how) {
        const QRect area = m.mdiArea()->viewport()->rect();
        for (QMdiSubWindow* s : m.childWindows()) {
            SCOPED_TRACE(how);
            EXPECT_TRUE(area.contains(s->geometry()))
                << s->geometry().x() << "," << s->geometry().y() << " " << s->width() << "x"
                << s->height();
            // Each window is at least its content's least size; for the second, width at least 460
            // and height at least 240.
            EXPECT_GE(s->width(), s->widget()->minimumSizeHint().width());
            EXPECT_GE(s->height(), s->widget()->minimumSizeHint().height());
        }
    };
    m.tileWindows();
    expectFit("tiled");
    // Room enough for two columns: the three windows do not overlap.
    const auto subs = m.childWindows();
    // Each pair is compared once, since j starts after i.
    for (int i = 0; i < subs.size(); ++i)
        for (int j = i + 1; j < subs.size(); ++j)
            EXPECT_FALSE(subs[i]->geometry().intersects(subs[j]->geometry())) << i << " " << j;
    m.cascadeWindows();
    expectFit("cascaded");
    // Too little room for any grid: overlapping, but each still wholly inside.
    m.resize(700, 560);
    QApplication::processEvents();
    m.tileWindows();
    expectFit("tiled small");
}

TEST_F(MainWindow, MinimizeEveryChildWindow) {
    TfrmMain& m = open(fixture().adminId());
    // With no child window this returns without effect.
    m.minimizeWindows();  // none open: nothing happens
    m.runAction(action::EmpInfo);
    m.runAction(action::OgnInfo);
    m.minimizeWindows();
    for (QMdiSubWindow* s : m.childWindows()) EXPECT_TRUE(s->isMinimized());
    // Minimized windows are still open, so the background stays hidden.
    EXPECT_FALSE(m.isBackgroundVisible());  // minimized windows are still open
}
