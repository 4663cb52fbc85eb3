// The table design window, the employee designer, the scale editor and the employee picker,
// driven offscreen with scripted answers.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "app/Session.h"
#include "appraisal/TableDesign.h"
#include "appraisal/ui/DesignItemModel.h"
#include "appraisal/ui/DesignTablePage.h"
#include "appraisal/ui/EmpTableDes.h"
#include "appraisal/ui/EmployeeObjectModel.h"
#include "appraisal/ui/TableDesWindow.h"
#include "appraisal/ui/TfrmEDC.h"
#include "design/DesignFixture.h"
#include "exchange/SheetReader.h"
#include "exchange/ui/TableExportCommand.h"
#include "org/StaffListModel.h"
#include "resources/AppraisalTemplates.h"
#include "resources/ui/TemplateListModel.h"
#include "resources/ui/TfrmED.h"
#include "resources/ui/TfrmEMSel.h"
#include "resources/ui/TfrmEMTree.h"
#include "widgets/EmployeePicker.h"
#include "widgets/PathTreeView.h"

using namespace zelta;
using namespace zelta::appraisal;

namespace {

// With ZELTA_SHOTS_DIR set, the window as it looks at this step is saved there (for looking at
// it, not for comparing).
void shoot(QWidget* w, const QString& name) {
    // Does nothing unless the variable is set. A hidden window is shown first, widened to 1100
    // only if it is narrower than 900 and made 700 high only if it is lower than 600. Pending
    // events are then processed so the grab shows the laid-out window.
    const QString dir = qEnvironmentVariable("ZELTA_SHOTS_DIR");
    if (dir.isEmpty()) return;
    if (!w->isVisible()) {
        w->resize(w->width() < 900 ? 1100 : w->width(), w->height() < 600 ? 700 : w->height());
        w->show();
    }
    QApplication::processEvents();
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A sales unit with a head and three representatives on one post, a finance unit with its
// own post, the objects of the current project, and a template of two KPIs (50 + 50) filed
// in a template group.
class TableDesignWindows : public test::UiTest {
  protected:
    // Besides the organisation and the objects, this routes DesignTablePage's template picker to
    // resources::PickTemplate, so pickTemplateOnModal drives the real picker dialog. The first KPI
    // gets three scale descriptions and the second none, as the scale editor test expects.
    void SetUp() override {
        UiTest::SetUp();
        app::Session::setCurrentUser(fixture().adminId(), QStringLiteral("管理员"), 3);
        DesignTablePage::setTemplatePicker(
            [](db::Database& d, QWidget* parent) { return resources::PickTemplate(d, parent); });
        f = std::make_unique<test::DesignFixture>(db());
        sales = f->org.unit(f->org.root(), QStringLiteral("销售部"));
        managerPost = f->org.post(sales, QStringLiteral("经理"));
        repPost = f->org.post(sales, QStringLiteral("代表"));
        finance = f->org.unit(f->org.root(), QStringLiteral("财务部"));
        clerkPost = f->org.post(finance, QStringLiteral("会计"));
        // Only this employee is created with true. Finance has no such employee, and
        // SpeedButton1Click refuses there for want of a head.
        head = f->org.employee(sales, managerPost, QStringLiteral("王经理"), true);
        for (const char* n : {"张三", "李四", "王五"})
            reps.push_back(f->org.employee(sales, repPost, QString::fromUtf8(n)));
        clerk = f->org.employee(finance, clerkPost, QStringLiteral("赵会计"));
        salesObject = f->unitObject(sales);
        for (qint64 e : reps) repObjects.push_back(f->employeeObject(e));
        // The head and the clerk get objects too, though their ids are not kept.
        f->employeeObject(head);
        f->employeeObject(clerk);
        const qint64 k1 =
            f->kpi(QStringLiteral("销售额"),
                   {QStringLiteral("未完成"), QStringLiteral("完成"), QStringLiteral("超额")});
        const qint64 k2 = f->kpi(QStringLiteral("回款率"));
        emId = f->templ(QStringLiteral("销售模板"), {{k1, 50}, {k2, 50}});
        // The template group is made below the shipped ExamModelGroup tree root, and the template
        // is then moved into it through ST_ID. This lets the picker find it by group.
        const auto groupRoot = setup::shipped::treeRoot(db(), QStringLiteral("ExamModelGroup"));
        org::TreeNode root;
        root.id = groupRoot.id;
        root.path = groupRoot.path;
        group = f->org.node(org::TreeKind::TemplateGroup, root, QStringLiteral("销售类"),
                            org::UnitNode);
        db().exec(QStringLiteral("update ExamModel set ST_ID=? where EM_ID=?"), {group.id, emId});
    }

    // Picks the template through the template picker once it opens.
    void pickTemplateOnModal() {
        // Copies the id so that the handler, which runs later inside the modal loop, does not
        // capture this.
        const qint64 groupId = group.id;
        test::onModal<resources::TfrmEMSel>([groupId](resources::TfrmEMSel* d) {
            // Makes current any node whose id or text matches the group. If several match, the
            // last one reached stays current.
            for (QTreeWidgetItemIterator it(d->tree()); *it; ++it)
                if ((*it)->data(0, Qt::UserRole).toLongLong() == groupId ||
                    (*it)->text(0) == QStringLiteral("销售类"))
                    d->tree()->setCurrentItem(*it);
            // Loading lists the group's templates. The first row is chosen, and the assert fails
            // the handler if none was listed.
            d->LoadClick();
            ASSERT_GT(d->model()->rowCount(), 0);
            d->grid()->selectRow(0);
            d->ChooseClick();
        });
    }
    // Picks `name` under `node` through the employee picker once it opens.
    static void pickEmployeeOnModal(qint64 nodeId, const QString& name) {
        test::onModal<widgets::TfrmEmpSel>([nodeId, name](widgets::TfrmEmpSel* d) {
            d->tree()->setCurrentItem(d->tree()->itemFor(nodeId));
            d->LoadClick();
            // Selects the row whose Name column equals name. If several match, the last one wins.
            // If none matches, ChooseClick runs with no row selected.
            for (int r = 0; r < d->model()->rowCount(); ++r)
                if (d->model()->data(d->model()->index(r, org::StaffListModel::Name)).toString() ==
                    name)
                    d->grid()->selectRow(r);
            d->ChooseClick();
        });
    }

    // Asserts that the node is in the window's tree before making it current.
    void selectNode(TfrmTableDes& w, qint64 id) {
        QTreeWidgetItem* item = w.tree()->itemFor(id);
        ASSERT_NE(item, nullptr);
        w.tree()->setCurrentItem(item);
    }

    std::unique_ptr<test::DesignFixture> f;
    org::TreeNode sales, managerPost, repPost, finance, clerkPost, group;
    qint64 head = 0, clerk = 0, salesObject = 0, emId = 0;
    std::vector<qint64> reps, repObjects;
};

}  // namespace

TEST_F(TableDesignWindows, UnitTableDesignedSavedExportedAndDeleted) {
    TfrmTableDes w(db());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("2026年度考核(2026-01-01到2026-12-31)考评表设计"));
    selectNode(w, sales.id);
    ASSERT_TRUE(w.unitObject());
    EXPECT_EQ(w.unitNameEdit()->text(), QStringLiteral("销售部"));
    EXPECT_EQ(w.unitPowerEdit()->text(), QStringLiteral("0"));
    EXPECT_FALSE(w.unitCompleteBox()->isChecked());
    EXPECT_TRUE(w.loadButton()->isEnabled());

