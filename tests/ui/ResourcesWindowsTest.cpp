// The grade template, KPI library and appraisal template windows, driven offscreen with
// scripted answers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "app/ActionIndex.h"
#include "app/Session.h"
#include "app/ui/TfrmMain.h"
#include "org/PathTree.h"
#include "resources/AppraisalTemplates.h"
#include "resources/GradeTemplates.h"
#include "resources/KpiLibrary.h"
#include "resources/TemplateItemList.h"
#include "resources/ui/GradeModel.h"
#include "resources/ui/GradeTemplateModel.h"
#include "resources/ui/KpiListModel.h"
#include "resources/ui/ResourceWindows.h"
#include "resources/ui/ScaleModel.h"
#include "resources/ui/TemplateItemModel.h"
#include "resources/ui/TemplateListModel.h"
#include "resources/ui/TfrmCC.h"
#include "resources/ui/TfrmCCTree.h"
#include "resources/ui/TfrmCCTree2.h"
#include "resources/ui/TfrmCMMag.h"
#include "resources/ui/TfrmCompanyModel.h"
#include "resources/ui/TfrmED.h"
#include "resources/ui/TfrmEMDetail.h"
#include "resources/ui/TfrmEMFilter.h"
#include "resources/ui/TfrmEMSel.h"
#include "resources/ui/TfrmEMTree.h"
#include "resources/ui/TfrmExamModel.h"
#include "resources/ui/TfrmKPI.h"
#include "resources/ui/TfrmKPIClassSel.h"
#include "resources/ui/TfrmKPIFilter.h"
#include "resources/ui/TfrmKPIs.h"
#include "resources/ui/TfrmsLevel.h"

using namespace zelta;
using namespace zelta::resources;

namespace {

// Collects the text of every shown prompt except yes/no questions, in the order shown. Tests can
// then check the sequence of notices without the confirmations between them. For example, shown
// [Question "删除?", Information "保存成功！"] yields ["保存成功！"].
QStringList messages(const widgets::ScriptedPrompter& p) {
    QStringList out;
    for (const auto& s : p.shown())
        if (s.icon != widgets::Prompter::Icon::Question) out << s.text;
    return out;
}

// Walks every item of the tree, nested ones included, through QTreeWidgetItemIterator and compares
// column 0 only. It returns the first match in iteration order, so with duplicate names the
// earlier item wins. It returns nullptr when nothing matches.
QTreeWidgetItem* itemNamed(QTreeWidget* tree, const QString& text) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text) return *it;
    return nullptr;
}

// A class added through the tree's own pop-up entry, as the user names it in the input box.
QTreeWidgetItem* addClassThroughMenu(ClassTreeView* tree, widgets::ScriptedPrompter& prompter,
                                     const QString& name) {
    // Selecting the first top-level item, the root, makes the new class its child. The name is
    // queued with the prompter before the entry fires, because the entry asks for it through the
    // input box.
    tree->setCurrentItem(tree->topLevelItem(0));
    prompter.answerText(name);
    tree->entry(ClassTreeView::AddChild)->trigger();
    // The new item is found by its text afterwards, so the result is nullptr if the add was
    // refused or produced no item with that name.
    return itemNamed(tree, name);
}

// Each test starts with the fixture's admin as the session user. Rows created through the windows
// then carry that user's id and name, which the tests compare against "管理员" and
// fixture().adminId().
class ResourcesWindows : public test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // This must run before any window is built in the test body, since the windows read the
        // current user when they create records.
        app::Session::setCurrentUser(fixture().adminId(), QStringLiteral("管理员"), 3);
    }

    // Inserts a KPI straight into ExamContent, bypassing the windows, and returns the new EC_ID.
    // EC_IfPub stores 1 for public and 0 otherwise. E_ID is the admin, and ST_ID is the class A
    // node. Passing 0 for classA gives a KPI outside any class A node, as the template test does.
    qint64 addKpi(const QString& name, qint64 classA, bool isPublic = true) {
        return db().insertReturning(
            QStringLiteral("insert into ExamContent(EC_Name,EC_IfPub,E_ID,ST_ID) values (?,?,?,?)"),
            {name, isPublic ? 1 : 0, fixture().adminId(), classA}, QStringLiteral("EC_ID"));
    }
    // Inserts a grade template with CM_Flag set to 1, which the tests treat as the active one;
    // clearing CM_Flag later leaves none active. Only the total varies, and the name and creator
    // are fixed to match the session user.
    qint64 addActiveGradeTemplate(int total) {
        return db().insertReturning(
            QStringLiteral("insert into CompanyModel(CM_Name,CM_Total,CM_CreateMan,CM_Flag) values "
                           "('百分制',?,'管理员',1)"),
            {total}, QStringLiteral("CM_ID"));
    }
};

}  // namespace

