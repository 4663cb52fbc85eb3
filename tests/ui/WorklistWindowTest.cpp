// The worklist on the main window's background: its lines and the windows they open.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "../app/AppTestData.h"
#include "UiTestSupport.h"
#include "app/ui/BackgroundPanel.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmWorklist.h"
#include "app/ui/WorklistPanel.h"
#include "appraisal/FinalCorrection.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/ui/EvaluationWindows.h"
#include "appraisal/ui/ScoreHistoryView.h"
#include "appraisal/ui/TfrmAdmin.h"
#include "appraisal/ui/TfrmModify.h"
#include "evaluation/EvaluationFixture.h"

using namespace zelta;
using namespace zelta::appraisal;
namespace ev = zelta::test::evaluation;

namespace {

// With ZELTA_SHOTS_DIR set, the window as it is now is saved there, for looking at.
void shoot(QWidget* w, const QString& name) {
    // An unset or empty ZELTA_SHOTS_DIR returns at once, so ordinary runs write no files.
    const QString dir = qEnvironmentVariable("ZELTA_SHOTS_DIR");
    if (dir.isEmpty()) return;
    // Pending layout and paint events are handled first so the grab shows the window as laid out.
    QApplication::processEvents();
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Builds one project with one appraisee, 张三, who has a login and one employee object holding two
// tables of one item each; boss is the admin account and scores both tables. Tests then open the
// main window as some user and look at its background worklist.
class WorklistWindow : public test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        registerEvaluationWindows();
        boss = fixture().adminId();  // every right
        project = ev::addProject(db(), QStringLiteral("2026年度考核"));
        person = test::addEmployeeWithLogin(db(), QStringLiteral("E0002"), QStringLiteral("张三"),
                                            QStringLiteral("财务部"), QStringLiteral("会计"));
        eo = ev::addEmployeeObject(db(), project, person, 100, boss);
        t1 = ev::addTable(db(), eo, QStringLiteral("业绩表"), 60, 100, person, boss);
        t2 = ev::addTable(db(), eo, QStringLiteral("能力表"), 40, 100, person, boss);
        // One item per table, in table order: items[0] belongs to t1 and items[1] to t2, which
        // auditBoth relies on when pairing them by index.
        for (qint64 t : {t1, t2})
            items.push_back(ev::addItem(db(), t, QStringLiteral("指标"), 100));
    }
    // The main window is destroyed before the base fixture's teardown runs.
    void TearDown() override {
        main_.reset();
        UiTest::TearDown();
    }
    // A user of 0 stands for boss. Each call replaces any main window opened before. Returns
    // nullptr if the background panel holds no WorklistPanel.
    app::WorklistPanel* open(qint64 user = 0) {
        main_ = std::make_unique<app::TfrmMain>(db(), user ? user : boss);
        main_->resize(1280, 860);
        main_->show();
        // Lets the show be handled so the background panel and its worklist exist before they are
        // looked up.
        QApplication::processEvents();
        return main_->backgroundPanel()->findChild<app::WorklistPanel*>();
    }
    // Scores both tables' items and audits them, as their main evaluator.
    void auditBoth(double score) {
        // Index 0 pairs items[0] with t1 and index 1 pairs items[1] with t2. Each table is saved,
        // then audited. A failed ASSERT returns only from this helper, not from the test.
        for (size_t i = 0; i < 2; ++i) {
            MainChanges m;
            m.scores = {{items[i], score}};
            const qint64 et = i == 0 ? t1 : t2;
            ASSERT_TRUE(SaveMain(db(), et, boss, false, m));
            ASSERT_TRUE(AuditTable(db(), et, boss, false));
        }
    }
    // Returns nullptr when no MDI subwindow is active, for example while only the background
    // shows.
    QWidget* activeWindow() {
        QMdiSubWindow* sub = main_->mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }

    std::unique_ptr<app::TfrmMain> main_;
    qint64 boss = 0, project = 0, person = 0, eo = 0, t1 = 0, t2 = 0;
    std::vector<qint64> items;
};