    DesignTablePage* page = w.tablePage();
    // N1Click starts a new table. The detail page opens with save enabled, and export stays
    // disabled until the table is saved.
    w.N1Click();
    EXPECT_EQ(w.unitPages()->currentIndex(), TfrmTableDes::DetailPage);
    ASSERT_TRUE(page->isOpen());
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_FALSE(page->exportButton()->isEnabled());

    // Saving checks the fields in order.
    page->SaveClick();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("表名称不能为空!"));
    page->nameEdit()->setText(QStringLiteral("销售部季度表"));
    // setText does not emit textEdited, so the signal is emitted by hand for the page to treat the
    // change as a user edit.
    emit page->nameEdit()->textEdited(page->nameEdit()->text());
    page->powerEdit()->setValue(60);
    page->SaveClick();
    // Each refused save names the first missing field: the name, then the evaluator, then the
    // template.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("请指定该表的考核者!"));

    // The picker's script is queued before MainEvaluatorClick opens it modally.
    pickEmployeeOnModal(sales.id, QStringLiteral("王经理"));
    page->MainEvaluatorClick();
    EXPECT_EQ(page->adminEdit()->text(), QStringLiteral("王经理"));
    w.SpeedButton1Click();  // the unit's head as self evaluator
    EXPECT_EQ(page->acceptEdit()->text(), QStringLiteral("王经理"));
    page->SaveClick();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("请指定该表所使用的模板!"));

    pickTemplateOnModal();
    page->ApplyTemplateClick();
    EXPECT_EQ(page->templateEdit()->text(), QStringLiteral("销售模板"));
    // The template's 50 + 50 gives 100 in both the total edit and the sum label.
    EXPECT_EQ(page->totalEdit()->text(), QStringLiteral("100"));
    ASSERT_EQ(page->model()->rowCount(), 2);
    EXPECT_EQ(page->sumLabel()->text(), QStringLiteral("100"));
    // The scale editor needs saved items.
    page->ScaleClick(0);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("请先保存该考核表！"));

    // 49 + 50 is refused; 50 + 50 saves.
    page->model()->setData(page->model()->index(0, DesignItemModel::ColPoint), 49, Qt::EditRole);
    page->SaveClick();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("保存失败！指标权重和不等于 100 "));
    page->model()->setData(page->model()->index(0, DesignItemModel::ColPoint), 50, Qt::EditRole);
    page->SaveClick();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("保存成功!"));
    // After a good save, save is disabled, export is enabled and the table is listed. The unit's
    // power edit shows its tables' weights summed, 60 here, and the complete box stays unchecked.
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_TRUE(page->exportButton()->isEnabled());
    ASSERT_EQ(w.tableList()->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = w.tableList()->topLevelItem(0);
    EXPECT_EQ(row->text(TfrmTableDes::ColName), QStringLiteral("销售部季度表"));
    EXPECT_EQ(row->text(TfrmTableDes::ColAccept), QStringLiteral("王经理"));
    EXPECT_EQ(row->text(TfrmTableDes::ColPower), QStringLiteral("60"));
    EXPECT_EQ(w.unitPowerEdit()->text(), QStringLiteral("60"));
    EXPECT_FALSE(w.unitCompleteBox()->isChecked());

    // The scale editor over the saved items: the first item has its KPI's three.
    test::onModal<TfrmEDC>([](TfrmEDC* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("考核指标达标标度"));
        EXPECT_EQ(d->itemEdit()->text(), QStringLiteral("销售额"));
        EXPECT_EQ(d->grid()->rowCount(), 3);
        EXPECT_FALSE(d->priorButton()->isEnabled());
        shoot(d, QStringLiteral("5_scale_editor"));
        // AddClick appends a fourth row at index 3, which is named and then saved.
        d->AddClick();
        EXPECT_TRUE(d->saveButton()->isEnabled());
        d->grid()->item(3, TfrmEDC::ColName)->setText(QStringLiteral("大幅超额"));
        d->SaveClick();
        EXPECT_FALSE(d->isEditing());
        EXPECT_EQ(d->scales().size(), 4u);
        // Deleting one description keeps an edit waiting on another.
        d->grid()->item(0, TfrmEDC::ColName)->setText(QStringLiteral("基本完成"));
        d->grid()->setCurrentCell(3, TfrmEDC::ColName);
        d->DeleteClick();
        EXPECT_EQ(d->grid()->rowCount(), 3);
        EXPECT_EQ(d->grid()->item(0, TfrmEDC::ColName)->text(), QStringLiteral("基本完成"));
        EXPECT_TRUE(d->isEditing());
        d->SaveClick();
        EXPECT_FALSE(d->isEditing());
        // The second item, the second KPI, has no scales. As the last item, it disables next.
        d->nextButton()->click();
        EXPECT_EQ(d->itemEdit()->text(), QStringLiteral("回款率"));
        EXPECT_EQ(d->grid()->rowCount(), 0);
        EXPECT_FALSE(d->nextButton()->isEnabled());
        d->exitButton()->click();
    });
    // The handler queued above runs when this opens the editor. The stored scales are then read
    // back: three, with the first renamed.
    page->ScaleClick(0);
    const auto items = ListDesignItems(db(), page->table().id);
    const auto scales = ListItemScaleRows(db(), items[0].id);
    ASSERT_EQ(scales.size(), 3u);
    EXPECT_EQ(scales[0].name, QStringLiteral("基本完成"));

    shoot(&w, QStringLiteral("1_unit_table_detail"));
    w.unitPages()->setCurrentIndex(TfrmTableDes::ListPage);
    shoot(&w, QStringLiteral("2_unit_table_list"));
    w.tableList()->setCurrentItem(w.tableList()->topLevelItem(0));
    w.unitPages()->setCurrentIndex(TfrmTableDes::DetailPage);

    // Export to the chosen file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("销售部.xlsx"));
    // The file dialog's answer is queued before ExportClick asks for it.
    prompter.answerFile(path);
    page->ExportClick();
    EXPECT_TRUE(QFileInfo::exists(path));
    // With a shots directory set, the exported workbook is copied there for viewing.
    if (!qEnvironmentVariable("ZELTA_SHOTS_DIR").isEmpty())
        QFile::copy(path,
                    qEnvironmentVariable("ZELTA_SHOTS_DIR") + QStringLiteral("/unit_table.xlsx"));

    // Deleting after the question.
    w.unitPages()->setCurrentIndex(TfrmTableDes::ListPage);
    w.tableList()->setCurrentItem(w.tableList()->topLevelItem(0));
    // Yes is queued for the delete question. Afterwards the list is empty, the unit's power is
    // back to 0 and the fixture counts no orphans.
    prompter.answerYes();
    w.N3Click();
    EXPECT_TRUE(prompter.saw(QStringLiteral("确定删除当前考核表吗?")));
    EXPECT_EQ(w.tableList()->topLevelItemCount(), 0);
    EXPECT_EQ(w.unitPowerEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(f->orphans(), 0);
}

