// The comparison, statistics, distribution and result detail windows, driven offscreen on
// three ended projects.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "analysis/AnalysisFixture.h"
#include "analysis/ui/AnalysisWindows.h"
#include "analysis/ui/ChartPanel.h"
#include "analysis/ui/TQ_frmEmpCase.h"
#include "analysis/ui/TQ_frmEmpCompare.h"
#include "analysis/ui/TQ_frmEmpCount.h"
#include "analysis/ui/TQ_frmEmpSearch.h"
#include "analysis/ui/TQ_frmOgnCase.h"
#include "analysis/ui/TQ_frmOgnCompare.h"
#include "analysis/ui/TQ_frmOgnCount.h"
#include "analysis/ui/TQ_frmOgnSearch.h"
#include "app/ActionIndex.h"
#include "org/StaffListModel.h"
#include "widgets/EmployeePicker.h"
#include "widgets/PathTreeView.h"
#include "widgets/ProjectList.h"
#include "widgets/TfrmPerNote.h"
#include "widgets/TfrmShowMemo.h"

using namespace zelta;
using namespace zelta::analysis;

namespace {

QStringList column(const QTableWidget* grid, int c) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return out;
}

QString header(const QTableWidget* grid, int c) {
    return grid->horizontalHeaderItem(c)->text();
}

void tickAll(QTreeWidget* list) {
    widgets::CheckAllItems(list);
}

void selectProject(QTreeWidget* list, const QString& name) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == name) list->setCurrentItem(list->topLevelItem(i));
}

void selectNode(widgets::PathTreeView* tree, qint64 id) {
    QTreeWidgetItem* item = tree->itemFor(id);
    ASSERT_NE(item, nullptr);
    tree->setCurrentItem(item);
}

const QString kQ1 = QStringLiteral("2025年一季度考核");

class AnalysisWindows : public test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        t = std::make_unique<test::ThreeProjects>(db());
        global = Viewer{fixture().adminId(), 3};
    }
    void TearDown() override {
        setEmployeePicker({});
        t.reset();
        UiTest::TearDown();
    }
    // The employee picker answers with this employee.
    void pickerGives(qint64 eId, const QString& name) {
        setEmployeePicker([eId, name](db::Database&, const Viewer&, QWidget*) {
            return std::optional<widgets::PickedEmployee>(widgets::PickedEmployee{eId, name});
        });
    }

    std::unique_ptr<test::ThreeProjects> t;
    Viewer global;
};

TEST_F(AnalysisWindows, UnitCompareShowsAveragesAndBarsInTheChosenOrder) {
    TQ_frmOgnCompare w(db(), global);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("组织机构考核结果对比分析"));
    // The finished projects only: not the deleted one.
    EXPECT_EQ(w.projectList()->topLevelItemCount(), 3);
    EXPECT_FALSE(w.reportButton()->isEnabled());
    w.checkAllButton()->click();
    selectNode(w.tree(), t->hq.id);
    w.runButton()->click();
    EXPECT_EQ(column(w.grid(), 0),
              (QStringList{QStringLiteral("研发部"), QStringLiteral("销售部")}));
    EXPECT_EQ(column(w.grid(), 1), (QStringList{QStringLiteral("70.00"), QStringLiteral("85.00")}));
    EXPECT_EQ(header(w.grid(), 1), QStringLiteral("3 次考核平均得分"));
    EXPECT_EQ(w.chart()->markCount(), 2);
    EXPECT_EQ(w.chart()->title(), QStringLiteral("总部 3 次考核对比分析图"));

    w.orderGroup()->button(1)->click();
    w.runButton()->click();
    EXPECT_EQ(column(w.grid(), 0),
              (QStringList{QStringLiteral("销售部"), QStringLiteral("研发部")}));
    EXPECT_EQ(w.chart()->markLabels(),
              (QStringList{QStringLiteral("销售部"), QStringLiteral("研发部")}));

    // Nothing ticked: an empty result that says 0.
    w.uncheckAllButton()->click();
    w.runButton()->click();
    EXPECT_EQ(w.grid()->rowCount(), 0);
    EXPECT_EQ(w.chart()->markCount(), 0);
    EXPECT_EQ(header(w.grid(), 1), QStringLiteral("0 次考核平均得分"));
    EXPECT_TRUE(prompter.shown().empty());

    // A chart keeps as a picture.
    const QString png = configDir_.filePath(QStringLiteral("chart.png"));
    ASSERT_TRUE(w.chart()->savePng(png));
    EXPECT_GT(QFileInfo(png).size(), 0);
}