// Boss is main evaluator of both tables, so one group counts 2, and its second line is 能力表 of 张三.
TEST_F(WorklistWindow, DoubleClickOpensTheWindowOnThatTableOrObject) {
    app::WorklistPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    QTreeWidget* tree = panel->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* group = tree->topLevelItem(0);
    EXPECT_EQ(group->text(0), QStringLiteral("待主评/审核的考核表（2）"));
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(group->child(1)->text(0), QStringLiteral("能力表"));
    EXPECT_EQ(group->child(1)->text(1), QStringLiteral("张三"));
    EXPECT_TRUE(panel->deadlineLabel()->text().contains(QStringLiteral("2026-12-31")));
    shoot(main_.get(), QStringLiteral("worklist_evaluator"));

    // The signal is emitted directly rather than simulating a mouse double-click. It should open
    // TfrmAdmin on t2.
    emit tree->itemDoubleClicked(group->child(1), 0);
    auto* admin = qobject_cast<TfrmAdmin*>(activeWindow());
    ASSERT_NE(admin, nullptr);
    ASSERT_TRUE(admin->openTable());
    EXPECT_EQ(admin->openTable()->etId, t2);
    EXPECT_FALSE(main_->isBackgroundVisible());

    // Both tables audited elsewhere; closing the window shows the list read again.
    auditBoth(90);
    // Closing every subwindow brings the background back. processEvents lets the closes and the
    // worklist reload happen before it is checked.
    for (QMdiSubWindow* s : main_->childWindows()) s->close();
    QApplication::processEvents();
    ASSERT_TRUE(main_->isBackgroundVisible());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    group = tree->topLevelItem(0);
    // With both tables audited, nothing is left to score, and the one employee object now waits
    // for final correction.
    EXPECT_EQ(group->text(0), QStringLiteral("待最终修正的考核对象（1）"));
    emit tree->itemDoubleClicked(group->child(0), 0);
    auto* modify = qobject_cast<TfrmModify*>(activeWindow());
    shoot(main_.get(), QStringLiteral("worklist_opens_correction"));
    ASSERT_NE(modify, nullptr);
    ASSERT_TRUE(modify->openObject());
    EXPECT_EQ(modify->openObject()->eoId, eo);
}

