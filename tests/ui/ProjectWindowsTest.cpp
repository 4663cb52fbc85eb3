// The project window and the project copy window, driven offscreen with scripted answers.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "app/ActionIndex.h"
#include "app/Session.h"
#include "app/ui/TfrmMain.h"
#include "appraisal/Projects.h"
#include "appraisal/ui/ProjectWindows.h"
#include "appraisal/ui/TfrmCreNewExam.h"
#include "appraisal/ui/TfrmExamFlow.h"
#include "widgets/NullableDateEdit.h"

using namespace zelta;
using namespace zelta::appraisal;

namespace {

// Fixture for the project windows. Each test uses the UI test base's database and scripted
// prompter, and an administrator is made the session user right after the base setup.
class ProjectWindows : public test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // This runs after UiTest::SetUp because fixture() and its administrator id come from the
        // base setup.
        app::Session::setCurrentUser(fixture().adminId(), QStringLiteral("管理员"), 3);
    }
    // Saves a project that runs from 2026-01-01 to 2026-06-30 and returns its new id. With ifOld
    // set, the row is then flagged EIF_IfOld=1, the same mark that ending a project leaves, so it
    // can serve as an old project or template.
    qint64 project(const QString& name, bool ifOld = false) {
        ProjectRow p;
        p.name = name;
        p.beginTime = QDate(2026, 1, 1);
        p.endTime = QDate(2026, 6, 30);
        const qint64 id = SaveProject(db(), p).id;
        // The update is keyed on the id SaveProject returned, so only this project is flagged.
        if (ifOld)
            db().exec(QStringLiteral("update ExamItemFlow set EIF_IfOld=1 where EIF_ID=?"), {id});
        return id;
    }
    // Runs a scalar SQL query and reads its one value as an int. Tests use it for count(*) checks
    // before and after window actions.
    int count(const QString& sql, const db::Params& params = {}) {
        return db().scalar(sql, params).toInt();
    }
    // Lists the captions of the children of the tree's first top-level item, which are the project
    // nodes under the root. If the tree has no top-level item, root is null, the loop never runs
    // and the list is empty.
    static QStringList children(QTreeWidget* tree) {
        QStringList out;
        QTreeWidgetItem* root = tree->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i) out << root->child(i)->text(0);
        return out;
    }
};

// Keeps only the texts the prompter showed that were not questions. This lets a test compare
// warnings and notices without the confirmations it answered.
QStringList messages(const widgets::ScriptedPrompter& p) {
    QStringList out;
    for (const auto& s : p.shown())
        if (s.icon != widgets::Prompter::Icon::Question) out << s.text;
    return out;
}

}  // namespace

// With two saved projects and none started, the window lists both under one root and reports no
// current project. Only the start button is enabled; end, the flow box, save, cancel and the name
// edit stay disabled, and the progress bar is hidden.
TEST_F(ProjectWindows, WithoutACurrentProjectOnlyStartIsOffered) {
    project(QStringLiteral("上半年"));
    project(QStringLiteral("下半年"));
    TfrmExamFlow w(db());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("考核流程管理"));
    ASSERT_EQ(w.tree()->topLevelItemCount(), 1);
    EXPECT_EQ(w.tree()->topLevelItem(0)->text(0), QStringLiteral("考核项目列表"));
    EXPECT_EQ(children(w.tree()),
              QStringList({QStringLiteral("上半年"), QStringLiteral("下半年")}));
    EXPECT_EQ(w.stateName()->text(), QStringLiteral("系统当前无考核"));
    EXPECT_TRUE(w.beginButton()->isEnabled());
    EXPECT_FALSE(w.endButton()->isEnabled());
    EXPECT_FALSE(w.flowBox()->isEnabled());
    EXPECT_FALSE(w.saveButton()->isEnabled());
    EXPECT_FALSE(w.cancelButton()->isEnabled());
    EXPECT_FALSE(w.nameEdit()->isEnabled());
    EXPECT_EQ(w.currentProjectId(), 0);
    EXPECT_TRUE(w.progressBar()->isHidden());

    // The root selected: start does nothing, one-click build asks for a project.
    w.selectProject(0);
    w.beginButton()->click();
    // An empty shown list proves that start with the root selected neither asked a question nor
    // warned.
    EXPECT_TRUE(prompter.shown().empty());
    w.buildProjectAction()->trigger();
    // Because messages() drops questions, this checks that the warning is the only non-question
    // shown.
    EXPECT_EQ(messages(prompter), QStringList({QStringLiteral("请选择考核项目模板！")}));
}