TEST_F(AnalysisWindows, RootIsRefusedWithoutGlobalScopeInEveryTreeWindow) {
    // 李四 sees the root and his own unit under own-organization scope.
    t->f.setScope(t->li, 2);
    const Viewer own{t->li, 2};
    TQ_frmOgnCompare ognCompare(db(), own);
    TQ_frmEmpCompare empCompare(db(), own);
    TQ_frmOgnCount ognCount(db(), own);
    TQ_frmOgnCase ognCase(db(), own);
    TQ_frmEmpCase empCase(db(), own);
    ASSERT_NE(ognCompare.tree()->topLevelItem(0), nullptr);
    EXPECT_EQ(ognCompare.tree()->itemFor(t->hq.id), nullptr);
    EXPECT_NE(ognCompare.tree()->itemFor(t->tech.id), nullptr);
    ognCompare.tree()->setCurrentItem(ognCompare.tree()->topLevelItem(0));
    ognCompare.runButton()->click();
    empCompare.tree()->setCurrentItem(empCompare.tree()->topLevelItem(0));
    empCompare.runButton()->click();
    ognCount.tree()->setCurrentItem(ognCount.tree()->topLevelItem(0));
    ognCount.runButton()->click();
    for (CaseWindow* w : {static_cast<CaseWindow*>(&ognCase), static_cast<CaseWindow*>(&empCase)}) {
        selectProject(w->projectList(), kQ1);
        w->tree()->setCurrentItem(w->tree()->topLevelItem(0));
        w->runButton()->click();
    }
    EXPECT_EQ(prompter.texts(), QStringList(5, QStringLiteral("您没有权限！")));
    // His own unit works.
    prompter.clear();
    tickAll(empCompare.projectList());
    selectNode(empCompare.tree(), t->tech.id);
    empCompare.runButton()->click();
    EXPECT_EQ(column(empCompare.grid(), 0), QStringList{QStringLiteral("李四")});
    EXPECT_TRUE(prompter.shown().empty());

    // Personal scope: nothing to choose at all.
    TQ_frmOgnSearch search(db(), Viewer{t->li, 1});
    EXPECT_EQ(search.tree()->topLevelItemCount(), 0);
}

TEST_F(AnalysisWindows, EmployeeCompareListsNamesakesApartOnAPost) {
    TQ_frmEmpCompare w(db(), global);
    tickAll(w.projectList());
    selectNode(w.tree(), t->salesPost.id);
    w.runButton()->click();
    EXPECT_EQ(column(w.grid(), 0), (QStringList{QStringLiteral("张三"), QStringLiteral("张三")}));
    EXPECT_EQ(column(w.grid(), 1),
              (QStringList{QStringLiteral("销售部"), QStringLiteral("销售部")}));
    EXPECT_EQ(column(w.grid(), 3), (QStringList{QStringLiteral("60.00"), QStringLiteral("80.00")}));
    EXPECT_EQ(w.chart()->markCount(), 2);
    EXPECT_EQ(w.chart()->title(), QStringLiteral("销售员 员工 3 次考核对比分析图"));
}

