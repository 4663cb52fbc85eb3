// The organization, permission and detail windows, driven offscreen with scripted answers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>
#include <map>
#include <set>

#include "TestDatabase.h"
#include "UiTestSupport.h"
#include "app/ActionIndex.h"
#include "app/ui/TfrmMain.h"
#include "db/PasswordHash.h"
#include "org/OrgFixture.h"
#include "org/ui/OrgWindows.h"
#include "org/ui/PostDetailsPanel.h"
#include "org/ui/TfrmOgnSet.h"
#include "org/ui/TfrmResetPwd.h"
#include "org/ui/TfrmRight.h"
#include "org/ui/UnitDetailsPanel.h"
#include "org/ui/UserListModel.h"
#include "widgets/PathTreeView.h"
#include "widgets/ScriptedPrompter.h"

using namespace zelta;
using org::TfrmOgnSet;
using org::TreeNode;
using test::OrgFixture;
using test::TestDatabase;

namespace {

// Looks only at the direct children of parent and returns the first whose column-0 text matches,
// or nullptr. Callers must pass the exact parent, since grandchildren are never searched.
QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text) return parent->child(i);
    return nullptr;
}

// Walks the whole tree at every depth and counts the items whose node has the given class.
// QTreeWidgetItemIterator takes a non-const tree, hence the const_cast; nothing is changed through
// it.
int itemsOfClass(const widgets::PathTreeView* tree, int idClass) {
    int n = 0;
    for (QTreeWidgetItemIterator it(const_cast<widgets::PathTreeView*>(tree)); *it; ++it)
        if (widgets::PathTreeView::nodeOf(*it).idClass == idClass) ++n;
    return n;
}

// The boxes that told the user something (input boxes and questions aside).
QStringList messages(const widgets::ScriptedPrompter& p) {
    QStringList out;
    // Keeps the order in which the prompter showed the boxes, so front() is the earliest message.
    for (const auto& s : p.shown())
        if (s.icon != widgets::Prompter::Icon::Question) out << s.text;
    return out;
}

// Sends one key press per character, carrying the character as the event text, so the widget sees
// it as typing. A QLineEdit inserts such text at the cursor and emits textEdited, which setText
// would not. No key releases are sent.
void typeInto(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

}  // namespace