TEST_F(TableDesignWindows, WeightTotalAboveHundredIsShownAsSuch) {
    // Tables at 100 and 60 give the unit 160, shown as it is, with the box unchecked and a tool
    // tip set.
    f->saveTable(salesObject, emId, 100, QStringLiteral("甲"));
    f->saveTable(salesObject, emId, 60, QStringLiteral("乙"));
    TfrmTableDes w(db());
    selectNode(w, sales.id);
    EXPECT_EQ(w.unitPowerEdit()->text(), QStringLiteral("160"));
    EXPECT_FALSE(w.unitCompleteBox()->isChecked());
    EXPECT_FALSE(w.unitPowerEdit()->toolTip().isEmpty());

    // Cancelling a weight change on an open table restores it.
    w.tableList()->setCurrentItem(w.tableList()->topLevelItem(1));
    w.unitPages()->setCurrentIndex(TfrmTableDes::DetailPage);
    DesignTablePage* page = w.tablePage();
    ASSERT_TRUE(page->isOpen());
    EXPECT_EQ(page->nameEdit()->text(), QStringLiteral("乙"));
    // Changing a weight enables cancel and disables export. CancelClick puts the 50 back, so the
    // sum is 100 again.
    page->model()->setData(page->model()->index(0, DesignItemModel::ColPoint), 10, Qt::EditRole);
    EXPECT_TRUE(page->cancelButton()->isEnabled());
    EXPECT_FALSE(page->exportButton()->isEnabled());
    page->CancelClick();
    EXPECT_EQ(page->sumLabel()->text(), QStringLiteral("100"));
    EXPECT_FALSE(page->cancelButton()->isEnabled());
}