TEST_F(AnalysisWindows, UnitStatisticsShowScoresLineAndGradePie) {
    TQ_frmOgnCount w(db(), global);
    tickAll(w.projectList());
    selectNode(w.tree(), t->tech.id);
    w.runButton()->click();
    EXPECT_EQ(w.grid()->rowCount(), 3);
    EXPECT_EQ(column(w.grid(), 1), (QStringList{QStringLiteral("60.00"), QStringLiteral("70.00"),
                                                QStringLiteral("80.00")}));
    EXPECT_EQ(w.scoreChart()->markCount(), 3);
    EXPECT_EQ(w.gradeChart()->markCount(), 2);
    EXPECT_EQ(w.scoreChart()->title(), QStringLiteral("研发部3 次考核统计分析图"));
    EXPECT_EQ(w.gradeChart()->title(), QStringLiteral("研发部3 次考核结果评价分布情况"));
}

TEST_F(AnalysisWindows, UnitStatisticsOnTheRootAskForAUnitAndClearTheLastResult) {
    TQ_frmOgnCount w(db(), global);
    tickAll(w.projectList());
    selectNode(w.tree(), t->tech.id);
    w.runButton()->click();
    ASSERT_EQ(w.grid()->rowCount(), 3);
    w.tree()->setCurrentItem(w.tree()->topLevelItem(0));
    w.runButton()->click();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown().back().text, org::chooseUnitMessage());
    EXPECT_EQ(w.grid()->rowCount(), 0) << "the last unit's figures are not left standing";
    EXPECT_EQ(w.scoreChart()->markCount(), 0);
}

TEST_F(AnalysisWindows, EmployeeStatisticsAskForAnEmployeeFirst) {
    TQ_frmEmpCount w(db(), global);
    tickAll(w.projectList());
    w.runButton()->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请选择要统计分析的员工！")});
    pickerGives(t->zhang1, QStringLiteral("张三"));
    w.pickButton()->click();
    EXPECT_EQ(w.employeeEdit()->text(), QStringLiteral("张三"));
    w.runButton()->click();
    EXPECT_EQ(column(w.grid(), 2), (QStringList{QStringLiteral("优秀"), QStringLiteral("良好"),
                                                QStringLiteral("合格")}));
    EXPECT_EQ(w.scoreChart()->markCount(), 3);
    EXPECT_EQ(w.gradeChart()->markCount(), 3);
    EXPECT_EQ(w.scoreChart()->title(), QStringLiteral("张三 3 次考核统计分析图"));
    // A cancelled picker keeps the choice.
    setEmployeePicker([](db::Database&, const Viewer&, QWidget*) {
        return std::optional<widgets::PickedEmployee>();
    });
    w.pickButton()->click();
    EXPECT_EQ(w.chosenEmployee(), t->zhang1);
}

