// The staff register, its detail, filter and post-change windows, the custom-field and the
// dictionary windows, driven offscreen with scripted answers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "StaffUiFixture.h"
#include "UiTestSupport.h"
#include "app/ActionIndex.h"
#include "org/DataDictionary.h"
#include "org/OrgFixture.h"
#include "org/StaffListModel.h"
#include "org/StaffRegister.h"
#include "org/ui/StaffWindows.h"
#include "org/ui/TfrmChangePost.h"
#include "org/ui/TfrmDDMag.h"
#include "org/ui/TfrmEmpDetail.h"
#include "org/ui/TfrmEmpInfo.h"
#include "org/ui/TfrmEmpSearch.h"
#include "org/ui/TfrmSelfInfo.h"
#include "widgets/FrozenTableView.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/PathTreeView.h"
#include "widgets/TfrmEmpFilter.h"

using namespace zelta;
using org::TfrmEmpDetail;
using org::TfrmEmpInfo;
using org::TreeNode;
using test::expectSound;
using test::numbersIn;
using test::onModal;

namespace {

// Sends one key press per character, with the character as the event text and no key code; there
// is no release. sendEvent delivers it at once, so the text is in the widget when this returns.
void typeInto(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Replaces a line edit's text the way a user does (select all, type), so the window sees an
// edit.
void retype(QWidget* w, const QString& text) {
    // A non-line-edit fails here and returns from this helper only.
    auto* e = qobject_cast<QLineEdit*>(w);
    ASSERT_TRUE(e);
    e->selectAll();
    // del() removes the selection, so the field is empty before typing starts.
    e->del();
    typeInto(e, text);
}

class StaffWindows : public test::StaffUiTest {
  protected:
    QString numOf(qint64 eId) {
        return db()
            .scalar(QStringLiteral("select E_Num from Employee where E_ID=?"), {eId})
            .toString();
    }
};

}  // namespace

TEST_F(StaffWindows, CreateEditAndSuspendThroughTheWindows) {
    // Scope 3 with the administrator: the case where the contract search test shows both the tree
    // and the search.
    TfrmEmpInfo w(db(), 3, fixture().adminId());
    ASSERT_TRUE(w.selectNode(clerk.id));
    // The add command is off until a list is loaded.
    EXPECT_FALSE(w.addButton()->isEnabled()) << "commands wait for a loaded list";
    w.LoadCmdClick();
    ASSERT_TRUE(w.staffList().isOpen());
    EXPECT_EQ(w.staffList().rowCount(), 2);
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("共 2 人"));
    EXPECT_TRUE(w.addButton()->isEnabled());

