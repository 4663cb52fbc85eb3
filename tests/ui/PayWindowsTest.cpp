// The pay level, account set and membership windows, driven offscreen with scripted answers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "app/ActionIndex.h"
#include "app/Session.h"
#include "app/ui/TfrmMain.h"
#include "pay/AccountMembers.h"
#include "pay/AccountSets.h"
#include "pay/PayLevels.h"
#include "pay/ui/PayRuleModel.h"
#include "pay/ui/PayWindows.h"
#include "pay/ui/TfrmATSel.h"
#include "pay/ui/TfrmEExpr.h"
#include "pay/ui/TfrmExamAccTem.h"
#include "pay/ui/TfrmExamEmpSet.h"
#include "pay/ui/TfrmPostClass.h"

using namespace zelta;
using namespace zelta::pay;

namespace {

// The texts of a list widget's items, in row order.
QStringList listTexts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// The texts of one column of a tree's top-level items, in row order.
QStringList column(const QTreeWidget* list, int col) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(col);
    return out;
}

class PayWindows : public test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Makes the administrator the current user of the session for the windows opened below.
        app::Session::setCurrentUser(fixture().adminId(), QStringLiteral("管理员"), 3);
        // A grade template with two grades, 100 to 90 and 90 to 60. Rule tables have one row per
        // grade, so the rule models below have two rows.
        const qint64 cm = db().insertReturning(
            QStringLiteral("insert into CompanyModel(CM_Name,CM_Total,CM_CreateMan,CM_Flag) values "
                           "('百分制',100,'管理员',1)"),
            {}, QStringLiteral("CM_ID"));
        for (const auto& [name, max, min] :
             {std::tuple{"优秀", 100, 90}, std::tuple{"合格", 90, 60}})
            db().exec(QStringLiteral("insert into CMDetail(CM_ID,CMD_Name,CMD_Max,CMD_Min,CMD_Say) "
                                     "values (?,?,?,?,'说明')"),
                      {cm, QString::fromUtf8(name), max, min});
    }

    qint64 addStaff(const QString& name) {
        // The static counter keeps E_Num unique across every call in the process, including calls
        // from different tests.
        static int serial = 0;
        return db().insertReturning(
            QStringLiteral("insert into Employee(E_Num,E_Name,E_State,E_Dpt,E_Post) values "
                           "(?,?,0,'财务部','会计')"),
            {QStringLiteral("W%1").arg(++serial), name}, QStringLiteral("E_ID"));
    }
};

}  // namespace