// Walks one grade template through add, set-current, two chained grades, deleting a grade and a
// refused template delete.
TEST_F(ResourcesWindows, GradeTemplatesAreAddedActivatedAndGradedInChain) {
    TfrmCompanyModel w(db());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("考核分档模板设置"));
    EXPECT_EQ(w.templateModel()->rowCount(), 0);

    // test::onModal registers the script before the action that opens the dialog, because the
    // dialog runs modally and the action does not return until the script closes it.
    test::onModal<TfrmCMMag>([](TfrmCMMag* d) {
        EXPECT_TRUE(d->saveButton()->isEnabled());  // add mode starts editing
        d->nameEdit()->setText(QStringLiteral("百分制"));
        d->totalEdit()->setText(QStringLiteral("100"));
        d->saveButton()->click();
        EXPECT_FALSE(d->isEditing());
        EXPECT_NE(d->templateId(), 0);
        d->exitButton()->click();
    });
    // The template is added through the toolbar action, so the row count below checks what the
    // dialog saved.
    w.addTemplateAction()->trigger();
    ASSERT_EQ(w.templateModel()->rowCount(), 1);
    EXPECT_EQ(w.templateModel()->rowAt(0)->createMan, QStringLiteral("管理员"));
    // A newly added template is inactive until "设为当前" is triggered on it.
    EXPECT_FALSE(w.templateModel()->rowAt(0)->active);

    w.selectTemplate(0);
    w.setCurrentAction()->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("设置成功！"));
    EXPECT_TRUE(w.templateModel()->rowAt(0)->active);

    // First grade: the maximum is preset to the total; a minimum above it is refused first.
    test::onModal<TfrmsLevel>([](TfrmsLevel* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("当前模板：百分制"));
        EXPECT_EQ(d->maxEdit()->text(), QStringLiteral("100"));
        EXPECT_FALSE(d->maxEdit()->isEnabled());
        d->nameEdit()->setText(QStringLiteral("优秀"));
        d->minEdit()->setText(QStringLiteral("101"));
        d->sayEdit()->setText(QStringLiteral("超额完成"));
        d->saveButton()->click();
        EXPECT_TRUE(d->isVisible());
        d->minEdit()->setText(QStringLiteral("90"));
        d->saveButton()->click();
    });
    w.addGradeAction()->trigger();
    // The refusal is an Information notice, not a question, so messages() keeps it.
    EXPECT_EQ(messages(prompter).last(), QStringLiteral("最低分数不能高于最高分数！"));
    EXPECT_EQ(prompter.shown().back().icon, widgets::Prompter::Icon::Information);
    // The second grade's maximum is preset to the previous grade's minimum, 90, which chains the
    // grades: 优秀 covers 90–100 and 良好 covers 75–90.
    test::onModal<TfrmsLevel>([](TfrmsLevel* d) {
        EXPECT_EQ(d->maxEdit()->text(), QStringLiteral("90"));
        d->nameEdit()->setText(QStringLiteral("良好"));
        d->minEdit()->setText(QStringLiteral("75"));
        d->sayEdit()->setText(QStringLiteral("完成"));
        d->saveButton()->click();
    });
    w.addGradeAction()->trigger();
    ASSERT_EQ(w.gradeModel()->rowCount(), 2);
    // The stored maximum of the second grade confirms the chaining.
    EXPECT_EQ(w.gradeModel()->rows()[1].max, 90);

    // "删除分档" with the first grade selected still removes the newest one.
    w.gradeGrid()->selectRow(0);
    prompter.answerYes();
    w.deleteGradeAction()->trigger();
    ASSERT_EQ(w.gradeModel()->rowCount(), 1);
    EXPECT_EQ(w.gradeModel()->rows()[0].name, QStringLiteral("优秀"));

    // The active template is not deleted, and no question is asked.
    const int asked = static_cast<int>(prompter.shown().size());
    w.deleteTemplateAction()->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("模板正在使用中，不能删除！"));
    EXPECT_EQ(static_cast<int>(prompter.shown().size()), asked + 1);
    EXPECT_EQ(w.templateModel()->rowCount(), 1);
    EXPECT_EQ(prompter.unanswered(), 0);
}