    // 新 增: the detail window opens adding, on the selected post; a taken number is refused,
    // then the employee is saved with his placement, login and rights.
    onModal<TfrmEmpDetail>([&](TfrmEmpDetail* d) {
        EXPECT_EQ(d->state(), TfrmEmpDetail::State::Insert);
        EXPECT_EQ(qobject_cast<QLineEdit*>(d->editor(QStringLiteral("E_Post")))->text(),
                  clerk.text);
        EXPECT_EQ(qobject_cast<QLineEdit*>(d->editor(QStringLiteral("E_Dpt")))->text(), sales.text);
        typeInto(d->editor(QStringLiteral("E_Name")), QStringLiteral("赵六"));
        // 张三's number in lower case is still refused as a duplicate.
        typeInto(d->editor(QStringLiteral("E_Num")), numOf(zhang).toLower());
        auto* blood = qobject_cast<QComboBox*>(d->editor(QStringLiteral("E_BloodType")));
        blood->setCurrentIndex(blood->findText(QStringLiteral("AB型")));
        auto* nation = qobject_cast<QComboBox*>(d->editor(QStringLiteral("E_Nation")));
        // A fatal failure here leaves only the lambda, not the test.
        ASSERT_TRUE(nation->isEditable()) << "free text is allowed beside the list";
        nation->setEditText(QStringLiteral("未列出的民族"));
        d->SaveCmdClick();
        EXPECT_EQ(prompter.lastText(), QStringLiteral("员工编号有重复!"));
        EXPECT_EQ(d->state(), TfrmEmpDetail::State::Insert) << "the refused row stays open";
        retype(d->editor(QStringLiteral("E_Num")), QStringLiteral("Z06"));
        d->SaveCmdClick();
        EXPECT_EQ(d->state(), TfrmEmpDetail::State::Browse);
        EXPECT_GT(d->record().id, 0);
        // Closing the dialog lets AddCmdClick return to the checks below.
        d->reject();
    });
    // Opens the dialog, which the handler above then drives.
    w.AddCmdClick();
    EXPECT_EQ(w.staffList().rowCount(), 3);
    const auto created = db().selectOne(QStringLiteral("select * from Employee where E_Num='Z06'"));
    ASSERT_TRUE(created);
    const qint64 zhao = created->id(QStringLiteral("E_ID"));
    EXPECT_EQ(created->text(QStringLiteral("E_Name")), QStringLiteral("赵六"));
    EXPECT_EQ(created->text(QStringLiteral("E_BloodType")), QStringLiteral("AB型"));
    EXPECT_EQ(created->text(QStringLiteral("E_Nation")), QStringLiteral("未列出的民族"));
    EXPECT_EQ(created->text(QStringLiteral("E_Post")), clerk.text);
    // The placement row holds the post's id, and the login takes the staff number as its name.
    EXPECT_EQ(
        db().scalar(QStringLiteral("select ES_Post from EmpSys where E_ID=?"), {zhao}).toLongLong(),
        clerk.id);
    EXPECT_EQ(
        db().scalar(QStringLiteral("select U_Name from UserTable where E_ID=?"), {zhao}).toString(),
        QStringLiteral("Z06"));
    EXPECT_EQ(w.staffList().employeeIdAt(w.currentRow()), zhao)
        << "the new employee is the current row";
    expectSound(db());

    // 编 辑: typing starts the edit; the login name follows the staff number.
    onModal<TfrmEmpDetail>([&](TfrmEmpDetail* d) {
        EXPECT_EQ(d->record().id, zhao);
        EXPECT_EQ(d->state(), TfrmEmpDetail::State::Browse);
        EXPECT_FALSE(d->saveButton()->isEnabled());
        // Retyping in Browse turns the dialog to Edit; the next button stays off until the edit is
        // saved.
        retype(d->editor(QStringLiteral("E_Num")), QStringLiteral("Z07"));
        EXPECT_EQ(d->state(), TfrmEmpDetail::State::Edit);
        EXPECT_TRUE(d->saveButton()->isEnabled());
        EXPECT_FALSE(d->nextButton()->isEnabled()) << "no walking away from an open edit";
        d->SaveCmdClick();
        EXPECT_EQ(d->state(), TfrmEmpDetail::State::Browse);
        d->reject();
    });
    w.EditCmdClick();
    // The new number reaches both the employee and his login.
    EXPECT_EQ(numOf(zhao), QStringLiteral("Z07"));
    EXPECT_EQ(
        db().scalar(QStringLiteral("select U_Name from UserTable where E_ID=?"), {zhao}).toString(),
        QStringLiteral("Z07"));