// Adds, renames, edits the rules of, and deletes pay levels, including duplicate names, cancelled
// edits and edits pending when the level changes.
TEST_F(PayWindows, LevelsAreAddedRenamedGivenRulesAndDeleted) {
    TfrmPostClass w(db(), TfrmPostClass::Mode::Manage);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("工资级别设置"));
    // In Manage mode the save button is shown and OK is hidden.
    EXPECT_FALSE(w.okButton()->isVisibleTo(&w));
    EXPECT_TRUE(w.saveButton()->isVisibleTo(&w));

    prompter.answerText(QStringLiteral("普通员工"));
    w.addAction()->trigger();
    // Adding a name that already exists is refused with a message and adds nothing.
    prompter.answerText(QStringLiteral("普通员工"));
    w.addAction()->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("新建失败：级别有重复！"));
    prompter.answerText(QStringLiteral("管理人员"));
    w.addAction()->trigger();
    ASSERT_EQ(listTexts(w.levelList()),
              (QStringList{QStringLiteral("普通员工"), QStringLiteral("管理人员")}));

    // Renaming onto another level's name is refused like adding.
    w.selectLevel(1);
    // Row 1 is chosen, but the new name is taken by row 0.
    prompter.answerText(QStringLiteral("普通员工"));
    w.editAction()->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("修改失败：级别有重复！"));
    w.selectLevel(1);
    prompter.answerText(QStringLiteral("经理"));
    w.editAction()->trigger();
    EXPECT_EQ(listTexts(w.levelList()).last(), QStringLiteral("经理"));

    // The rules of the chosen level: one row per grade, edited in place, saved together.
    w.selectLevel(1);
    EXPECT_EQ(w.captionPanel()->text(), QStringLiteral("当前：经理"));
    ASSERT_EQ(w.employeeModel()->rowCount(), 2);
    EXPECT_EQ(w.employeeModel()->index(0, PayRuleModel::ColGrade).data().toString(),
              QStringLiteral("优秀"));
    EXPECT_FALSE(w.saveButton()->isEnabled());
    // setData rejects text that is not an amount, shows a message, returns false and leaves the
    // row unchanged.
    EXPECT_FALSE(w.employeeModel()->setData(w.employeeModel()->index(0, PayRuleModel::ColBase),
                                            QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("“abc”不是有效的金额！"));
    ASSERT_TRUE(
        w.employeeModel()->setData(w.employeeModel()->index(0, PayRuleModel::ColCoefficient),
                                   QStringLiteral("1.5"), Qt::EditRole));
    // The separator is accepted, so 2,000.05 is stored as 200005 cents.
    ASSERT_TRUE(w.employeeModel()->setData(w.employeeModel()->index(0, PayRuleModel::ColBase),
                                           QStringLiteral("2,000.05"), Qt::EditRole));
    // The unit rules live in a second model of the same shape. Here row 1, the second grade, gets
    // 500, stored as 50000 cents.
    ASSERT_TRUE(w.unitModel()->setData(w.unitModel()->index(1, PayRuleModel::ColBase),
                                       QStringLiteral("500"), Qt::EditRole));
    // Ticking the unit check and picking index 2 are saved as isOgn true and ognLevel 2.
    w.unitCheck()->setChecked(true);
    w.unitLevelBox()->setCurrentIndex(2);
    EXPECT_TRUE(w.saveButton()->isEnabled());
    EXPECT_TRUE(w.cancelButton()->isEnabled());
    // The edits in both models and the unit settings are saved together, and save is disabled
    // again afterwards.
    w.saveButton()->click();
    EXPECT_FALSE(w.saveButton()->isEnabled());
    // The level id is kept in the list item's UserRole data.
    const qint64 managerId = w.levelList()->item(1)->data(Qt::UserRole).toLongLong();
    const auto saved = LoadPayRules(db(), managerId);
    EXPECT_EQ(saved->employee[0].coefficient, 1.5);
    EXPECT_EQ(saved->employee[0].base.cents(), 200005);
    EXPECT_EQ(saved->unit[1].base.cents(), 50000);
    EXPECT_TRUE(saved->level.isOgn);
    EXPECT_EQ(saved->level.ognLevel, 2);

    // Cancel puts back what is stored; moving to another level with edits pending asks first.
    ASSERT_TRUE(w.employeeModel()->setData(w.employeeModel()->index(1, PayRuleModel::ColBase),
                                           QStringLiteral("9"), Qt::EditRole));
    // Cancel reloads the stored rules, where the second grade's base is still 0.00.
    w.cancelButton()->click();
    EXPECT_EQ(w.employeeModel()->index(1, PayRuleModel::ColBase).data().toString(),
              QStringLiteral("0.00"));
    // Staying (or a save that fails) keeps the level and its edit.
    ASSERT_TRUE(w.employeeModel()->setData(w.employeeModel()->index(1, PayRuleModel::ColBase),
                                           QStringLiteral("8"), Qt::EditRole));
    // Stay keeps the level, its caption and the pending edit, and save stays on.
    prompter.answerStay();
    w.selectLevel(0);
    EXPECT_EQ(w.captionPanel()->text(), QStringLiteral("当前：经理"));
    EXPECT_EQ(w.levelList()->currentRow(), 1);
    EXPECT_EQ(w.employeeModel()->index(1, PayRuleModel::ColBase).data().toString(),
              QStringLiteral("8.00"));
    EXPECT_TRUE(w.saveButton()->isEnabled());
    ASSERT_TRUE(w.employeeModel()->setData(w.employeeModel()->index(1, PayRuleModel::ColBase),
                                           QStringLiteral("7.25"), Qt::EditRole));
    // Yes saves the pending 7.25, stored as 725 cents, before moving to row 0.
    prompter.answerYes();
    w.selectLevel(0);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("“经理”的修改尚未保存，是否保存？"));
    EXPECT_EQ(LoadPayRules(db(), managerId)->employee[1].base.cents(), 725);
    EXPECT_EQ(w.captionPanel()->text(), QStringLiteral("当前：普通员工"));

    // Deleting warns, asks, and takes the level with its rules.
    prompter.answerNo();
    // No at the confirmation keeps both levels.
    w.deleteAction()->trigger();
    EXPECT_TRUE(
        prompter.saw(QStringLiteral("注意：该级别下员工的绩效工资将不能发放！\n×××请谨慎处理×××")));
    EXPECT_EQ(w.levelList()->count(), 2);
    w.selectLevel(0);
    prompter.answerYes();
    w.deleteAction()->trigger();
    EXPECT_EQ(listTexts(w.levelList()), QStringList{QStringLiteral("经理")});
    // With the current level gone, the caption is empty.
    EXPECT_TRUE(w.captionPanel()->text().isEmpty());
    EXPECT_EQ(prompter.unanswered(), 0);
}