// Walks the insert path. A new project enters Insert with today as the begin date and no end date.
// Each save is then refused with one message until the name, the end date and the date order are
// valid, and nothing is written in the meantime.
TEST_F(ProjectWindows, NewProjectIsCheckedSavedEditedAndCancelled) {
    TfrmExamFlow w(db());
    w.newProjectAction()->trigger();
    EXPECT_EQ(w.editState(), TfrmExamFlow::EditState::Insert);
    EXPECT_TRUE(w.saveButton()->isEnabled());
    EXPECT_EQ(w.beginEdit()->nullableDate(), QDate::currentDate());
    EXPECT_TRUE(w.endEdit()->isEmpty());

    // The checks run in a fixed order: name present, then end date present, then end not before
    // begin. Each click shows only the first failing one.
    w.saveButton()->click();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("名称不能为空!"));
    // Leading and trailing spaces are typed on purpose; the tree later shows the name without
    // them, so save trims it.
    w.nameEdit()->setText(QStringLiteral(" 2026年度考核 "));
    w.saveButton()->click();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("请确定结束时间!"));
    w.endEdit()->setNullableDate(QDate::currentDate().addDays(-1));
    w.saveButton()->click();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("结束时间不能早于起始时间!"));
    // Three refused saves leave ExamItemFlow empty, which shows validation happens before any
    // write.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ExamItemFlow")), 0);

    // Six months after today is later than the begin date of today, so this save passes. The
    // window returns to Browse with the new project selected.
    w.endEdit()->setNullableDate(QDate::currentDate().addMonths(6));
    w.saveButton()->click();
    ASSERT_EQ(children(w.tree()), QStringList({QStringLiteral("2026年度考核")}));
    EXPECT_EQ(w.editState(), TfrmExamFlow::EditState::Browse);
    EXPECT_FALSE(w.saveButton()->isEnabled());
    const qint64 id = w.selectedProjectId();
    ASSERT_NE(id, 0);
    // The row is read back so the end date is checked in the database, not only in the widget.
    EXPECT_EQ(OpenProject(db(), id)->endTime, QDate::currentDate().addMonths(6));

    // A typed change enables save and cancel; cancel shows the stored row again.
    w.nameEdit()->setText(QStringLiteral("改名"));
    // setText does not emit textEdited, so the signal is raised by hand to act like typing and
    // move the window into Edit.
    emit w.nameEdit()->textEdited(QStringLiteral("改名"));
    EXPECT_EQ(w.editState(), TfrmExamFlow::EditState::Edit);
    EXPECT_TRUE(w.cancelButton()->isEnabled());
    w.cancelButton()->click();
    // Cancel reloads the stored, trimmed name and drops the typed one.
    EXPECT_EQ(w.nameEdit()->text(), QStringLiteral("2026年度考核"));
    EXPECT_FALSE(w.saveButton()->isEnabled());
    // No scripted answer is left over, so no confirmation was asked anywhere in this flow.
    EXPECT_EQ(prompter.unanswered(), 0);
}