// Drives the organization window only through its menu entries, with answers queued in advance,
// then checks both the tree items and the rows written to the database.
TEST(OrgWindows, AddRenameAndDeleteThroughTheOrganizationWindow) {
    TestDatabase t;
    auto& db = t.db();
    // The window is never handed this prompter, yet its boxes take the answers queued here.
    widgets::ScriptedPrompter prompter;
    TfrmOgnSet w(db);
    auto* tree = w.tree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), QStringLiteral("测试公司"));
    ASSERT_TRUE(childNamed(root, QStringLiteral("综合部"))) << "the administrator's unit is shown";

    // A child unit of the root, a unit under it and a post in that one.
    tree->setCurrentItem(root);
    // Each answerText queues one text for the next input box, and triggering the entry consumes
    // it.
    prompter.answerText(QStringLiteral("研发中心"));
    w.entry(TfrmOgnSet::AddChildUnit)->trigger();
    QTreeWidgetItem* centre = childNamed(root, QStringLiteral("研发中心"));
    ASSERT_TRUE(centre);
    // The new unit becomes the current item. That is why the next AddChildUnit, with no
    // setCurrentItem in between, lands under the centre, and why the post lands under the software
    // unit.
    EXPECT_EQ(tree->currentItem(), centre);
    prompter.answerText(QStringLiteral("软件部"));
    w.entry(TfrmOgnSet::AddChildUnit)->trigger();
    QTreeWidgetItem* software = childNamed(centre, QStringLiteral("软件部"));
    ASSERT_TRUE(software);
    prompter.answerText(QStringLiteral("工程师"));
    w.entry(TfrmOgnSet::AddPost)->trigger();
    QTreeWidgetItem* engineer = childNamed(software, QStringLiteral("工程师"));
    ASSERT_TRUE(engineer);
    const TreeNode post = widgets::PathTreeView::nodeOf(engineer);
    EXPECT_EQ(post.idClass, org::PostNode);
    // Root, centre, software unit, post: the post sits three steps below the root, and its level
    // reads 3.
    EXPECT_EQ(post.level, 3);
    // The post's name is stored in Post under the tree node's id, so the same id finds both rows.
    EXPECT_EQ(
        db.scalar(QStringLiteral("select P_Name from Post where ST_ID=?"), {post.id}).toString(),
        QStringLiteral("工程师"));
    // A sibling of 软件部.
    tree->setCurrentItem(software);
    prompter.answerText(QStringLiteral("测试部"));
    // A sibling is added under the current item's parent, here the centre.
    w.entry(TfrmOgnSet::AddSiblingUnit)->trigger();
    EXPECT_TRUE(childNamed(centre, QStringLiteral("测试部")));
    EXPECT_TRUE(messages(prompter).isEmpty()) << messages(prompter).join('|').toStdString();
    // Four input boxes were shown, in this order: centre (0), software unit (1), post (2), sibling
    // (3). No other box appeared.
    ASSERT_EQ(prompter.shown().size(), 4u);
    EXPECT_EQ(prompter.shown()[0].caption, QStringLiteral("添加组织机构"));
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral("组织机构名称："));
    EXPECT_EQ(prompter.shown()[2].caption, QStringLiteral("添加岗位"));
    EXPECT_EQ(prompter.shown()[2].text, QStringLiteral("岗位名称："));

    // Rename the centre; a cancelled box keeps the name and writes nothing.
    const TreeNode centreNode = widgets::PathTreeView::nodeOf(centre);
    // The node is taken before the rename, because afterwards the row is found by id rather than
    // by the changed text.
    tree->setCurrentItem(centre);
    prompter.answerText(QStringLiteral("技术中心"));
    w.entry(TfrmOgnSet::RenameUnit)->trigger();
    EXPECT_EQ(centre->text(0), QStringLiteral("技术中心"));
    EXPECT_EQ(
        db.scalar(QStringLiteral("select O_Name from Organize where ST_ID=?"), {centreNode.id})
            .toString(),
        QStringLiteral("技术中心"));
    // A cancelled input box leaves the item's text as it was.
    prompter.answerCancel();
    w.entry(TfrmOgnSet::RenameUnit)->trigger();
    EXPECT_EQ(centre->text(0), QStringLiteral("技术中心"));

    // Deleting the centre is refused while it has children; the post goes after a Yes, not
    // after a No.
    prompter.answerYes();
    // The queued Yes answers the confirmation question. The check for child units and posts only
    // comes after it, so a refused delete still shows two boxes: the question, then a warning.
    w.entry(TfrmOgnSet::DeleteUnit)->trigger();
    EXPECT_TRUE(prompter.saw(QStringLiteral("确实要删除该机构吗？")));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("删除失败！当前机构下存在子机构，或岗位。"));
    EXPECT_EQ(prompter.shown().back().caption, widgets::Prompter::captionWarning());
    tree->setCurrentItem(engineer);
    // No at the confirmation leaves the post in the tree.
    prompter.answerNo();
    w.entry(TfrmOgnSet::DeletePost)->trigger();
    EXPECT_TRUE(childNamed(software, QStringLiteral("工程师")));
    prompter.answerYes();
    w.entry(TfrmOgnSet::DeletePost)->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("删除成功！"));
    EXPECT_FALSE(childNamed(software, QStringLiteral("工程师")));
    // The deleted post's SysTree row is removed entirely, not just flagged.
    EXPECT_EQ(
        db.scalar(QStringLiteral("select count(*) from SysTree where ST_ID=?"), {post.id}).toInt(),
        0);
    // Once its only post is deleted, the software unit's ST_UseFlag reads 0.
    EXPECT_EQ(db.scalar(QStringLiteral("select ST_UseFlag from SysTree where ST_ID=?"),
                        {widgets::PathTreeView::nodeOf(software).id})
                  .toInt(),
              0);
    // Every box shown got a scripted answer, and none of the queued answers was left over.
    EXPECT_EQ(prompter.unanswered(), 0);
    EXPECT_EQ(prompter.pendingAnswers(), 0);
}