TEST_F(PayWindows, PickPayLevelYieldsTheChosenLevelOrMinusOne) {
    const qint64 staff = CreatePayLevel(db(), QStringLiteral("普通员工")).id;
    CreatePayLevel(db(), QStringLiteral("管理人员"));

    // In Select mode editing is off: no save, no unit check, no add, and the rules are read-only.
    // OK needs a chosen level and yields its id.
    test::onModal<TfrmPostClass>([](TfrmPostClass* d) {
        EXPECT_EQ(d->mode(), TfrmPostClass::Mode::Select);
        EXPECT_FALSE(d->saveButton()->isVisibleTo(d));
        EXPECT_FALSE(d->unitCheck()->isEnabled());
        EXPECT_FALSE(d->addAction()->isEnabled());
        // -1 clears the choice.
        d->selectLevel(-1);  // OK only while a level is chosen
        EXPECT_FALSE(d->okButton()->isEnabled());
        d->selectLevel(0);
        EXPECT_FALSE(
            d->employeeModel()->flags(d->employeeModel()->index(0, PayRuleModel::ColBase)) &
            Qt::ItemIsEditable);
        EXPECT_TRUE(d->okButton()->isEnabled());
        d->okButton()->click();
    });
    // Row 0 is the level created first.
    EXPECT_EQ(PickPayLevel(db()), staff);

    test::onModal<TfrmPostClass>([](TfrmPostClass* d) {
        d->selectLevel(1);
        // Leaving by cancel yields -1 even while a level is chosen.
        d->selectCancelButton()->click();
    });
    EXPECT_EQ(PickPayLevel(db()), -1);
}