// A manager with many tables: the worklist in a window of its own, narrowed by kind and by a
// typed name, opening the chosen table in the main evaluation window, whose list names the
// appraisee of each table.
TEST_F(WorklistWindow, TheWorklistWindowFiltersByKindAndTypedNameAndOpensTheLine) {
    // Thirty more appraisees whose tables the boss scores, and one table he evaluates himself.
    for (int i = 0; i < 30; ++i) {
        // Employee numbers are zero-padded to three digits: i = 7 gives "E1007". Names run 员工0 to
        // 员工29.
        const qint64 e = test::addEmployeeWithLogin(db(), QStringLiteral("E1%1").arg(i, 3, 10, QLatin1Char('0')),
                                                    QStringLiteral("员工%1").arg(i), QStringLiteral("财务部"),
                                                    QStringLiteral("会计"));
        const qint64 o = ev::addEmployeeObject(db(), project, e, 100, boss);
        ev::addItem(db(), ev::addTable(db(), o, QStringLiteral("业绩表"), 100, 100, e, boss), QStringLiteral("指标"),
                    100);
    }
    // Here boss is the appraisee and person the main evaluator, so boss gets one self-evaluation
    // line. That makes 30 + 2 + 1 = 33 lines, 32 of them main evaluation.
    const qint64 own = ev::addEmployeeObject(db(), project, boss, 100, person);
    ev::addItem(db(), ev::addTable(db(), own, QStringLiteral("自评表"), 100, 100, boss, person),
                QStringLiteral("指标"), 100);

    app::WorklistPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    main_->activateWindow();
    // The Ctrl+F shortcut used below only reaches a window that is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));  // for Ctrl+F
    ASSERT_TRUE(panel->windowButton()->isVisible());
    panel->windowButton()->click();
    auto* w = qobject_cast<app::TfrmWorklist*>(activeWindow());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->list()->topLevelItemCount(), 33);
    EXPECT_EQ(w->countLabel()->text(), QStringLiteral("共 33 项"));
    EXPECT_EQ(w->kindFilter()->itemText(2), QStringLiteral("待主评/审核（32）"));

    struct Case {
        const char* what;
        int kindSteps;     // arrow-key presses down from 全部
        const char* typed;  // typed into the find field after Ctrl+F
        int shown;
        const char* count;
    };
    // "员工2" matches 员工2 and 员工20 to 员工29, so 11 lines. "能力" matches only 张三's 能力表. Index 3 is
    // final correction, and no object has reached it yet.
    const Case cases[] = {
        {"everything", 0, "", 33, "共 33 项"},
        {"self evaluation only", 1, "", 1, "共 1 项（全部 33 项）"},
        {"main evaluation only", 2, "", 32, "共 32 项（全部 33 项）"},
        {"main evaluation of one appraisee", 2, "员工2", 11, "共 11 项（全部 33 项）"},
        {"main evaluation by table name", 2, "能力", 1, "共 1 项（全部 33 项）"},
        {"nobody of that name", 0, "无此人", 0, "共 0 项（全部 33 项）"},
        {"final corrections: none yet", 3, "", 0, "共 0 项（全部 33 项）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->kindFilter()->setFocus();
        while (w->kindFilter()->currentIndex() > 0) QTest::keyClick(w->kindFilter(), Qt::Key_Up);
        for (int i = 0; i < c.kindSteps; ++i) QTest::keyClick(w->kindFilter(), Qt::Key_Down);
        QTest::keyClick(w->kindFilter(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), w->findEdit());
        QTest::keyClick(w->findEdit(), Qt::Key_Delete);  // Ctrl+F selected the old text
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            // Only a press carrying the character's text is sent, one per character, so the filter
            // is applied again after each keystroke.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w->findEdit(), &press);
        }
        EXPECT_EQ(w->list()->topLevelItemCount(), c.shown);
        EXPECT_EQ(w->countLabel()->text(), QString::fromUtf8(c.count));
        // Only this one case is saved as a screenshot.
        if (std::string(c.what) == "main evaluation of one appraisee") shoot(main_.get(), QStringLiteral("worklist_window"));
    }

    // Enter in the find field goes to the first line, Enter there opens it.
    w->kindFilter()->setCurrentIndex(2);
    // Setting the text directly filters too. "员工17" matches just one appraisee, since the names
    // stop at 员工29.
    w->findEdit()->setText(QStringLiteral("员工17"));
    ASSERT_EQ(w->list()->topLevelItemCount(), 1);
    QTest::keyClick(w->findEdit(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w->list());
    QTest::keyClick(w->list(), Qt::Key_Return);
    auto* admin = qobject_cast<TfrmAdmin*>(activeWindow());
    ASSERT_NE(admin, nullptr);
    ASSERT_TRUE(admin->openTable());
    // The opened table must be the one on the single shown line.
    EXPECT_EQ(admin->openTable()->etId, w->shownItems().front().etId);
    // The main evaluator's list says whose table each is.
    auto* tables = admin->findChild<QTreeWidget*>();
    ASSERT_NE(tables, nullptr);
    // Each table in the main evaluator's list is labelled with the appraisee's name in full-width
    // parentheses.
    EXPECT_FALSE(tables->findItems(QStringLiteral("业绩表（员工17）"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    EXPECT_FALSE(tables->findItems(QStringLiteral("能力表（张三）"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
}

TEST_F(WorklistWindow, TheEmployeeSeesHisOwnTablesToEvaluate) {
    app::WorklistPanel* panel = open(person);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->tree()->topLevelItemCount(), 1);
    EXPECT_EQ(panel->tree()->topLevelItem(0)->text(0), QStringLiteral("待自评的考核表（2）"));
    shoot(main_.get(), QStringLiteral("worklist_E0002"));
}

TEST_F(WorklistWindow, SaysWhenThereIsNothingToDoOrNoProject) {
    // Every table now has person as main evaluator, so boss has nothing to do in the current
    // appraisal.
    db().exec(QStringLiteral("update ExamTable set ET_AdminMan=?"), {person});
    app::WorklistPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("您在当前考核中没有待办事项"));
    EXPECT_FALSE(panel->tree()->isVisible());
    // With no flow row flagged as current, there is no appraisal at all. The deadline label then
    // goes empty.
    db().exec(QStringLiteral("update ExamItemFlow set EIF_NowFlag=0"));
    panel->refresh();
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("系统当前无考核"));
    EXPECT_TRUE(panel->deadlineLabel()->text().isEmpty());
}

}  // namespace

namespace {

// t1 is saved twice by boss. The first save scores 90 and sets a table correction of 2 with a
// memo. The second rescores to 85 with the correction cleared.
TEST_F(WorklistWindow, HistoryButtonsShowTheOpenTablesAndObjectsChanges) {
    MainChanges m;
    m.scores = {{items[0], 90}};
    m.modify = 2;
    m.modifyMemo = QStringLiteral("加班");
    ASSERT_TRUE(SaveMain(db(), t1, boss, false, m));
    m.scores = {{items[0], 85}};
    m.modify.reset();
    ASSERT_TRUE(SaveMain(db(), t1, boss, false, m));

    TfrmAdmin admin(db(), boss);
    auto* button = admin.findChild<QPushButton*>(QStringLiteral("scoreHistoryButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("修改记录"));
    button->click();
    // Before any table is open, the button opens no history view and only prompts.
    EXPECT_EQ(admin.findChild<ScoreHistoryView*>(), nullptr);
    EXPECT_TRUE(prompter.texts().contains(QStringLiteral("请先打开一张考核表！")));
    ASSERT_TRUE(admin.selectTable(t1));
    button->click();
    auto* view = admin.findChild<ScoreHistoryView*>();
    ASSERT_NE(view, nullptr);
    QTableWidget* grid = view->grid();
    // Three rows: the first score, the table correction with its memo, and the change from 90 to
    // 85.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, ScoreHistoryView::ColKind)->text(), QStringLiteral("主评评分"));
    EXPECT_EQ(grid->item(0, ScoreHistoryView::ColItem)->text(), QStringLiteral("指标"));
    EXPECT_EQ(grid->item(1, ScoreHistoryView::ColKind)->text(), QStringLiteral("表修正"));
    EXPECT_EQ(grid->item(1, ScoreHistoryView::ColMemo)->text(), QStringLiteral("加班"));
    EXPECT_EQ(grid->item(2, ScoreHistoryView::ColOld)->text(), QStringLiteral("90"));
    EXPECT_EQ(grid->item(2, ScoreHistoryView::ColNew)->text(), QStringLiteral("85"));
    // The history grid is read-only.
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    view->close();

    auditBoth(80);
    CorrectionInput in;
    in.ifOneNo = true;
    in.oneNoMemo = QStringLiteral("违纪");
    // The final correction uses the one-vote veto with a memo. It comes after both tables are
    // audited at 80.
    ASSERT_TRUE(SubmitFinalCorrection(db(), eo, boss, in));
    TfrmModify modify(db(), boss);
    ASSERT_TRUE(modify.selectObject(eo));
    auto* objectButton = modify.findChild<QPushButton*>(QStringLiteral("scoreHistoryButton"));
    ASSERT_NE(objectButton, nullptr);
    objectButton->click();
    auto* objectView = modify.findChild<ScoreHistoryView*>();
    ASSERT_NE(objectView, nullptr);
    // The three above, a score and an audit for each table, the veto and the final score.
    ASSERT_EQ(objectView->grid()->rowCount(), 9);
    // The size is set only so the screenshot shows every column.
    objectView->resize(1000, 420);
    shoot(objectView, QStringLiteral("history_object"));
    // Row 7 is the veto, shown as 否决, and row 8, the last, is the final correction.
    EXPECT_EQ(objectView->grid()->item(7, ScoreHistoryView::ColNew)->text(),
              QStringLiteral("否决"));
    EXPECT_EQ(objectView->grid()->item(8, ScoreHistoryView::ColKind)->text(),
              QStringLiteral("最终修正"));
}

}  // namespace