TEST_F(TableDesignWindows, HeadChoiceMessagesAndUnitWithoutObject) {
    TfrmTableDes w(db());
    selectNode(w, finance.id);
    EXPECT_FALSE(w.unitObject());  // no object yet: nothing to list by
    EXPECT_TRUE(w.tableList()->topLevelItemCount() == 0);
    EXPECT_FALSE(w.addTableEntry()->isEnabled());

    // Once finance has an object, a new window can start a table there. SpeedButton1Click is then
    // refused because finance has no head, and the accept edit stays empty.
    f->unitObject(finance);
    TfrmTableDes again(db());
    selectNode(again, finance.id);
    again.N1Click();
    again.SpeedButton1Click();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("当前机构没有指定负责人,不能快速选择!"));
    EXPECT_TRUE(again.tablePage()->acceptEdit()->text().isEmpty());
}

TEST_F(TableDesignWindows, EmployeesListedByNodeAndFinalCorrectorForSelected) {
    TfrmTableDes w(db());
    w.tabs()->setCurrentIndex(TfrmTableDes::EmployeeTab);
    selectNode(w, repPost.id);
    w.EmpLoadClick();
    EXPECT_EQ(w.employeeModel()->rowCount(), 3);  // the post's holders only
    selectNode(w, sales.id);
    // Design stays disabled until the unit's employees are loaded.
    EXPECT_FALSE(w.designButton()->isEnabled());
    w.EmpLoadClick();
    EXPECT_EQ(w.employeeModel()->rowCount(), 4);  // everyone below the unit
    EXPECT_TRUE(w.designButton()->isEnabled());

    // Every row except the head's is a representative. These three rows are selected by row before
    // N8Click.
    std::vector<int> repRows;
    for (int r = 0; r < w.employeeModel()->rowCount(); ++r)
        if (w.employeeModel()->at(r).name != QStringLiteral("王经理")) repRows.push_back(r);
    w.employeeGrid()->clearSelection();
    for (int r : repRows)
        w.employeeGrid()->selectionModel()->select(
            w.employeeModel()->index(r, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(w.selectedEmployees().size(), 3u);
    shoot(&w, QStringLiteral("3_employee_tab"));
    pickEmployeeOnModal(sales.id, QStringLiteral("王经理"));
    // Sets the picked head as EO_AdminMan on the object of each of the three selected employees.
    // The database count and each grid row's admin name show it.
    w.N8Click();
    EXPECT_EQ(
        f->count(QStringLiteral("select count(*) from ExamObject where EO_AdminMan=?"), {head}), 3);
    for (int r : repRows) EXPECT_EQ(w.employeeModel()->at(r).adminName, QStringLiteral("王经理"));
}

TEST_F(TableDesignWindows, OneDesignForThreeEmployees) {
    TfrmTableDes w(db());
    selectNode(w, repPost.id);
    w.EmpLoadClick();
    w.employeeGrid()->selectAll();
    const qint64 headId = head;
    // DesCmdClick opens the employee designer modally, so its script is queued first. The designer
    // sees all three representatives selected and no tables yet.
    test::onModal<TfrmEmpTableDes>([&, headId](TfrmEmpTableDes* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("员工考核表设计"));
        EXPECT_EQ(d->acceptList()->count(), 3);
        EXPECT_EQ(d->selectedEmployees().size(), 3u);
        EXPECT_TRUE(d->isMenuAttached());
        EXPECT_EQ(d->tableList()->count(), 0);
        DesignTablePage* page = d->tablePage();
        d->N1Click();
        ASSERT_TRUE(page->isOpen());
        // The quick choice is refused because more than one employee is being designed.
        d->SpeedButton1Click();
        EXPECT_EQ(prompter.lastText(),
                  QStringLiteral("当前正设计多余一个员工的表,不能使用快速方式!"));
        page->nameEdit()->setText(QStringLiteral("代表考核表"));
        emit page->nameEdit()->textEdited(page->nameEdit()->text());
        page->powerEdit()->setValue(100);
        // Sets the evaluator directly, without the picker.
        page->setMainEvaluator(headId, QStringLiteral("王经理"));
        pickTemplateOnModal();
        page->ApplyTemplateClick();
        shoot(d, QStringLiteral("4_employee_designer"));
        page->SaveClick();
        EXPECT_EQ(prompter.lastText(), QStringLiteral("保存成功!"));
        EXPECT_EQ(page->lastProgressMaximum(), 2);
        EXPECT_FALSE(page->isOpen());
        d->exitButton()->click();
    });
    w.DesCmdClick();
    // One table per representative object, each accepted by that representative with the head as
    // admin, and each object at weight 100 and complete.
    for (size_t i = 0; i < reps.size(); ++i) {
        const auto tables = ListDesignTables(db(), repObjects[i]);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].acceptMan, reps[i]);
        EXPECT_EQ(tables[0].adminName, QStringLiteral("王经理"));
        EXPECT_EQ(f->weight(repObjects[i]), std::make_pair(100, true));
    }
    // The design window's grid shows the new totals.
    for (int r = 0; r < w.employeeModel()->rowCount(); ++r) {
        EXPECT_EQ(w.employeeModel()->at(r).nowPower, 100);
        EXPECT_TRUE(w.employeeModel()->at(r).complete);
    }
}