// Covers the KPI library: adding a class, loading its KPIs, adding one through the dialog,
// filtering, filing in class B, deleting, and the refused class delete.
TEST_F(ResourcesWindows, KpiLibraryLoadsAddsFiltersAndReclassifies) {
    TfrmKPI w(db());
    EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("指标分类A"));
    EXPECT_EQ(w.tabs()->tabText(1), QStringLiteral("指标分类B"));
    // With the root of tree A selected, neither loading nor adding is possible.
    EXPECT_FALSE(w.loadButton()->isEnabled());  // the root is selected
    EXPECT_FALSE(w.addButton()->isEnabled());

    QTreeWidgetItem* cls = addClassThroughMenu(w.treeA(), prompter, QStringLiteral("财务类"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(prompter.shown().back().caption, QStringLiteral("添加分类A"));
    w.treeA()->setCurrentItem(cls);
    ASSERT_TRUE(w.loadButton()->isEnabled());
    // The node id of the new class is used as ST_ID for KPIs inserted directly.
    const qint64 classId = widgets::PathTreeView::nodeOf(cls).id;
    addKpi(QStringLiteral("成本控制率"), classId, true);
    addKpi(QStringLiteral("预算准确率"), classId, false);
    // Loading lists both the public and the private KPI, so without a filter the public flag does
    // not hide rows; the footer mentions the count 2.
    w.loadButton()->click();
    ASSERT_TRUE(w.isListOpen());
    EXPECT_EQ(w.model()->rowCount(), 2);
    EXPECT_TRUE(w.footer()->text().contains(QStringLiteral("2")));

    // A new KPI through the dialog lands in the loaded class.
    test::onModal<TfrmKPIs>([](TfrmKPIs* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("指标管理"));
        EXPECT_TRUE(d->saveButton()->isEnabled());
        EXPECT_FALSE(d->nextButton()->isEnabled());
        // Saving with an empty name is refused and the dialog stays in edit mode. The refusal text
        // is checked after the dialog closes.
        d->saveButton()->click();  // empty name: refused, still editing
        EXPECT_TRUE(d->isEditing());
        d->nameEdit()->setText(QStringLiteral("资金周转天数"));
        d->memoEdit()->setPlainText(QStringLiteral("应收账款周转"));
        d->saveButton()->click();
        EXPECT_FALSE(d->isEditing());
        EXPECT_TRUE(d->newButton()->isEnabled());
        d->exitButton()->click();
    });
    // The KPI saved in the dialog is appended as row 2 of the loaded class, with the session admin
    // as creator.
    w.addButton()->click();
    EXPECT_TRUE(prompter.saw(QStringLiteral("名称不能为空!")));
    ASSERT_EQ(w.model()->rowCount(), 3);
    EXPECT_EQ(w.model()->rowAt(2)->name, QStringLiteral("资金周转天数"));
    EXPECT_EQ(w.model()->rowAt(2)->creator, fixture().adminId());

    // The dialog opens with filtering off: a bare 确 定 keeps the whole list.
    test::onModal<TfrmKPIFilter>([](TfrmKPIFilter* d) {
        EXPECT_FALSE(d->onBox()->isChecked());
        d->okButton()->click();
    });
    w.filterButton()->click();
    EXPECT_EQ(w.model()->rowCount(), 3);
    EXPECT_FALSE(w.footer()->text().contains(QStringLiteral("已过滤")));

    // The filter shows private KPIs whose name matches, and the footer says so; cancelling
    // the dialog removes it.
    test::onModal<TfrmKPIFilter>([](TfrmKPIFilter* d) {
        d->onBox()->setChecked(true);
        d->byNameBox()->setChecked(true);
        d->nameEdit()->setText(QStringLiteral("率"));
        d->flagBox()->setChecked(false);
        d->okButton()->click();
    });
    w.filterButton()->click();
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.model()->rowAt(0)->name, QStringLiteral("预算准确率"));
    EXPECT_EQ(w.footer()->text(),
              QStringLiteral("“财务类”下共 1 条指标（已过滤：名称含“率”，非公开指标）"));
    // Cancelling the filter dialog drops the filter, restoring the three rows and the plain
    // footer.
    test::onModal<TfrmKPIFilter>([](TfrmKPIFilter* d) { d->cancelButton()->click(); });
    w.filterButton()->click();
    EXPECT_EQ(w.model()->rowCount(), 3);
    EXPECT_EQ(w.footer()->text(), QStringLiteral("“财务类”下共 3 条指标"));

    // Filed in tree B as well through the class selection.
    const org::TreeNode rootB = *org::LoadTree(db(), org::TreeKind::KpiClassB).root;
    const auto added = org::AddTreeNode(db(), org::TreeKind::KpiClassB, rootB, org::Placing::Child,
                                        QStringLiteral("B类"));
    w.grid()->selectRow(0);
    const qint64 first = w.model()->rowAt(0)->id;
    // On the class B tab the choose button stays disabled until a node is selected. Choosing
    // writes that node into Con_ST_ID of the KPI selected in the grid, captured as first.
    test::onModal<TfrmKPIClassSel>([&](TfrmKPIClassSel* d) {
        d->tabs()->setCurrentIndex(1);
        EXPECT_FALSE(d->chooseButton()->isEnabled());
        d->treeB()->setCurrentItem(d->treeB()->itemFor(added.node->id));
        ASSERT_TRUE(d->chooseButton()->isEnabled());
        d->chooseButton()->click();
    });
    w.entry(TfrmKPI::ChooseClass)->trigger();
    EXPECT_EQ(
        db().scalar(QStringLiteral("select Con_ST_ID from ExamContent where EC_ID=?"), {first})
            .toLongLong(),
        added.node->id);

    // Deleting asks first; No keeps the KPI.
    prompter.answerNo();
    w.deleteButton()->click();
    EXPECT_EQ(w.model()->rowCount(), 3);
    prompter.answerYes();
    w.deleteButton()->click();
    EXPECT_EQ(w.model()->rowCount(), 2);
    EXPECT_TRUE(prompter.saw(QStringLiteral("确实要删除当前指标吗？")));

    // The class now holds KPIs and is not deleted; switching tabs closes the list.
    w.treeA()->setCurrentItem(w.treeA()->itemFor(classId));
    prompter.answerYes();
    w.treeA()->entry(ClassTreeView::DeleteClass)->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("删除失败！当前分类下存在指标。"));
    // Switching to the class B tab closes the open list and disables editing.
    w.tabs()->setCurrentIndex(1);
    EXPECT_FALSE(w.isListOpen());
    EXPECT_FALSE(w.editButton()->isEnabled());
    EXPECT_EQ(prompter.unanswered(), 0);
}