    // 待岗: asked first; No leaves him, Yes suspends him and he leaves the list.
    prompter.answerNo();
    // No leaves the list at 3 rows.
    w.SuspendClick();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("确定要当前员工待岗吗?"));
    EXPECT_EQ(w.staffList().rowCount(), 3);
    prompter.answerYes();
    // Yes sets E_State to 1, drops his login row and removes him from the list.
    w.SuspendClick();
    EXPECT_EQ(w.staffList().rowCount(), 2);
    EXPECT_EQ(w.staffList().rowOf(zhao), -1);
    EXPECT_EQ(
        db().scalar(QStringLiteral("select E_State from Employee where E_ID=?"), {zhao}).toInt(),
        1);
    EXPECT_EQ(
        db().scalar(QStringLiteral("select count(*) from UserTable where E_ID=?"), {zhao}).toInt(),
        0);
    expectSound(db());

    // 待岗列表 and 岗位变动: he is listed there and put back on the northern post.
    w.SuspendedListClick();
    // Only Z07 is suspended, so the 待岗 list holds him alone.
    ASSERT_EQ(numbersIn(w.staffList()), QStringList{QStringLiteral("Z07")});
    onModal<org::TfrmChangePost>([&](org::TfrmChangePost* d) {
        EXPECT_EQ(d->mode(), org::TfrmChangePost::Reinstate);
        d->tree()->setCurrentItem(d->tree()->itemFor(north.id));
        // OK stays off while a unit is selected and turns on only for a post.
        EXPECT_FALSE(d->okButton()->isEnabled()) << "a unit is no post";
        d->tree()->setCurrentItem(d->tree()->itemFor(northPost.id));
        EXPECT_TRUE(d->okButton()->isEnabled());
        d->OKCmdClick();
    });
    w.ChangePostClick();
    // He is no longer suspended, so the re-read 待岗 list is empty.
    EXPECT_EQ(w.staffList().rowCount(), 0) << "the 待岗 list is read again";
    EXPECT_EQ(
        db().scalar(QStringLiteral("select E_Post from Employee where E_ID=?"), {zhao}).toString(),
        northPost.text);
    // Every scripted answer was used.
    EXPECT_EQ(prompter.unanswered(), 0);
    expectSound(db());
}

TEST_F(StaffWindows, DeleteAsksAndRemovesTheEmployee) {
    TfrmEmpInfo w(db(), 3, fixture().adminId());
    w.selectNode(clerk.id);
    w.LoadCmdClick();
    // Makes 李四 the current row, so he is the one deleted.
    w.setCurrentRow(w.staffList().rowOf(li));
    prompter.answerNo();
    // No keeps both rows; only the Yes below deletes.
    w.DelCmdClick();
    EXPECT_EQ(w.staffList().rowCount(), 2);
    prompter.answerYes();
    w.DelCmdClick();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("确实删除当前记录吗?"));
    // Only 张三 remains listed, and 李四's row is gone from the table.
    EXPECT_EQ(numbersIn(w.staffList()), QStringList{numOf(zhang)});
    EXPECT_EQ(
        db().scalar(QStringLiteral("select count(*) from Employee where E_ID=?"), {li}).toInt(), 0);
    expectSound(db());
}

TEST_F(StaffWindows, RefusalsOfTheStaffWindow) {
    TfrmEmpInfo w(db(), 3, fixture().adminId());
    // On a unit there is no post to add to.
    w.selectNode(sales.id);
    EXPECT_TRUE(w.pages()->isTabVisible(TfrmEmpInfo::UnitPage));
    EXPECT_FALSE(w.pages()->isTabVisible(TfrmEmpInfo::PostPage));
    w.LoadCmdClick();
    // 3 = 张三 and 李四 on 销售员 plus 王五 on 北区经理 below the unit.
    EXPECT_EQ(w.staffList().rowCount(), 3) << "the unit lists everyone below it";
    w.AddCmdClick();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("新增失败,无法确定岗位信息!"));

    // An empty list has nothing to edit.
    w.selectNode(northPost.id);
    EXPECT_FALSE(w.staffList().isOpen()) << "a new node closes the list";
    EXPECT_TRUE(w.pages()->isTabVisible(TfrmEmpInfo::PostPage));
    // Suspends 王五, the post's only employee, so the loaded list is empty.
    ASSERT_TRUE(org::SuspendEmployee(db(), wang));
    w.LoadCmdClick();
    EXPECT_EQ(w.staffList().rowCount(), 0);
    w.EditCmdClick();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("无可编辑信息!"));

    // The root has no unit or post page; with global scope it lists the whole organization.
    w.selectNode(test::OrgFixture(db()).root().id);
    EXPECT_TRUE(w.loadButton()->isEnabled());
    EXPECT_TRUE(w.pages()->isTabVisible(TfrmEmpInfo::StaffPage));
    EXPECT_FALSE(w.pages()->isTabVisible(TfrmEmpInfo::UnitPage));
    EXPECT_FALSE(w.pages()->isTabVisible(TfrmEmpInfo::PostPage));
}