// Every menu entry is checked both ways for each node kind: the listed entries must be visible and
// all others hidden.
TEST(OrgWindows, TheMenuOffersWhatTheNodeAllows) {
    TestDatabase t;
    widgets::ScriptedPrompter prompter;
    TfrmOgnSet w(t.db());
    QTreeWidgetItem* root = w.tree()->topLevelItem(0);
    // The fixture's root has, as its first child, the administrator's unit with a post under it.
    QTreeWidgetItem* unit = root->child(0);
    QTreeWidgetItem* post = unit->child(0);
    ASSERT_TRUE(post);
    using E = TfrmOgnSet;
    // One row per node kind: a label for failure output, the item, and the entries expected to be
    // visible.
    struct Case {
        const char* what;
        QTreeWidgetItem* item;
        std::vector<TfrmOgnSet::MenuEntry> shown;
    } cases[] = {
        {"root", root, {E::AddChildUnit, E::Refresh}},
        {"unit",
         unit,
         {E::AddSiblingUnit, E::AddChildUnit, E::RenameUnit, E::DeleteUnit, E::AddPost, E::Refresh,
          E::ShowPosts}},
        {"post", post, {E::RenamePost, E::DeletePost, E::Refresh, E::ShowPosts}},
    };
    for (const Case& c : cases) {
        // prepareMenu is called directly with the node, so visibility is checked without the menu
        // being opened.
        w.prepareMenu(widgets::PathTreeView::nodeOf(c.item));
        for (int e = 0; e < TfrmOgnSet::EntryCount; ++e) {
            // The int e compares against the MenuEntry values, so every index up to EntryCount is
            // tested.
            const bool expected = std::find(c.shown.begin(), c.shown.end(), e) != c.shown.end();
            EXPECT_EQ(w.entry(TfrmOgnSet::MenuEntry(e))->isVisible(), expected)
                << c.what << " entry " << e;
        }
    }

    // Unticking "显示岗位" reloads the tree without posts; ticking brings them back.
    EXPECT_GT(itemsOfClass(w.tree(), org::PostNode), 0);
    // ShowPosts starts checked. Each trigger toggles it and reloads the whole tree.
    w.entry(TfrmOgnSet::ShowPosts)->trigger();
    EXPECT_FALSE(w.entry(TfrmOgnSet::ShowPosts)->isChecked());
    EXPECT_EQ(itemsOfClass(w.tree(), org::PostNode), 0);
    EXPECT_GT(itemsOfClass(w.tree(), org::UnitNode), 0);
    w.entry(TfrmOgnSet::ShowPosts)->trigger();
    EXPECT_GT(itemsOfClass(w.tree(), org::PostNode), 0);
    // Neither preparing the menu nor the two reloads showed any box.
    EXPECT_TRUE(prompter.shown().empty());

    // The root cannot be renamed or deleted from the keyboard either: the entries are hidden.
    // (The reloads replaced every item: take the root afresh.)
    w.tree()->setCurrentItem(w.tree()->topLevelItem(0));
    // Changing the current item alone updates the entries' visibility, without prepareMenu being
    // called.
    EXPECT_FALSE(w.entry(TfrmOgnSet::RenameUnit)->isVisible());
    EXPECT_FALSE(w.entry(TfrmOgnSet::DeleteUnit)->isVisible());
}