TEST_F(TableDesignWindows, EmployeeDesignerAsksBeforeDroppingChanges) {
    const auto saved = f->saveTable(repObjects[0], emId, 100, QStringLiteral("个人表"));
    // A single DesignObject. The designer lists its one existing table and shows the employee's
    // name in the accept edit on opening.
    DesignObject one;
    one.eoId = repObjects[0];
    one.accept = reps[0];
    one.name = QStringLiteral("张三");
    TfrmEmpTableDes d(db(), {one});
    ASSERT_EQ(d.tableList()->count(), 1);
    EXPECT_EQ(d.tablePage()->acceptEdit()->text(), QStringLiteral("张三"));
    d.tableList()->setCurrentRow(0);
    DesignTablePage* page = d.tablePage();
    ASSERT_TRUE(page->isOpen());
    EXPECT_EQ(page->table().id, saved.id);

    // The head of his own unit as main evaluator.
    d.SpeedButton1Click();
    EXPECT_EQ(page->adminEdit()->text(), QStringLiteral("王经理"));
    // 40 with the other item's 50 makes 90, which cannot be saved.
    page->model()->setData(page->model()->index(0, DesignItemModel::ColPoint), 40, Qt::EditRole);
    // Shown so that reject has a visible dialog to keep. With a stay answer, the question is asked
    // and the change survives.
    d.show();
    prompter.answerStay();
    d.reject();
    EXPECT_TRUE(prompter.saw(QStringLiteral("您改动的数据还未保存,是否保存?")));
    EXPECT_EQ(page->items().items()[0].point, 40);  // kept
    EXPECT_TRUE(d.isVisible());

    // Enter on the real question saves; weights of 90 cannot be saved, so the designer stays
    // with the change in it rather than dropping it.
    {
        // Real message boxes are let through and their texts are collected. reject is queued onto
        // the event loop, and the test waits up to 3 s for two texts, then 50 ms more, so that a
        // third box would be counted.
        test::RealMessageBoxes boxes;
        QTimer::singleShot(0, &d, [&d] { d.reject(); });
        QTest::qWaitFor([&] { return boxes.texts.size() >= 2; }, 3000);
        QTest::qWait(50);
        ASSERT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(boxes.texts[0], QStringLiteral("您改动的数据还未保存,是否保存?"));
        EXPECT_TRUE(boxes.texts[1].startsWith(QStringLiteral("保存失败！指标权重和不等于 100")))
            << boxes.texts[1].toStdString();
    }
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(page->items().items()[0].point, 40);

    // Discard finally lets reject close the dialog as rejected. The stored weight is still the
    // saved 50.
    prompter.answerDiscard();
    d.reject();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(ListDesignItems(db(), saved.id)[0].point, 50);
}