TEST_F(StaffWindows, TheFilterNarrowsTheListAndLoadingClearsIt) {
    TfrmEmpInfo w(db(), 3, fixture().adminId());
    w.selectNode(sales.id);
    w.LoadCmdClick();
    ASSERT_EQ(w.staffList().rowCount(), 3);

    // An empty name is refused and the window stays; then a name that only 张三 has.
    onModal<widgets::TfrmEmpFilter>([&](widgets::TfrmEmpFilter* d) {
        // The filter is on with the name check set but nothing typed, which is refused.
        d->filterCheck()->setChecked(true);
        d->nameCheck()->setChecked(true);
        d->OKCmdClick();
        EXPECT_EQ(prompter.lastText(), QStringLiteral("姓名不能空！"));
        EXPECT_TRUE(d->isVisible());
        // "张" matches only 张三 of the three.
        typeInto(d->nameEdit(), QStringLiteral("张"));
        d->OKCmdClick();
    });
    w.FilterCmdClick();
    EXPECT_EQ(numbersIn(w.staffList()), QStringList{numOf(zhang)});
    // The filter label shows a non-empty text while a filter applies.
    EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("FilterLabel"))->text().isEmpty());

    // Heads only, on the 待岗 list too: the filter applies to whichever list is open.
    onModal<widgets::TfrmEmpFilter>([&](widgets::TfrmEmpFilter* d) {
        d->filterCheck()->setChecked(true);
        // Heads only also keeps just 张三, and the window keeps the flag in its filter.
        d->headCheck()->setChecked(true);
        d->OKCmdClick();
    });
    w.FilterCmdClick();
    EXPECT_EQ(numbersIn(w.staffList()), QStringList{numOf(zhang)});
    EXPECT_TRUE(w.staffFilter().headsOnly);

    // 取 消 leaves the list unfiltered; so does 载 入.
    onModal<widgets::TfrmEmpFilter>([](widgets::TfrmEmpFilter* d) { d->cancelButton()->click(); });
    w.FilterCmdClick();
    EXPECT_EQ(w.staffList().rowCount(), 3);
    onModal<widgets::TfrmEmpFilter>([](widgets::TfrmEmpFilter* d) {
        d->filterCheck()->setChecked(true);
        d->numberCheck()->setChecked(true);
        // Matches nobody, so the list is empty until 载 入 reloads it.
        d->numberEdit()->setText(QStringLiteral("no-such-number"));
        d->OKCmdClick();
    });
    w.FilterCmdClick();
    EXPECT_EQ(w.staffList().rowCount(), 0);
    w.LoadCmdClick();
    EXPECT_EQ(w.staffList().rowCount(), 3);
}

TEST_F(StaffWindows, ContractSearchIsOfferedToGlobalScopeOnly) {
    // The windows below run as 张三 instead of the administrator.
    const qint64 scoped = zhang;  // placed under 销售部
    struct Case {
        int scope;
        bool searchShown;
        bool treeShown;
    } cases[] = {{1, false, false}, {2, false, true}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        TfrmEmpInfo w(db(), c.scope, scoped);
        // Shown or not with the window's commands, whichever node is selected.
        EXPECT_EQ(w.searchButton()->isVisibleTo(&w), c.searchShown);
        EXPECT_EQ(w.tree()->topLevelItemCount() > 0, c.treeShown);
        // Scope 2 sees 张三's unit and what lies below it, but not the administrator's unit.
        if (c.scope == 2) {
            // The root with his own unit below it, and nothing of the administrator's unit.
            EXPECT_TRUE(w.tree()->itemFor(sales.id));
            EXPECT_TRUE(w.tree()->itemFor(northPost.id));
            EXPECT_FALSE(w.tree()->itemFor(fixture().adminUnitId()));
        }
    }

    // Global scope: the contracts ending in the period, suspended staff included.
    db().exec(QStringLiteral("update Employee set EP_EndTime=? where E_ID=?"),
              {QDate(2025, 3, 31), li});
    db().exec(QStringLiteral("update Employee set EP_EndTime=? where E_ID=?"),
              {QDate(2025, 5, 1), wang});
    ASSERT_TRUE(org::SuspendEmployee(db(), li));
    TfrmEmpInfo w(db(), 3, fixture().adminId());
    w.selectNode(clerk.id);
    w.LoadCmdClick();
    onModal<org::TfrmEmpSearch>([](org::TfrmEmpSearch* d) {
        d->fromEdit()->setNullableDate(QDate(2025, 3, 1));
        d->toEdit()->setNullableDate(QDate(2025, 3, 31));
        d->OKCmdClick();
    });
    w.SearchCmdClick();
    EXPECT_EQ(numbersIn(w.staffList()), QStringList{numOf(li)});
}