// Checks that scale descriptions are saved per KPI and that stepping to the next KPI in the dialog
// moves the window's current row.
TEST_F(ResourcesWindows, ScaleDescriptionsAreAddedAndSavedForTheCurrentKpi) {
    TfrmKPI w(db());
    QTreeWidgetItem* cls = addClassThroughMenu(w.treeA(), prompter, QStringLiteral("质量类"));
    const qint64 classId = widgets::PathTreeView::nodeOf(cls).id;
    const qint64 first = addKpi(QStringLiteral("一次合格率"), classId);
    const qint64 second = addKpi(QStringLiteral("返工率"), classId);
    w.treeA()->setCurrentItem(cls);
    w.loadButton()->click();
    w.grid()->selectRow(0);

    // The dialog opens on the grid's selected KPI, row 0. Save stays disabled until a row is added
    // and edited, and is disabled again after saving. Next moves to 返工率, whose list is empty.
    test::onModal<TfrmCC>([](TfrmCC* d) {
        EXPECT_EQ(d->kpiName()->text(), QStringLiteral("一次合格率"));
        EXPECT_FALSE(d->saveButton()->isEnabled());
        d->addButton()->click();
        d->model()->setData(d->model()->index(0, ScaleModel::ColName), QStringLiteral("≥98%：满分"),
                            Qt::EditRole);
        EXPECT_TRUE(d->saveButton()->isEnabled());
        d->saveButton()->click();
        EXPECT_FALSE(d->saveButton()->isEnabled());
        d->nextButton()->click();
        EXPECT_EQ(d->kpiName()->text(), QStringLiteral("返工率"));
        EXPECT_EQ(d->model()->rowCount(), 0);
        d->exitButton()->click();
    });
    w.scalesButton()->click();
    // Only the first KPI got a scale, and the window's current row followed the dialog's Next to
    // row 1.
    const auto scales = LoadScales(db(), first);
    ASSERT_EQ(scales.size(), 1u);
    EXPECT_EQ(scales[0].name, QStringLiteral("≥98%：满分"));
    EXPECT_TRUE(LoadScales(db(), second).empty());
    EXPECT_EQ(w.currentRow(), 1);
}