TEST_F(TableDesignWindows, PickerOffersPeopleOfTheLoadedNode) {
    widgets::TfrmEmpSel picker(db());
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("人员选择"));
    EXPECT_FALSE(picker.loadButton()->isEnabled());  // the root
    EXPECT_FALSE(picker.chooseButton()->isEnabled());
    picker.tree()->setCurrentItem(picker.tree()->itemFor(finance.id));
    EXPECT_TRUE(picker.loadButton()->isEnabled());
    picker.LoadClick();
    // Finance holds only the clerk.
    ASSERT_EQ(picker.model()->rowCount(), 1);
    EXPECT_TRUE(picker.chooseButton()->isEnabled());
    EXPECT_TRUE(picker.filterButton()->isEnabled());
    EXPECT_EQ(picker.grid()->model()->headerData(org::StaffListModel::Name, Qt::Horizontal),
              QStringLiteral("员工姓名"));
    picker.grid()->selectRow(0);
    shoot(&picker, QStringLiteral("6_employee_picker"));
    picker.ChooseClick();
    ASSERT_TRUE(picker.picked());
    EXPECT_EQ(picker.picked()->eId, clerk);
    EXPECT_EQ(picker.picked()->name, QStringLiteral("赵会计"));

    // Closing without a choice picks nobody; selecting another node empties the list.
    widgets::TfrmEmpSel other(db());
    other.tree()->setCurrentItem(other.tree()->itemFor(sales.id));
    other.LoadClick();
    // Sales lists four: the head and three representatives. Changing the node empties the list
    // until Load is clicked again.
    EXPECT_EQ(other.model()->rowCount(), 4);
    other.tree()->setCurrentItem(other.tree()->itemFor(finance.id));
    EXPECT_EQ(other.model()->rowCount(), 0);
    other.cancelButton()->click();
    EXPECT_FALSE(other.picked());
}