TEST_F(StaffWindows, DetailWindowAsksBeforeDroppingAnEditAndWalksTheList) {
    TfrmEmpInfo w(db(), 3, fixture().adminId());
    w.selectNode(sales.id);
    w.LoadCmdClick();
    w.setCurrentRow(0);
    // Opened at row 0 in edit mode on the current node, with an empty text for the last argument.
    TfrmEmpDetail d(db(), w.staffList(), 0, TfrmEmpDetail::EditMode, w.tree()->currentNode(),
                    QString());
    EXPECT_EQ(d.record().id, w.staffList().employeeIdAt(0));
    // At row 0 the first button is off; last goes to row 2, the third of the three rows, where
    // next is off.
    EXPECT_FALSE(d.firstButton()->isEnabled());
    d.lastButton()->click();
    EXPECT_EQ(d.currentRow(), 2);
    EXPECT_FALSE(d.nextButton()->isEnabled());
    d.priorButton()->click();
    EXPECT_EQ(d.record().id, w.staffList().employeeIdAt(1));

    // Shown, so the isVisible checks after the exit button mean something.
    d.show();
    retype(d.editor(QStringLiteral("E_Name")), QStringLiteral("改名"));
    prompter.answerNo();
    // No keeps the dialog open and still in Edit.
    d.exitButton()->click();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您改动的数据还未提交,确定退出吗?"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.state(), TfrmEmpDetail::State::Edit);
    prompter.answerYes();
    d.exitButton()->click();
    EXPECT_FALSE(d.isVisible());
    // Yes closes the dialog without saving, so the stored name is unchanged.
    EXPECT_NE(db().scalar(QStringLiteral("select E_Name from Employee where E_ID=?"),
                          {w.staffList().employeeIdAt(1)})
                  .toString(),
              QStringLiteral("改名"));
}