// Grants two actions to two of three employees. It then diffs UserRight before and after to prove
// that exactly the four pairs changed and nothing else.
TEST(OrgWindows, GrantingTwoActionsToTwoEmployeesChangesFourRows) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode unit = f.unit(f.root(), QStringLiteral("销售部"));
    const TreeNode post = f.post(unit, QStringLiteral("销售员"));
    const qint64 a = f.employee(unit, post, QStringLiteral("甲"));
    const qint64 b = f.employee(unit, post, QStringLiteral("乙"));
    f.employee(unit, post, QStringLiteral("丙"));
    // Maps each (employee, action) pair to UR_IsRight as read by yesNo. The std::map keeps the
    // keys ordered, so two snapshots compare with ==.
    const auto snapshot = [&] {
        std::map<std::pair<qint64, int>, int> m;
        for (const db::Row& r : db.select(QStringLiteral(
                 "select E_ID,F_Actions,UR_IsRight from UserRight order by E_ID,F_Actions")))
            m[{r.id(QStringLiteral("E_ID")), r.integer(QStringLiteral("F_Actions"))}] =
                r.yesNo(QStringLiteral("UR_IsRight"));
        return m;
    };

    widgets::ScriptedPrompter prompter;
    org::TfrmRight w(db);
    auto* model = w.staffModel();
    auto* grid = w.staffGrid();
    // itemFor finds the tree item by node id. Load then fills the staff grid with the unit's three
    // employees.
    w.tree()->setCurrentItem(w.tree()->itemFor(unit.id));
    w.loadButton()->click();
    ASSERT_TRUE(model->isOpen());
    ASSERT_EQ(model->rowCount(), 3);
    // Column 0 holds each employee's data scope.
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("数据权限"));
    EXPECT_EQ(model->index(model->rowOf(a), org::UserListModel::Unit).data().toString(),
              QStringLiteral("销售部"));

    // Select 甲 and 乙; 乙 is the current row, so the rights list shows his.
    auto* sel = grid->selectionModel();
    // select adds the first employee's row. setCurrentIndex with Select then adds the second row
    // and makes it current, so both are selected and the rights list follows the current one.
    sel->select(model->index(model->rowOf(a), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->setCurrentIndex(model->index(model->rowOf(b), 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The rights list holds 26 actions, one top-level item each.
    ASSERT_EQ(w.rightsList()->topLevelItemCount(), 26);
    // Choose actions 3 and 7.
    for (int i = 0; i < 26; ++i) {
        QTreeWidgetItem* item = w.rightsList()->topLevelItem(i);
        // Rows 3 and 7 are selected, and selectedActions returns the same numbers, so here a row's
        // index is its action number.
        item->setSelected(i == 3 || i == 7);
    }
    EXPECT_EQ(w.selectedActions(), (QList<int>{3, 7}));

    const auto before = snapshot();
    w.grantAction()->trigger();
    const auto after = snapshot();
    std::set<std::pair<qint64, int>> changed;
    // before.at throws for a key absent from the first snapshot. The grant must therefore change
    // existing rows only and add none.
    for (const auto& [key, value] : after)
        if (before.at(key) != value) changed.insert(key);
    EXPECT_EQ(changed, (std::set<std::pair<qint64, int>>{{a, 3}, {a, 7}, {b, 3}, {b, 7}}));
    // A granted right reads as -1 through yesNo.
    for (const auto& key : changed) EXPECT_EQ(after.at(key), -1);
    // After the grant the rights list is refilled for the current employee and keeps the actions
    // that were selected.
    EXPECT_EQ(w.rightsList()->topLevelItemCount(), 26)
        << "the list shows the current employee again";
    EXPECT_TRUE(w.rightsList()->topLevelItem(3)->isSelected()) << "the chosen actions stay chosen";

    // Withdrawing them again restores the rows.
    w.withdrawAction()->trigger();
    // Withdrawing acts on the same employees and actions and brings every row back to its first
    // snapshot value.
    EXPECT_EQ(snapshot(), before);

    // Data scope for the two selected: the grid shows the new caption at once.
    w.scopeAction(3)->trigger();
    // scopeAction(3) writes UR_DBRight=3 for both selected employees. The grid's caption changes
    // without a reload, and the selection survives.
    EXPECT_EQ(model->index(model->rowOf(a), org::UserListModel::DataScope).data().toString(),
              QStringLiteral("全局"));
    EXPECT_EQ(model->index(model->rowOf(b), org::UserListModel::DataScope).data().toString(),
              QStringLiteral("全局"));
    EXPECT_EQ(db.scalar(QStringLiteral(
                            "select count(*) from UserTable where UR_DBRight=3 and E_ID in (?,?)"),
                        {a, b})
                  .toInt(),
              2);
    EXPECT_EQ(w.selectedEmployees().size(), 2) << "the same rows stay selected";

    // Another tree node empties both lists.
    w.tree()->setCurrentItem(w.tree()->itemFor(post.id));
    // Choosing another tree node closes the staff model and clears the rights list.
    EXPECT_FALSE(model->isOpen());
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(w.rightsList()->topLevelItemCount(), 0);
    // With no employee selected, granting changes nothing.
    w.loadButton()->click();
    // Loading the post leaves no row selected, so the grant has no employee to act on.
    w.grantAction()->trigger();
    EXPECT_EQ(snapshot(), before);
    // Over the whole test no box told the user anything. Questions and input boxes are not
    // counted.
    EXPECT_TRUE(messages(prompter).isEmpty()) << messages(prompter).join('|').toStdString();
}

// Edits unit and post numbers by simulated typing and covers saving, cancelling, switching units,
// and a save whose row has vanished.
TEST(OrgWindows, DetailPanelsEditSaveAndCancel) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode unit = f.unit(f.root(), QStringLiteral("研发部"));
    const TreeNode other = f.unit(f.root(), QStringLiteral("市场部"));
    const TreeNode post = f.post(unit, QStringLiteral("工程师"));
    widgets::ScriptedPrompter prompter;

    org::UnitDetailsPanel u(db);
    // The panel stays disabled until a unit is shown.
    EXPECT_FALSE(u.isEnabled());
    u.showUnit(unit.id);
    EXPECT_TRUE(u.isEnabled());
    // Save is offered only once an edit has been made.
    EXPECT_FALSE(u.saveButton()->isEnabled());
    typeInto(u.numberEdit(), QStringLiteral("D01"));
    EXPECT_TRUE(u.isEditing());
    EXPECT_TRUE(u.saveButton()->isEnabled());
    u.saveButton()->click();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("保存成功!"));
    EXPECT_FALSE(u.saveButton()->isEnabled());
    EXPECT_EQ(db.scalar(QStringLiteral("select O_Number from Organize where ST_ID=?"), {unit.id})
                  .toString(),
              QStringLiteral("D01"));

    // Cancel restores the saved text; another unit drops unsaved edits without a question.
    typeInto(u.numberEdit(), QStringLiteral("X"));
    // Typing appends to the field, so it holds D01X until Cancel restores the stored D01.
    u.cancelButton()->click();
    EXPECT_EQ(u.numberEdit()->text(), QStringLiteral("D01"));
    EXPECT_FALSE(u.isEditing());
    typeInto(u.numberEdit(), QStringLiteral("Y"));
    // Counting the boxes before and after shows that switching units asked no question.
    const auto shownBefore = prompter.shown().size();
    u.showUnit(other.id);
    EXPECT_EQ(prompter.shown().size(), shownBefore);
    // The other unit has no stored number, so the field comes up empty. The unsaved Y never
    // reached the database.
    EXPECT_EQ(u.numberEdit()->text(), QString());
    EXPECT_EQ(db.scalar(QStringLiteral("select O_Number from Organize where ST_ID=?"), {unit.id})
                  .toString(),
              QStringLiteral("D01"));

    org::PostDetailsPanel p(db);
    p.showPost(post.id);
    typeInto(p.numberEdit(), QStringLiteral("P9"));
    p.saveButton()->click();
    EXPECT_EQ(
        db.scalar(QStringLiteral("select P_Number from Post where ST_ID=?"), {post.id}).toString(),
        QStringLiteral("P9"));
    // A post that disappeared under the panel: the save fails and the edit stays open.
    typeInto(p.numberEdit(), QStringLiteral("0"));
    // The field now holds P90. Deleting the Post row underneath the panel makes the next save
    // fail.
    db.exec(QStringLiteral("delete from Post where ST_ID=?"), {post.id});
    p.saveButton()->click();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("保存失败!"));
    EXPECT_EQ(prompter.shown().back().caption, widgets::Prompter::captionError());
    // After a failed save the panel stays in editing, so the edit can still be saved or cancelled.
    EXPECT_TRUE(p.isEditing());
}