TEST_F(AnalysisWindows, DistributionWindowsShowOneProjectAndAPie) {
    TQ_frmOgnCase units(db(), global);
    // One project is chosen by selecting it: no tick boxes.
    EXPECT_FALSE(units.projectList()->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
    units.runButton()->click();  // nothing chosen: nothing happens
    EXPECT_EQ(units.grid()->rowCount(), 0);
    selectProject(units.projectList(), kQ1);
    selectNode(units.tree(), t->hq.id);
    units.runButton()->click();
    EXPECT_EQ(column(units.grid(), 0),
              (QStringList{QStringLiteral("研发部"), QStringLiteral("销售部")}));
    EXPECT_EQ(column(units.grid(), 1),
              (QStringList{QStringLiteral("60.00"), QStringLiteral("80.00")}));
    EXPECT_EQ(units.chart()->markCount(), 2);
    EXPECT_EQ(units.chart()->title(), QStringLiteral("总部 2025年一季度考核 结果评价分布图"));

    TQ_frmEmpCase people(db(), global);
    selectProject(people.projectList(), kQ1);
    selectNode(people.tree(), t->hq.id);
    people.orderGroup()->button(1)->click();
    people.runButton()->click();
    EXPECT_EQ(column(people.grid(), 0),
              (QStringList{QStringLiteral("张三"), QStringLiteral("赵六"), QStringLiteral("李四"),
                           QStringLiteral("张三")}));
    EXPECT_EQ(column(people.grid(), 3), (QStringList{QStringLiteral("90"), QStringLiteral("85"),
                                                     QStringLiteral("70"), QStringLiteral("60")}));
    EXPECT_EQ(people.chart()->markCount(), 3);
    EXPECT_EQ(people.chart()->title(), QStringLiteral("总部 员工 2025年一季度考核 结果评价分布图"));
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(AnalysisWindows, EmployeeDetailShowsObjectTablesItemsAndViewers) {
    TQ_frmEmpSearch w(db(), global);
    selectProject(w.projectList(), kQ1);
    w.queryButton()->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请选择要查询的员工！")});
    pickerGives(t->zhang1, QStringLiteral("张三"));
    w.pickButton()->click();
    w.queryButton()->click();
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.fieldWidget(QStringLiteral("E_Name")))->text(),
              QStringLiteral("张三"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.fieldWidget(QStringLiteral("EO_Sum")))->text(),
              QStringLiteral("90"));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(w.fieldWidget(QStringLiteral("EO_EndFlag")))->isChecked());
    ASSERT_EQ(w.tableList()->topLevelItemCount(), 2);
    EXPECT_FALSE(w.notesButton()->isEnabled());
    EXPECT_EQ(w.itemGrid()->rowCount(), 0);

    w.tableList()->setCurrentItem(w.tableList()->topLevelItem(1));
    EXPECT_TRUE(w.notesButton()->isEnabled());
    EXPECT_TRUE(w.interviewButton()->isEnabled());
    EXPECT_EQ(column(w.itemGrid(), 0), QStringList{QStringLiteral("沟通能力")});
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.fieldWidget(QStringLiteral("ET_Sum")))->text(),
              QStringLiteral("86"));

    // Every control is read-only.
    for (QLineEdit* e : w.findChildren<QLineEdit*>()) EXPECT_TRUE(e->isReadOnly());
    for (QPlainTextEdit* e : w.findChildren<QPlainTextEdit*>()) EXPECT_TRUE(e->isReadOnly());

    // The notes open in the evaluation windows' notes list, read-only, with the table's one
    // note and none of its commands.
    int notes = -1;
    bool commands = true;
    test::onModal<widgets::TfrmPerNote>([&](widgets::TfrmPerNote* v) {
        notes = v->grid()->rowCount();
        commands = v->addButton()->isVisibleTo(v) || v->saveButton()->isVisibleTo(v);
        v->reject();
    });
    w.notesButton()->click();
    EXPECT_EQ(notes, 1);
    EXPECT_FALSE(commands);
    // The interview record in the memo viewer, without save and cancel.
    QString heading, text;
    bool saveShown = true;
    test::onModal<widgets::TfrmShowMemo>([&](widgets::TfrmShowMemo* m) {
        text = m->text();
        saveShown = m->saveButton()->isVisible();
        m->reject();
    });
    w.interviewButton()->click();
    EXPECT_EQ(text, QStringLiteral("面谈记录"));
    EXPECT_FALSE(saveShown);

    // The table deleted meanwhile: choosing it again leaves the items empty and the buttons off.
    db().exec(QStringLiteral("delete from ExamTable where ET_ID=?"), {t->table1});
    w.tableList()->setCurrentItem(w.tableList()->topLevelItem(0));
    EXPECT_EQ(w.itemGrid()->rowCount(), 0);
    EXPECT_FALSE(w.notesButton()->isEnabled());
    EXPECT_FALSE(w.interviewButton()->isEnabled());
}