TEST_F(PayWindows, AccountSetsAndTheirItemsAreKeptInTheAccountSetWindow) {
    TfrmExamAccTem w(db());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("绩效工资帐套管理"));

    prompter.answerText(QStringLiteral("月度帐套"));
    w.newSetAction()->trigger();
    prompter.answerText(QStringLiteral("月度帐套"));
    w.newSetAction()->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("新建失败：帐套有重复！"));
    ASSERT_EQ(listTexts(w.accountSetList()), QStringList{QStringLiteral("月度帐套")});

    // No set chosen: adding an item points to the list.
    w.newItemAction()->trigger();
    // With no set chosen, the item entry only points to the set list.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("请选择左边的帐套！"));

    w.selectAccountSet(0);
    EXPECT_EQ(w.captionPanel()->text(), QStringLiteral("当前帐套： 月度帐套"));
    // A new set starts with one item, the performance pay item, of the payable type and worth
    // 0.00.
    EXPECT_EQ(column(w.itemList(), TfrmExamAccTem::ColName),
              QStringList{QStringLiteral("绩效工资")});
    EXPECT_EQ(column(w.itemList(), TfrmExamAccTem::ColType),
              QStringList{QStringLiteral("应发项目")});
    EXPECT_EQ(column(w.itemList(), TfrmExamAccTem::ColInitial),
              QStringList{QStringLiteral("0.00")});

    prompter.answerText(QStringLiteral("社保扣款"));
    w.newItemAction()->trigger();
    prompter.answerText(QStringLiteral("社保扣款"));
    w.newItemAction()->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("新建失败：项目有重复！"));
    ASSERT_EQ(w.itemList()->topLevelItemCount(), 2);

    // The performance pay item belongs to the program.
    w.selectItem(0);
    // Row 0 is that item. Delete, edit and properties are all refused for it.
    w.deleteItemAction()->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("系统项目，不能删除！"));
    w.editItemAction()->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("系统项目，不能编辑！"));
    w.itemPropertiesAction()->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("系统项目，不能编辑！"));

    // Properties of a user item: amount to the cent, type from the list.
    w.selectItem(1);
    test::onModal<TfrmEExpr>([](TfrmEExpr* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("社保扣款【属性】"));
        // The dialog opens at type index 0 and caps the amount at 1,000,000.
        EXPECT_EQ(d->typeBox()->currentIndex(), 0);
        EXPECT_EQ(d->payEdit()->maximum(), 1000000.0);
        d->payEdit()->setValue(650.12);
        // Type index 2 appears in the list as a deduction item.
        d->typeBox()->setCurrentIndex(2);
        EXPECT_TRUE(d->isEditing());
        d->saveButton()->click();
    });
    w.itemPropertiesAction()->trigger();
    EXPECT_EQ(column(w.itemList(), TfrmExamAccTem::ColInitial).last(), QStringLiteral("650.12"));
    EXPECT_EQ(column(w.itemList(), TfrmExamAccTem::ColType).last(), QStringLiteral("应扣项目"));
    // Undo leaves the item as it was.
    w.selectItem(1);
    test::onModal<TfrmEExpr>([](TfrmEExpr* d) {
        // The value set before Undo is never written, so the list still shows 650.12.
        d->payEdit()->setValue(1);
        d->undoButton()->click();
    });
    w.itemPropertiesAction()->trigger();
    EXPECT_EQ(column(w.itemList(), TfrmExamAccTem::ColInitial).last(), QStringLiteral("650.12"));

    // Rename, then delete the user item.
    w.selectItem(1);
    prompter.answerText(QStringLiteral("养老保险"));
    w.editItemAction()->trigger();
    EXPECT_EQ(column(w.itemList(), TfrmExamAccTem::ColName).last(), QStringLiteral("养老保险"));
    w.selectItem(1);
    prompter.answerYes();
    w.deleteItemAction()->trigger();
    EXPECT_EQ(w.itemList()->topLevelItemCount(), 1);

    // Rename and delete the set.
    prompter.answerText(QStringLiteral("年度帐套"));
    // A second set, so that renaming it onto the first set's name can be refused.
    w.newSetAction()->trigger();
    w.selectAccountSet(1);
    prompter.answerText(QStringLiteral("月度帐套"));
    w.editSetAction()->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("修改失败：帐套有重复！"));
    w.selectAccountSet(0);
    // Yes after the warning deletes the first set. The other set remains, not selected, so the
    // caption is empty.
    prompter.answerYes();
    w.deleteSetAction()->trigger();
    EXPECT_TRUE(prompter.saw(
        QStringLiteral("注意：该帐套下以前的工资信息会被一并删除！\n×××请谨慎处理×××")));
    EXPECT_EQ(listTexts(w.accountSetList()), QStringList{QStringLiteral("年度帐套")});
    EXPECT_TRUE(w.captionPanel()->text().isEmpty());
    EXPECT_EQ(prompter.unanswered(), 0);
}