TEST_F(TableDesignWindows, PersonalScopeSeesNoTree) {
    // Signed in as a representative with scope 1, neither the design window nor the picker shows
    // any tree, and load stays disabled.
    app::Session::setCurrentUser(reps[0], QStringLiteral("张三"), 1);
    TfrmTableDes w(db());
    EXPECT_EQ(w.tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(w.loadButton()->isEnabled());
    widgets::TfrmEmpSel picker(db());
    EXPECT_EQ(picker.tree()->topLevelItemCount(), 0);
}

TEST_F(TableDesignWindows, NoCurrentProject) {
    // Clearing every EIF_NowFlag leaves no current project. The window says so and builds no tree.
    db().exec(QStringLiteral("update ExamItemFlow set EIF_NowFlag=0"));
    TfrmTableDes w(db());
    EXPECT_TRUE(prompter.saw(QStringLiteral("系统当前无考核项目!")));
    EXPECT_EQ(w.tree()->topLevelItemCount(), 0);
}

TEST_F(TableDesignWindows, TemplateDesignerExportsItsSheet) {
    // Registering the export commands gives the designer's export button a handler. The handler is
    // reset after the designer's scope ends, so later tests do not inherit it.
    exchange::registerTableExportCommands();
    resources::TemplateListModel list;
    list.setRows({*resources::readTemplate(db(), emId)});
    {
        resources::TfrmED designer(db(), &list, 0, [] {});
        ASSERT_FALSE(designer.exportButton()->isHidden());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("模板.xlsx"));
        prompter.answerFile(path);
        designer.exportButton()->click();
        // The sheet is read back, and the cells checked hold the template name, a scale heading,
        // both KPI names and the first KPI's last scale.
        const auto read = exchange::SheetReader::read(path);
        ASSERT_TRUE(read.ok) << read.detail.toStdString();
        EXPECT_EQ(read.grid.cell(1, 2), QStringLiteral("销售模板"));
        EXPECT_EQ(read.grid.cell(2, 4), QStringLiteral("标度查看"));
        EXPECT_EQ(read.grid.cell(3, 2), QStringLiteral("销售额"));
        EXPECT_EQ(read.grid.cell(5, 4), QStringLiteral("超额"));
        EXPECT_EQ(read.grid.cell(6, 2), QStringLiteral("回款率"));
    }
    resources::TfrmED::setExportHandler({});
}