// Exports a class's KPIs, with their scales, to a workbook and imports them into another class. It
// also checks import into the root and a file that is not a workbook.
TEST_F(ResourcesWindows, KpisExportedFromOneClassImportIntoAnother) {
    TfrmKPI w(db());
    QTreeWidgetItem* from = addClassThroughMenu(w.treeA(), prompter, QStringLiteral("源分类"));
    QTreeWidgetItem* to = addClassThroughMenu(w.treeA(), prompter, QStringLiteral("目标分类"));
    const qint64 fromId = widgets::PathTreeView::nodeOf(from).id;
    const qint64 toId = widgets::PathTreeView::nodeOf(to).id;
    const qint64 k = addKpi(QStringLiteral("客户满意度"), fromId);
    addKpi(QStringLiteral("投诉处理及时率"), fromId);
    // A scale for the first KPI is saved directly so the export has one to carry over.
    Scale s{0, k, QStringLiteral("满意度≥95%"), 0};
    SaveScale(db(), s);

    w.treeA()->setCurrentItem(w.treeA()->itemFor(fromId));
    w.loadButton()->click();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("指标.xlsx"));
    // Where the desktop has a program for the file, the export offers to open it there and
    // says so when opening fails.
    prompter.setDesktopOpening(true, false);
    // The save path is answered, then Yes to the offer to open the file. The scripted opening
    // fails, so a Warning starting with "无法打开文件" follows, and the file was tried exactly once.
    prompter.answerFile(path);
    prompter.answerYes();
    w.entry(TfrmKPI::ExportKpi)->trigger();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(prompter.saw(QStringLiteral("导出成功，文件已保存到：\n%1\n\n是否现在打开？")
                                 .arg(QDir::toNativeSeparators(path))));
    EXPECT_EQ(prompter.openedFiles(), QStringList{path});
    EXPECT_EQ(prompter.shown().back().icon, widgets::Prompter::Icon::Warning);
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("无法打开文件")));
    // Desktop opening is switched off again so later steps do not try to open files.
    prompter.setDesktopOpening(false, false);

    // The root cannot take KPIs.
    w.treeA()->setCurrentItem(w.treeA()->topLevelItem(0));
    w.entry(TfrmKPI::ImportKpi)->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("导入失败,无法确定指标分类A!"));

    // The target class starts empty. Importing the exported file adds both KPIs, with the first
    // one's scale.
    w.treeA()->setCurrentItem(w.treeA()->itemFor(toId));
    w.loadButton()->click();
    EXPECT_EQ(w.model()->rowCount(), 0);
    prompter.answerFile(path);
    w.entry(TfrmKPI::ImportKpi)->trigger();
    ASSERT_EQ(w.model()->rowCount(), 2);
    EXPECT_EQ(w.model()->rowAt(0)->name, QStringLiteral("客户满意度"));
    // 客户满意度 was inserted as public, yet the imported copy is not public.
    EXPECT_FALSE(w.model()->rowAt(0)->isPublic);
    // The importer becomes the creator, so a narrow data scope still shows what he imported.
    EXPECT_EQ(w.model()->rowAt(0)->creator, std::optional<qint64>(fixture().adminId()));
    const auto scales = LoadScales(db(), w.model()->rowAt(0)->id);
    ASSERT_EQ(scales.size(), 1u);
    EXPECT_EQ(scales[0].name, QStringLiteral("满意度≥95%"));

    // A file that is not a workbook.
    const QString bad = dir.filePath(QStringLiteral("坏.xlsx"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x01\x02not a workbook");
    f.close();
    prompter.answerFile(bad);
    w.entry(TfrmKPI::ImportKpi)->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("打开失败！"));
    EXPECT_EQ(w.model()->rowCount(), 2);
    EXPECT_EQ(prompter.unanswered(), 0);
    // Every queued answer has been used, so no prompt was skipped or answered out of turn.
    EXPECT_EQ(prompter.pendingAnswers(), 0);
}