TEST_F(PayWindows, MembersAreAddedAtALevelMovedAndRemoved) {
    const qint64 staffLevel = CreatePayLevel(db(), QStringLiteral("普通员工")).id;
    CreatePayLevel(db(), QStringLiteral("管理人员"));
    CreateAccountSet(db(), QStringLiteral("月度帐套"));
    CreateAccountSet(db(), QStringLiteral("年度帐套"));
    for (const char* name : {"张三", "李四", "王五"}) addStaff(QString::fromUtf8(name));

    TfrmExamEmpSet w(db());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("员工绩效工资帐套设置"));
    // The administrator and the three new employees are candidates.
    EXPECT_EQ(w.unassignedList()->topLevelItemCount(), 4);
    // Status 0 and 1 are the label and count of candidates not yet in any set: the administrator
    // plus the three new employees.
    EXPECT_EQ(w.statusText(0), QStringLiteral("未设置帐套员工数："));
    EXPECT_EQ(w.statusText(1), QStringLiteral("4"));
    // Adding needs a chosen set.
    EXPECT_FALSE(w.addButton()->isEnabled());

    w.selectAccountSet(0);
    EXPECT_EQ(w.captionPanel()->text(), QStringLiteral("当前帐套： 【月度帐套】员工列表"));
    EXPECT_TRUE(w.addButton()->isEnabled());
    EXPECT_EQ(w.statusText(3), QStringLiteral("0"));

    // Three chosen at once get the one level picked.
    TfrmExamEmpSet::selectRows(w.unassignedList(), {1, 2, 3});
    // Rows 1 to 3 are the new employees and row 0 is the administrator. The level picker opens
    // once, and its level goes to all three.
    test::onModal<TfrmPostClass>([](TfrmPostClass* d) {
        d->selectLevel(1);
        d->okButton()->click();
    });
    w.addButton()->click();
    EXPECT_EQ(
        column(w.memberList(), TfrmExamEmpSet::ColName),
        (QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}));
    EXPECT_EQ(column(w.memberList(), TfrmExamEmpSet::ColLevel),
              (QStringList{QStringLiteral("管理人员"), QStringLiteral("管理人员"),
                           QStringLiteral("管理人员")}));
    // Status 1 counts the candidates left, 4 − 3 = 1; status 3 counts the set's members, 3.
    EXPECT_EQ(w.statusText(1), QStringLiteral("1"));
    EXPECT_EQ(w.statusText(3), QStringLiteral("3"));

    // Leaving the level picker without a choice adds nobody.
    TfrmExamEmpSet::selectRows(w.unassignedList(), {0});
    // Rejecting the picker adds nobody.
    test::onModal<TfrmPostClass>([](TfrmPostClass* d) { d->reject(); });
    w.addButton()->click();
    EXPECT_EQ(w.statusText(3), QStringLiteral("3"));

    // Moving one member to the other set at another level.
    TfrmExamEmpSet::selectRows(w.memberList(), {0});
    // A click on an item picks that set and closes the dialog. The level picker then opens for the
    // moved member.
    test::onModal<TfrmATSel>([](TfrmATSel* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("【帐套选择】"));
        ASSERT_EQ(d->accountSetList()->count(), 2);
        d->accountSetList()->setCurrentRow(1);
        emit d->accountSetList()->itemClicked(d->accountSetList()->item(1));
    });
    test::onModal<TfrmPostClass>([](TfrmPostClass* d) {
        d->selectLevel(0);
        d->okButton()->click();
    });
    w.moveButton()->click();
    EXPECT_EQ(w.statusText(3), QStringLiteral("2"));
    // The second set listed holds the moved member, at the level picked at row 0.
    const auto yearly = ListAccountSetMembers(db(), ListAccountSets(db())[1].id);
    ASSERT_EQ(yearly.size(), 1u);
    EXPECT_EQ(yearly[0].name, QStringLiteral("张三"));
    EXPECT_EQ(yearly[0].levelId, staffLevel);

    // Removing two: they are candidates again.
    TfrmExamEmpSet::selectRows(w.memberList(), {0, 1});
    // The two removed members become candidates again, 1 + 2 = 3. The moved member stays in the
    // other set.
    w.removeButton()->click();
    EXPECT_EQ(w.statusText(3), QStringLiteral("0"));
    EXPECT_EQ(w.statusText(1), QStringLiteral("3"));
    EXPECT_EQ(prompter.unanswered(), 0);
}