// UiTest supplies db(), fixture() and the prompter used below.
class OrgMainWindowTest : public test::UiTest {};

TEST_F(OrgMainWindowTest, ActionsZeroOneAndTwoOpenTheOrganizationWindows) {
    // Registered before the main window is built. The test then expects all three actions to be
    // enabled.
    org::registerOrgWindows();
    app::TfrmMain main(db(), fixture().adminId());
    for (int a : {app::action::OpRight, app::action::CInfo, app::action::OgnInfo})
        ASSERT_TRUE(main.action(a)->isEnabled()) << a;

    bool organization = false, rights = false;
    // onModal installs a handler for the next modal window of that type. It runs while runAction
    // blocks in that window, so it must be installed first. It records its findings in flags that
    // are checked after runAction returns.
    test::onModal<org::TfrmOgnSet>([&](org::TfrmOgnSet* w) {
        // A single top-level item means the tree shows one root.
        organization = w->windowTitle() == QStringLiteral("组织机构设置") &&
                       w->tree()->topLevelItemCount() == 1;
        w->exitButton()->click();
    });
    main.runAction(app::action::OgnInfo);
    test::onModal<org::TfrmRight>([&](org::TfrmRight* w) {
        rights = w->windowTitle() == QStringLiteral("员工权限设置") &&
                 w->tree()->topLevelItemCount() == 1;
        // reject closes the dialog as Cancel would.
        w->reject();
    });
    main.runAction(app::action::OpRight);
    EXPECT_TRUE(organization);
    EXPECT_TRUE(rights);

    // CInfo asks for the company name in one input box and stores it as ST_Info on the SysTree row
    // whose class is 0.
    prompter.answerText(QStringLiteral("新世纪科技有限公司"));
    main.runAction(app::action::CInfo);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].caption, QStringLiteral("单位/公司名称"));
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral("单位/公司名称："));
    EXPECT_EQ(
        db().scalar(QStringLiteral("select ST_Info from SysTree where ST_IDClass=0")).toString(),
        QStringLiteral("新世纪科技有限公司"));
}