// Creates an exam template whose total comes from the active grade template, weights its KPIs to
// 100, filters the list and picks it. It then shows that adding needs an active grade template.
TEST_F(ResourcesWindows, TemplatesAreCreatedDesignedToOneHundredAndPicked) {
    // The active grade template's total, 120, is the total each new exam template takes.
    const qint64 cm = addActiveGradeTemplate(120);
    (void)cm;
    TfrmExamModel w(db());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("考核表模板"));
    QTreeWidgetItem* group = addClassThroughMenu(w.tree(), prompter, QStringLiteral("销售岗位"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(prompter.shown().back().caption, QStringLiteral("添加分类"));
    w.tree()->setCurrentItem(group);
    w.loadButton()->click();
    ASSERT_TRUE(w.isListOpen());

    test::onModal<TfrmEMDetail>([](TfrmEMDetail* d) {
        d->nameEdit()->setText(QStringLiteral("销售代表考核表"));
        d->publicBox()->setChecked(true);
        d->saveButton()->click();
        EXPECT_FALSE(d->isEditing());
        d->exitButton()->click();
    });
    w.addButton()->click();
    ASSERT_EQ(w.model()->rowCount(), 1);
    const ExamTemplate made = *w.model()->rowAt(0);
    EXPECT_EQ(made.total, 120);
    // A new template is not usable until its weights have been saved summing to 100.
    EXPECT_FALSE(made.usable);

    // The KPIs are inserted directly, and their Kpi values are built by hand with only id, name
    // and the public flag filled.
    const qint64 k1 = addKpi(QStringLiteral("销售额"), 0);
    const qint64 k2 = addKpi(QStringLiteral("回款率"), 0);
    const Kpi kpi1{k1, QStringLiteral("销售额"), {}, true, {}, {}, {}};
    const Kpi kpi2{k2, QStringLiteral("回款率"), {}, true, {}, {}, {}};
    test::onModal<TfrmED>([&](TfrmED* d) {
        // kpi1 is passed twice, and the duplicate is dropped with "有重复指标一条：销售额", leaving 2 rows.
        d->addKPIs({kpi1, kpi2, kpi1});
        EXPECT_EQ(d->model()->rowCount(), 2);
        d->model()->setData(d->model()->index(0, TemplateItemModel::ColPoint), 60, Qt::EditRole);
        // 60 + 39 = 99, shown in the sum label.
        d->model()->setData(d->model()->index(1, TemplateItemModel::ColPoint), 39, Qt::EditRole);
        EXPECT_EQ(d->sumLabel()->text(), QStringLiteral("99"));
        // Leaving with unsaved weights is refused.
        d->exitButton()->click();
        EXPECT_TRUE(d->isVisible());
        // Saving at 99 succeeds but leaves the template unusable, with a warning. Changing 39 to
        // 40 gives 100, and the next save marks it usable with a current total of 100.
        d->saveButton()->click();
        EXPECT_FALSE(d->usableBox()->isChecked());
        d->model()->setData(d->model()->index(1, TemplateItemModel::ColPoint), 40, Qt::EditRole);
        d->saveButton()->click();
        EXPECT_TRUE(d->usableBox()->isChecked());
        EXPECT_EQ(d->nowTotalEdit()->text(), QStringLiteral("100"));
        d->exitButton()->click();
    });
    w.designButton()->click();
    const QStringList shown = messages(prompter);
    const QStringList expected = {
        QStringLiteral("有重复指标一条：销售额"),
        QStringLiteral("本模板改动的数据未保存，请保存或取消后再退出！"),
        QStringLiteral("×注意：当前模板权重和不等于100，该表不能用于考核！"),
        QStringLiteral("保存成功！"), QStringLiteral("保存成功！")};
    // The last five notices must appear in exactly this order, in the tail of all non-question
    // messages.
    EXPECT_EQ(shown.mid(shown.size() - expected.size()), expected);
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_TRUE(w.model()->rowAt(0)->usable);
    EXPECT_EQ(w.model()->rowAt(0)->nowTotal, 100);

    // The filter starts off: a bare 确 定 keeps the usable template; switched on without
    // "是否为可用模板" it keeps the unusable ones only, and the footer says a filter is on.
    test::onModal<TfrmEMFilter>([](TfrmEMFilter* d) {
        EXPECT_FALSE(d->onBox()->isChecked());
        d->okButton()->click();
    });
    w.filterButton()->click();
    EXPECT_EQ(w.model()->rowCount(), 1);
    test::onModal<TfrmEMFilter>([](TfrmEMFilter* d) {
        d->onBox()->setChecked(true);
        d->okButton()->click();
    });
    w.filterButton()->click();
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_EQ(w.footer()->text(), QStringLiteral("“销售岗位”下共 0 个模板（已过滤：不可用模板）"));
    // Loading the group again drops the filter, and the footer returns to the plain count.
    w.loadButton()->click();
    EXPECT_EQ(w.footer()->text(), QStringLiteral("“销售岗位”下共 1 个模板"));

    // The picker hands back the total score, not the weight sum.
    test::onModal<TfrmEMSel>([&](TfrmEMSel* d) {
        EXPECT_FALSE(d->chooseButton()->isEnabled());
        d->tree()->setCurrentItem(d->tree()->itemFor(made.groupId));
        d->loadButton()->click();
        ASSERT_EQ(d->model()->rowCount(), 1);
        d->grid()->selectRow(0);
        d->chooseButton()->click();
    });
    // PickTemplate opens the picker scripted above. It returns the chosen template with its total,
    // 120, not the weight sum of 100.
    const auto picked = PickTemplate(db());
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->id, made.id);
    EXPECT_EQ(picked->name, QStringLiteral("销售代表考核表"));
    EXPECT_EQ(picked->total, 120);

    // Without an active grade template no template can be started.
    db().exec(QStringLiteral("update CompanyModel set CM_Flag=0"));
    w.addButton()->click();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("当前没有可用的分档模板，请检查！"));
    EXPECT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(prompter.unanswered(), 0);
}