// Runs one project through start, monitor, end and restart. The expected object counts come from
// all Organize rows and the Employee rows with E_State=0, read before the window is built.
TEST_F(ProjectWindows, StartMonitorEndAndRestart) {
    const qint64 id = project(QStringLiteral("年度考核"));
    const int units = count(QStringLiteral("select count(*) from Organize"));
    const int staff = count(QStringLiteral("select count(*) from Employee where E_State=0"));
    TfrmExamFlow w(db());
    w.selectProject(id);

    // One Yes is queued for the start confirmation that the next click raises.
    prompter.answerYes();
    w.beginButton()->click();
    EXPECT_TRUE(prompter.saw(QStringLiteral("确定启动当前考核项目吗?")));
    // The success text gives the staff count first and the unit count second, matching the order
    // of the two arg calls.
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("考核启动成功!\n创建%1个员工考核对象.\n创建%2个机构考核对象.")
                  .arg(staff)
                  .arg(units));
    EXPECT_EQ(w.stateName()->text(), QStringLiteral("年度考核(进行中...)"));
    EXPECT_EQ(w.currentProjectId(), id);
    EXPECT_FALSE(w.beginButton()->isEnabled());
    EXPECT_TRUE(w.endButton()->isEnabled());
    EXPECT_TRUE(w.flowBox()->isEnabled());

    // The current project carries the mark and cannot be deleted.
    w.selectProject(id);
    // Clearing the prompter means messages() sees only what the delete shows.
    prompter.clear();
    w.deleteProjectAction()->trigger();
    EXPECT_EQ(messages(prompter), QStringList({QStringLiteral("当前项目正在考核中,不能删除!")}));

    // The monitor names its project once; each view appends a block of six lines.
    ASSERT_EQ(w.flowBox()->count(), 6);
    w.flowBox()->setCurrentIndex(0);
    EXPECT_TRUE(w.lookChoices().isEmpty());
    w.lookButton()->click();
    w.lookButton()->click();
    const QStringList lines = w.monitor()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("考核项目：年度考核"));
    EXPECT_EQ(lines[2], QStringLiteral("本次考核共建立了%1个考核对象.").arg(units + staff));
    EXPECT_EQ(lines[8], lines[2]);
    // A fixed size gives the kept screenshot a stable shape.
    w.resize(1100, 700);
    test::keepShot(&w, QStringLiteral("project-monitor"));

    // Question 2 lists the employees whose design is not complete.
    w.flowBox()->setCurrentIndex(1);
    // Entry 1 creates two radio choices; the second lists employees whose design is incomplete.
    ASSERT_EQ(w.lookChoices().size(), 2);
    EXPECT_EQ(w.lookChoices()[1]->text(), QStringLiteral("未完成考核表设计的员工"));
    w.lookChoices()[1]->click();
    ASSERT_EQ(w.lookList()->columnCount(), 4);
    EXPECT_EQ(w.lookList()->horizontalHeaderItem(0)->text(), QStringLiteral("员工姓名"));
    // Right after start, every active employee is expected in the list, so the row count equals
    // staff.
    ASSERT_EQ(w.lookList()->rowCount(), staff);
    EXPECT_EQ(w.lookList()->item(0, 0)->background().color(), QColor(255, 255, 238));
    w.flowBox()->setCurrentIndex(2);
    // Switching to entry 2 empties both the list and the choices, so results do not carry over
    // between entries.
    EXPECT_EQ(w.lookList()->columnCount(), 0);
    EXPECT_TRUE(w.lookChoices().isEmpty());

    // End: everything graded, the project no longer current.
    prompter.clear();
    prompter.answerYes();
    // One Yes answers the end confirmation. The count in its text is units + staff, because start
    // made one object for each unit and employee and none is finished.
    w.endButton()->click();
    // None of the objects is finished, and the question says so before it asks.
    EXPECT_EQ(
        prompter.texts().front(),
        QStringLiteral("还有 %1 个考核对象未完成考核工作，结束后将按其现有的最终得分（未修正的为 "
                       "0 分）评定等级，绩效工资也将据此计算。\n\n"
                       "请确定所有的考核对象已完成考核工作！\n确实要结束当前考核吗？")
            .arg(units + staff));
    // Only the confirmation was shown; ending shows no separate success message.
    EXPECT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(w.stateName()->text(), QStringLiteral("系统当前无考核"));
    EXPECT_TRUE(w.monitor()->toPlainText().isEmpty()) << "the ended project's lines are gone";
    EXPECT_FALSE(w.flowBox()->isEnabled());
    EXPECT_TRUE(w.progressBar()->isHidden());
    // Ending marks the project old, which is what turns the next start into a restart.
    EXPECT_TRUE(OpenProject(db(), id)->ifOld);
    // After ending, no object of this project is left with a null EO_CMDName.
    EXPECT_EQ(count(QStringLiteral(
                        "select count(*) from ExamObject where EIF_ID=? and EO_CMDName is null"),
                    {id}),
              0);

    // Starting it again is a restart.
    w.selectProject(id);
    prompter.clear();
    prompter.answerYes();
    // A restart first notes that the project is old, then asks, then reports zero units and zero
    // employees added, because every object from the first start still exists.
    w.beginButton()->click();
    EXPECT_EQ(
        prompter.texts(),
        QStringList({QStringLiteral("当前项目为旧考核项目!"),
                     QStringLiteral("确定要重新启动当前考核项目吗？"),
                     QStringLiteral("考核启动成功！ 补建机构对象 0 个，补建员工对象 0 个！")}));
    EXPECT_EQ(w.currentProjectId(), id);
    EXPECT_EQ(prompter.unanswered(), 0);
}