TEST_F(StaffWindows, CaptionsAndDictionaryValuesReachTheDetailWindow) {
    // The custom-field window: typing starts an edit, 保 存 writes it.
    {
        org::TfrmSelfInfo s(db());
        EXPECT_FALSE(s.saveButton()->isEnabled());
        // Captions 1 and 11 are retyped and saved; the detail window below must show them.
        retype(s.captionEdit(1), QStringLiteral("工牌号"));
        retype(s.captionEdit(11), QStringLiteral("转正日期"));
        EXPECT_TRUE(s.saveButton()->isEnabled());
        s.SaveCmdClick();
        EXPECT_FALSE(s.isEditing());
        // An unsaved change asks before closing.
        s.show();
        // Caption 2 is changed and the window closed without saving, so it keeps its default.
        retype(s.captionEdit(2), QStringLiteral("未保存"));
        prompter.answerYes();
        s.exitButton()->click();
        EXPECT_EQ(prompter.lastText(), QStringLiteral("您更改的数据还未保存,确定退出吗?"));
    }

    // The dictionary window: a value added to 民族 is offered next time the form opens.
    {
        org::TfrmDDMag m(db());
        int nation = -1;
        // Finds 民族 by its text; the last match wins.
        for (int i = 0; i < m.dictionaryList()->topLevelItemCount(); ++i)
            if (m.dictionaryList()->topLevelItem(i)->text(0) == QStringLiteral("民族")) nation = i;
        ASSERT_GE(nation, 0);
        m.selectDictionary(nation);
        EXPECT_EQ(m.openTable(), QStringLiteral("E_Nation"));
        const int before = m.grid()->rowCount();
        // The new row appears at index `before`, where the value is typed in.
        m.AddCmdClick();
        EXPECT_TRUE(m.isEditing());
        EXPECT_FALSE(m.addButton()->isEnabled());
        m.grid()->item(before, 0)->setText(QStringLiteral("新民族"));
        m.SaveCmdClick();
        EXPECT_FALSE(m.isEditing());
        EXPECT_EQ(m.grid()->rowCount(), before + 1);
    }

    TfrmEmpInfo w(db(), 3, fixture().adminId());
    w.selectNode(clerk.id);
    w.LoadCmdClick();
    // Built after both windows closed, so it reads the saved captions and the new dictionary
    // value.
    TfrmEmpDetail d(db(), w.staffList(), 0, TfrmEmpDetail::EditMode, w.tree()->currentNode(),
                    sales.text);
    EXPECT_EQ(d.customCaption(1)->text(), QStringLiteral("工牌号"));
    EXPECT_EQ(d.customCaption(11)->text(), QStringLiteral("转正日期"));
    EXPECT_EQ(d.customCaption(2)->text(), QStringLiteral("自定义2"))
        << "the unsaved caption was dropped";
    auto* nation = qobject_cast<QComboBox*>(d.editor(QStringLiteral("E_Nation")));
    EXPECT_GE(nation->findText(QStringLiteral("新民族")), 0);
}

TEST_F(StaffWindows, DictionaryRowNamingAnotherTableIsNeverOpened) {
    // A dictionary entry pointing at the login table; the assertion below checks that it appears
    // last in the list.
    db().exec(QStringLiteral(
        "insert into DDMagTable(TableName,TableCode) values ('登录表','UserTable')"));
    org::TfrmDDMag m(db());
    const int last = m.dictionaryList()->topLevelItemCount() - 1;
    ASSERT_EQ(m.dictionaryList()->topLevelItem(last)->text(0), QStringLiteral("登录表"));
    m.selectDictionary(last);
    EXPECT_EQ(prompter.lastText(), org::notADictionaryMessage(QStringLiteral("UserTable")));
    EXPECT_TRUE(m.openTable().isEmpty());
    EXPECT_EQ(m.grid()->rowCount(), 0) << "nothing of the table is shown";
    EXPECT_FALSE(m.addButton()->isEnabled());
    EXPECT_FALSE(m.deleteButton()->isEnabled());
    // Both commands are called directly although their buttons are off, and UserTable's row count
    // must not change.
    m.AddCmdClick();
    m.DelCmdClick();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from UserTable")).toInt(), 4);
}

TEST_F(StaffWindows, MainWindowActionsOpenTheStaffWindows) {
    // Registered before the main window is built, so its actions can open the staff windows.
    org::registerStaffWindows();
    app::TfrmMain main(db(), fixture().adminId());
    main.runAction(app::action::EmpInfo);
    // The second run of the same action leaves only one staff sub-window.
    main.runAction(app::action::EmpInfo);
    int staffWindows = 0;
    for (QMdiSubWindow* sub : main.childWindows())
        if (qobject_cast<TfrmEmpInfo*>(sub->widget())) ++staffWindows;
    EXPECT_EQ(staffWindows, 1);

    bool selfInfoOpened = false, dictionaryOpened = false;
    // The handlers are set before each action and close the dialog by rejecting it.
    onModal<org::TfrmSelfInfo>([&](org::TfrmSelfInfo* s) {
        selfInfoOpened = true;
        s->reject();
    });
    main.runAction(app::action::SelfInfo);
    onModal<org::TfrmDDMag>([&](org::TfrmDDMag* m) {
        dictionaryOpened = true;
        m->reject();
    });
    main.runAction(app::action::DDMag);
    EXPECT_TRUE(selfInfoOpened);
    EXPECT_TRUE(dictionaryOpened);
}