// In the main window, running the KPI action twice and the template action once gives one
// maximized child window each. The grade template action opens its window as a modal dialog.
TEST_F(ResourcesWindows, ActionsSevenAndEightOpenOneChildWindowEach) {
    // Registration comes before the main window is built, so the actions have windows to open.
    resources::registerResourceWindows();
    app::TfrmMain main(db(), fixture().adminId());
    main.runAction(app::action::KPIMag);
    main.runAction(app::action::KPIMag);
    main.runAction(app::action::ExamModel);
    int kpiWindows = 0, templateWindows = 0;
    for (QMdiSubWindow* sub : main.childWindows()) {
        if (qobject_cast<TfrmKPI*>(sub->widget())) ++kpiWindows;
        if (qobject_cast<TfrmExamModel*>(sub->widget())) ++templateWindows;
        EXPECT_TRUE(sub->isMaximized());
    }
    EXPECT_EQ(kpiWindows, 1);
    EXPECT_EQ(templateWindows, 1);
    EXPECT_TRUE(main.action(app::action::CompanyModel)->isEnabled());
    // The grade template window is accepted as soon as it opens, so runAction returns.
    test::onModal<TfrmCompanyModel>([](TfrmCompanyModel* d) { d->accept(); });
    main.runAction(app::action::CompanyModel);
}