// A No to start leaves no current project, and a No to delete keeps the node. A later Yes removes
// the node from the tree.
TEST_F(ProjectWindows, AnsweringNoChangesNothing) {
    const qint64 id = project(QStringLiteral("年度考核"));
    TfrmExamFlow w(db());
    w.selectProject(id);
    prompter.answerNo();
    w.beginButton()->click();
    EXPECT_EQ(w.currentProjectId(), 0);
    prompter.answerNo();
    w.deleteProjectAction()->trigger();
    EXPECT_EQ(children(w.tree()).size(), 1);

    prompter.answerYes();
    w.deleteProjectAction()->trigger();
    EXPECT_TRUE(children(w.tree()).isEmpty());
    // OpenProject still finds the row with isDel set, so delete flags the project rather than
    // removing the row.
    EXPECT_TRUE(OpenProject(db(), id)->isDel);
    EXPECT_EQ(prompter.unanswered(), 0);
}

// Builds a new project from an old one. The template holds one ExamObject with one ExamTable, and
// the copy duplicates both, so two tables end up with the same name.
TEST_F(ProjectWindows, OneClickBuildCopiesTheSelectedProject) {
    const qint64 id = project(QStringLiteral("2025年度"), true);
    // The object is inserted directly with class 1 and the administrator as EO_Accept.
    // insertReturning gives back the generated EO_ID, which the table row needs.
    const qint64 obj = db().insertReturning(
        QStringLiteral("insert into ExamObject(EIF_ID,EO_Class,EO_Accept) values (?,1,?)"),
        {id, fixture().adminId()}, QStringLiteral("EO_ID"));
    db().exec(
        QStringLiteral("insert into ExamTable(EO_ID,ET_Name,ET_Power) values (?,'业绩表',100)"),
        {obj});
    TfrmExamFlow w(db());
    w.selectProject(id);

    // The handler is registered for the next modal TfrmCreNewExam, so it must be in place before
    // the action that opens the dialog.
    test::onModal<TfrmCreNewExam>([this](TfrmCreNewExam* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("以旧考核项目为模板->构建新考核项目"));
        EXPECT_EQ(d->nameEdit()->text(), QStringLiteral("(新)2025年度"));
        EXPECT_EQ(d->beginEdit()->nullableDate(), QDate::currentDate());
        EXPECT_EQ(d->endEdit()->nullableDate(), QDate::currentDate());
        // An empty name is refused and the dialog stays open, so the second create click runs in
        // the same dialog.
        d->nameEdit()->clear();
        d->createButton()->click();
        EXPECT_EQ(prompter.lastText(), QStringLiteral("请输入考核名称！"));
        EXPECT_TRUE(d->isVisible());
        d->nameEdit()->setText(QStringLiteral("2026年度"));
        d->createButton()->click();
        // Both bars end at 1 because the template has exactly one object and one table.
        EXPECT_EQ(d->objectBar()->value(), 1);
        EXPECT_EQ(d->tableBar()->value(), 1);
    });
    w.buildProjectAction()->trigger();
    // After the dialog closes, the window reports success and the tree lists the template and then
    // the copy.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("创建成功！"));
    EXPECT_EQ(children(w.tree()),
              QStringList({QStringLiteral("2025年度"), QStringLiteral("2026年度")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ExamTable where ET_Name='业绩表'")), 2);

    // Cancel closes without a project.
    test::onModal<TfrmCreNewExam>([](TfrmCreNewExam* d) { d->cancelButton()->click(); });
    // The cancelled dialog leaves the tree at the two projects it already had.
    w.buildProjectAction()->trigger();
    EXPECT_EQ(children(w.tree()).size(), 2);
}

// Running the ExamFlow action twice from the main window must leave exactly one TfrmExamFlow
// sub-window, and every sub-window must be maximized.
TEST_F(ProjectWindows, ActionNineOpensOneProjectWindow) {
    // Registration happens before the main window is built and the action is run.
    appraisal::registerProjectWindows();
    app::TfrmMain main(db(), fixture().adminId());
    ASSERT_TRUE(main.action(app::action::ExamFlow)->isEnabled());
    main.runAction(app::action::ExamFlow);
    // The second run must reuse the open window rather than add another.
    main.runAction(app::action::ExamFlow);
    int windows = 0;
    for (QMdiSubWindow* sub : main.childWindows()) {
        if (qobject_cast<TfrmExamFlow*>(sub->widget())) ++windows;
        EXPECT_TRUE(sub->isMaximized());
    }
    EXPECT_EQ(windows, 1);
}