namespace {

// Saves what a window shows when ZELTA_SHOT_DIR names a folder (for looking at, not checked).
void shoot(QWidget* w, const char* name) {
    // Nothing is written unless the variable names a folder.
    const QString dir = qEnvironmentVariable("ZELTA_SHOT_DIR");
    // The picture is saved as name plus .png in that folder.
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

}  // namespace

// Resets passwords for two selected employees three ways: cancelled, generated, and typed. Each
// time it checks what is stored and what the messages reveal.
TEST(OrgWindows, ResettingPasswordsOfTwoEmployeesShowsAGeneratedPasswordOnce) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode unit = f.unit(f.root(), QStringLiteral("销售部"));
    const TreeNode post = f.post(unit, QStringLiteral("销售员"));
    const qint64 a = f.employee(unit, post, QStringLiteral("甲"));
    const qint64 b = f.employee(unit, post, QStringLiteral("乙"));
    const qint64 c = f.employee(unit, post, QStringLiteral("丙"));

    widgets::ScriptedPrompter prompter;
    org::TfrmRight w(db);
    w.show();
    w.tree()->setCurrentItem(w.tree()->itemFor(unit.id));
    w.loadButton()->click();
    auto* model = w.staffModel();
    auto* sel = w.staffGrid()->selectionModel();
    // Only the first two employees are selected. The third is left out to prove it is untouched.
    sel->select(model->index(model->rowOf(a), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(model->index(model->rowOf(b), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    shoot(&w, "permission-window");
    // Reads an employee's stored U_Pwd value. The fixture's employees start with an empty one.
    const auto stored = [&](qint64 id) {
        return db.scalar(QStringLiteral("select U_Pwd from UserTable where E_ID=?"), {id})
            .toString();
    };

    // Cancelled: nothing changes.
    test::onModal<org::TfrmResetPwd>([](org::TfrmResetPwd* d) { d->cancelButton()->click(); });
    // A cancelled dialog writes nothing, so the stored value is still empty.
    w.resetPasswordAction()->trigger();
    EXPECT_TRUE(stored(a).isEmpty());

    // Generated: shown once in the message, stored only as a one-time hash.
    test::onModal<org::TfrmResetPwd>([](org::TfrmResetPwd* d) {
        // Generating is the preselected choice.
        EXPECT_EQ(d->windowTitle(), QStringLiteral("重置密码"));
        EXPECT_TRUE(d->generateChoice()->isChecked());
        shoot(d, "reset-password-dialog");
        d->okButton()->click();
    });
    w.resetPasswordAction()->trigger();
    // The generated password appears in exactly one message, which covers both employees.
    ASSERT_EQ(messages(prompter).size(), 1) << messages(prompter).join('|').toStdString();
    const QString shown = messages(prompter).front();
    const QString marker = QStringLiteral("一次性密码：");
    ASSERT_TRUE(shown.contains(marker)) << shown.toStdString();
    // Takes the 10 characters after the marker, the length this test expects a generated password
    // to have.
    const QString password = shown.mid(shown.indexOf(marker) + marker.size(), 10);
    for (qint64 id : {a, b}) {
        // Both employees get a hash of the same password, marked as one that must be changed. The
        // plain text appears nowhere in the stored value.
        EXPECT_TRUE(db::mustChangePassword(stored(id)));
        EXPECT_TRUE(db::verifyPassword(stored(id), password));
        EXPECT_FALSE(stored(id).contains(password));
    }
    EXPECT_TRUE(stored(c).isEmpty()) << "only the selected employees";

    // Typed by the administrator: a blank one is refused in the dialog, then his own is used
    // and not repeated back.
    prompter.clear();
    // The recorded boxes were cleared just before, so the checks below see only this round's
    // boxes.
    test::onModal<org::TfrmResetPwd>([&](org::TfrmResetPwd* d) {
        d->typeChoice()->setChecked(true);
        // Clicking OK with the typed choice and an empty field shows a warning and keeps the
        // dialog open. The handler can then fill the field and click again.
        d->okButton()->click();
        EXPECT_TRUE(prompter.saw(QStringLiteral("请输入新密码！")));
        d->passwordEdit()->setText(QStringLiteral(" Start-2024 "));
        d->okButton()->click();
    });
    w.resetPasswordAction()->trigger();
    // The surrounding spaces are dropped before hashing, so the trimmed text verifies.
    EXPECT_TRUE(db::verifyPassword(stored(a), QStringLiteral("Start-2024")));
    EXPECT_TRUE(db::mustChangePassword(stored(a)));
    // No message repeats the password the administrator typed.
    for (const QString& m : messages(prompter))
        EXPECT_FALSE(m.contains(QStringLiteral("Start-2024")));
}