TEST_F(PayWindows, ChooseAccountSetGivesTheClickedSetOrNothing) {
    const qint64 yearly = CreateAccountSet(db(), QStringLiteral("年度帐套")).id;
    CreateAccountSet(db(), QStringLiteral("月度帐套"));
    // Emitting itemClicked chooses that set as a click would, and the dialog returns it.
    test::onModal<TfrmATSel>([](TfrmATSel* d) {
        d->accountSetList()->setCurrentRow(0);
        emit d->accountSetList()->itemClicked(d->accountSetList()->item(0));
    });
    const auto chosen = ChooseAccountSet(db());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id, yearly);
    EXPECT_EQ(chosen->name, QStringLiteral("年度帐套"));
    // Rejecting yields an empty result.
    test::onModal<TfrmATSel>([](TfrmATSel* d) { d->reject(); });
    EXPECT_FALSE(ChooseAccountSet(db()));

    // "确 定" takes the current set and is offered only when there is one; "取 消" takes none.
    test::onModal<TfrmATSel>([](TfrmATSel* d) {
        // OK requires a current row.
        d->accountSetList()->setCurrentRow(-1);
        EXPECT_FALSE(d->okButton()->isEnabled());
        d->accountSetList()->setCurrentRow(1);
        ASSERT_TRUE(d->okButton()->isEnabled());
        d->okButton()->click();
    });
    const auto byOk = ChooseAccountSet(db());
    ASSERT_TRUE(byOk);
    EXPECT_EQ(byOk->name, QStringLiteral("月度帐套"));
    test::onModal<TfrmATSel>([](TfrmATSel* d) {
        d->accountSetList()->setCurrentRow(0);
        // Cancel yields nothing even with a current row.
        d->cancelButton()->click();
    });
    EXPECT_FALSE(ChooseAccountSet(db()));
}

TEST_F(PayWindows, MainWindowOpensThePayWindowsAndClosingTheSetsClosesMembership) {
    // Registered before the main window is built, so its actions open the pay windows.
    registerPayWindows();
    app::TfrmMain m(db(), fixture().adminId());
    m.show();
    test::onModal<TfrmPostClass>([](TfrmPostClass* d) {
        EXPECT_EQ(d->mode(), TfrmPostClass::Mode::Manage);
        d->exitButton()->click();
    });
    // The level window runs modally in Manage mode and is left by its exit button. The other two
    // open as MDI children, hence two child windows.
    m.runAction(app::action::PostClass);
    m.runAction(app::action::ExamEmpSet);
    m.runAction(app::action::ExamAccTem);
    ASSERT_EQ(m.childWindows().size(), 2);
    // Exiting the account set window is expected to close the membership window as well.
    for (QMdiSubWindow* sub : m.childWindows())
        if (auto* sets = qobject_cast<TfrmExamAccTem*>(sub->widget())) sets->exitButton()->click();
    // Closed subwindows are deleted later. Delivering the deferred deletes first lets childWindows
    // reflect them.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(m.childWindows().isEmpty());
}