TEST_F(AnalysisWindows, UnitDetailOfTheRootAsksForAUnitInsteadOfShowingNothing) {
    TQ_frmOgnSearch w(db(), global);
    selectProject(w.projectList(), kQ1);
    selectNode(w.tree(), t->sales.id);
    w.queryButton()->click();
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.fieldWidget(QStringLiteral("O_Name")))->text(),
              QStringLiteral("销售部"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.fieldWidget(QStringLiteral("EO_CMDName")))->text(),
              QStringLiteral("良好"));
    w.tree()->setCurrentItem(w.tree()->topLevelItem(0));
    w.queryButton()->click();
    EXPECT_TRUE(
        qobject_cast<QLineEdit*>(w.fieldWidget(QStringLiteral("O_Name")))->text().isEmpty());
    EXPECT_EQ(w.tableList()->topLevelItemCount(), 0);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown().back().text, org::chooseUnitMessage());
    EXPECT_EQ(prompter.shown().back().icon, widgets::Prompter::Icon::Information);
}

TEST_F(AnalysisWindows, PickerListsTheStaffOfTheChosenNodeWithinTheScope) {
    widgets::TfrmEmpSel picker(db(), global.scope, global.eId);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("人员选择"));
    selectNode(picker.tree(), t->salesPost.id);
    picker.LoadClick();
    ASSERT_EQ(picker.model()->rowCount(), 2);
    // Two people of one name: the one chosen is told by id.
    picker.grid()->selectRow(picker.model()->employeeIdAt(0) == t->zhang2 ? 0 : 1);
    picker.ChooseClick();
    ASSERT_TRUE(picker.picked().has_value());
    EXPECT_EQ(picker.picked()->eId, t->zhang2);
    EXPECT_EQ(picker.picked()->name, QStringLiteral("张三"));

    // Own-organization scope: only the own unit below the root; personal scope: nothing.
    t->f.setScope(t->li, 2);
    widgets::TfrmEmpSel own(db(), 2, t->li);
    EXPECT_EQ(own.tree()->itemFor(t->salesPost.id), nullptr);
    selectNode(own.tree(), t->techPost.id);
    own.LoadClick();
    ASSERT_EQ(own.model()->rowCount(), 1);
    EXPECT_EQ(own.model()->employeeIdAt(0), t->li);
    widgets::TfrmEmpSel none(db(), 1, t->li);
    EXPECT_EQ(none.tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(none.loadButton()->isEnabled());
}

TEST_F(AnalysisWindows, PickButtonOpensThePickerInTheViewersScope) {
    t->f.setScope(t->li, 2);
    TQ_frmEmpCount w(db(), Viewer{t->li, 2});
    bool salesShown = true;
    test::onModal<widgets::TfrmEmpSel>([&](widgets::TfrmEmpSel* d) {
        salesShown = d->tree()->itemFor(t->salesPost.id) != nullptr;
        selectNode(d->tree(), t->techPost.id);
        d->LoadClick();
        d->grid()->selectRow(0);
        d->ChooseClick();
    });
    w.pickButton()->click();
    EXPECT_FALSE(salesShown);
    EXPECT_EQ(w.employeeEdit()->text(), QStringLiteral("李四"));
}

TEST_F(AnalysisWindows, MainWindowActionsOpenEachWindowOnce) {
    registerAnalysisWindows();
    app::TfrmMain m(db(), fixture().adminId());
    m.show();
    for (int a = app::action::Q_OgnCompare; a <= app::action::Q_EmpSearch; ++a) {
        ASSERT_TRUE(m.action(a)->isEnabled()) << a;
        m.runAction(a);
    }
    m.runAction(app::action::Q_OgnCompare);
    EXPECT_EQ(m.childWindows().size(), 8);
    QStringList titles;
    for (QMdiSubWindow* sub : m.childWindows()) titles << sub->widget()->windowTitle();
    EXPECT_TRUE(titles.contains(QStringLiteral("员工考核结果评价分布情况")));
    EXPECT_TRUE(titles.contains(QStringLiteral("组织机构考核明细")));
}

}  // namespace
