// Finding one node or one person in the shared tree view and in the employee picker, typed
// as a user types it.
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidgetItemIterator>

#include "UiTestSupport.h"
#include "org/OrgFixture.h"
#include "org/StaffListModel.h"
#include "org/ui/TfrmEmpInfo.h"
#include "org/ui/TfrmOgnSet.h"
#include "org/ui/TfrmRight.h"
#include "setup/OrgGenerator.h"
#include "widgets/EmployeePicker.h"
#include "widgets/FrozenTableView.h"
#include "widgets/PathTreeView.h"

using namespace zelta;
using org::TreeNode;

namespace {

TreeNode nodeOf(const setup::GeneratedUnit& u) {
    TreeNode n;
    n.id = u.id;
    n.idClass = org::UnitNode;
    n.level = u.level;
    n.path = u.path;
    n.text = u.name;
    return n;
}

int itemsMade(widgets::PathTreeView* tree) {
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++n;
    return n;
}

// A generated organization of a few hundred nodes over four levels; on two of its deepest
// units a post "质检专员", and on the second of them 赵质检 with the staff number Q-7788.
// 销售部甲 and 销售部乙 are two units at the top, each with someone a search can tell apart.
class TreeSearch : public test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        setup::OrgGeneratorParams p;
        p.units = 100;
        p.employees = 200;
        generated = setup::generateOrganization(db(), p);
        std::vector<TreeNode> deepest;
        for (const auto& u : generated.units)
            if (u.level == 4) deepest.push_back(nodeOf(u));
        ASSERT_GE(deepest.size(), 2u);
        test::OrgFixture f(db());
        firstDeep = deepest.front();
        secondDeep = deepest.back();
        firstQc = f.post(firstDeep, QStringLiteral("质检专员"));
        secondQc = f.post(secondDeep, QStringLiteral("质检专员"));
        zhao = f.employee(secondDeep, secondQc, QStringLiteral("赵质检"));
        db().exec(QStringLiteral("update Employee set E_Num='Q-7788' where E_ID=?"), {zhao});

        unitA = f.unit(f.root(), QStringLiteral("销售部甲"));
        postA = f.post(unitA, QStringLiteral("甲岗"));
        unitB = f.unit(f.root(), QStringLiteral("销售部乙"));
        postB = f.post(unitB, QStringLiteral("乙岗"));
        inA = f.employee(unitA, postA, QStringLiteral("钱甲"));
        inB = f.employee(unitB, postB, QStringLiteral("孙乙"));
        percent = f.employee(unitB, postB, QStringLiteral("周100%"));
        f.employee(unitB, postB, QStringLiteral("周1000"));
        nodes = db().scalar(QStringLiteral("select count(*) from SysTree")).toInt();
    }

    // Key by key, as a keyboard (or an input method) delivers Chinese text.
    static void type(QWidget* w, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
        QApplication::processEvents();
    }

    setup::GeneratedOrg generated;
    TreeNode firstDeep, secondDeep, firstQc, secondQc, unitA, postA, unitB, postB;
    qint64 zhao = 0, inA = 0, inB = 0, percent = 0;
    int nodes = 0;
};

}  // namespace

TEST_F(TreeSearch, StaffWindowFindsDeepPostsAndAPersonByStaffNumber) {
    ASSERT_GT(nodes, 300);
    org::TfrmEmpInfo w(db(), 3, fixture().adminId());
    w.resize(1100, 700);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    widgets::PathTreeView* tree = w.tree();

    // It opens with the first levels only: the deep posts are not even made yet.
    EXPECT_LT(itemsMade(tree), nodes / 2);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    test::keepShot(&w, QStringLiteral("tree-search-open"));

    // Ctrl+F from the grid puts the cursor in the tree's search field.
    w.grid()->setFocus();
    QTest::keyClick(w.grid(), Qt::Key_F, Qt::ControlModifier);
    QLineEdit* field = tree->searchField();
    ASSERT_TRUE(field->hasFocus());

    type(field, QStringLiteral("质检专"));
    EXPECT_EQ(tree->matchCount(), 2);
    EXPECT_EQ(tree->matchLabel()->text(), QStringLiteral("1/2"));
    EXPECT_EQ(tree->currentNode()->id, firstQc.id);
    EXPECT_TRUE(tree->currentItem()->parent()->isExpanded()) << "the path to the hit is opened";

    QTest::keyClick(field, Qt::Key_F3);
    EXPECT_EQ(tree->currentNode()->id, secondQc.id);
    EXPECT_EQ(tree->matchLabel()->text(), QStringLiteral("2/2"));
    QTest::keyClick(field, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(tree->currentNode()->id, firstQc.id);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(tree->currentNode()->id, secondQc.id);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(tree->currentNode()->id, firstQc.id) << "after the last comes the first again";
    EXPECT_TRUE(field->hasFocus()) << "the cursor stays in the field";

    // A staff number, typed in another letter case: his post, and him in its list.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(tree->matchLabel()->text().isEmpty());
    type(field, QStringLiteral("q-7788"));
    EXPECT_EQ(tree->matchCount(), 1);
    EXPECT_EQ(tree->currentNode()->id, secondQc.id);
    ASSERT_TRUE(w.staffList().isOpen());
    ASSERT_GE(w.currentRow(), 0);
    EXPECT_EQ(w.staffList().employeeIdAt(w.currentRow()), zhao);
    EXPECT_EQ(tree->matchLabel()->text(), QStringLiteral("1/1"));
    EXPECT_EQ(tree->matchLabel()->toolTip(), QStringLiteral("赵质检 Q-7788"));

    field->clear();
    type(field, QStringLiteral("没有这个名字"));
    EXPECT_EQ(tree->matchCount(), 0);
    EXPECT_EQ(tree->matchLabel()->text(), QStringLiteral("无匹配"));
    EXPECT_EQ(tree->currentNode()->id, secondQc.id) << "no match leaves the selection alone";
    test::keepShot(&w, QStringLiteral("tree-search-staff"));
}

TEST_F(TreeSearch, TypingOnTheTreeSearchesAndEditsKeepTheTreeWhole) {
    org::TfrmOgnSet w(db());
    widgets::PathTreeView* tree = w.tree();
    // Letters typed on the tree itself go to the search, which finds beyond the rows shown.
    tree->setFocus();
    type(tree, QStringLiteral("质"));
    EXPECT_EQ(tree->searchField()->text(), QStringLiteral("质"));
    ASSERT_EQ(tree->currentNode()->id, firstQc.id);

    // A post added under a unit whose branch was never opened, then deleted: the search
    // follows both.
    tree->setCurrentItem(tree->itemFor(secondDeep.id));
    prompter.answerText(QStringLiteral("质检主管"));
    w.entry(org::TfrmOgnSet::AddPost)->trigger();
    ASSERT_EQ(tree->currentNode()->text, QStringLiteral("质检主管"));
    const qint64 added = tree->currentNode()->id;
    tree->searchField()->clear();
    type(tree->searchField(), QStringLiteral("质检"));
    EXPECT_EQ(tree->matchCount(), 3);
    tree->setCurrentItem(tree->itemFor(added));
    prompter.answerYes();
    w.entry(org::TfrmOgnSet::DeletePost)->trigger();
    EXPECT_EQ(tree->itemFor(added), nullptr);
    tree->findNext();
    EXPECT_EQ(tree->matchCount(), 2);
}

TEST_F(TreeSearch, PickerFindsAPersonOutsideTheOpenedUnit) {
    widgets::TfrmEmpSel picker(db(), 3, fixture().adminId());
    picker.tree()->setCurrentItem(picker.tree()->itemFor(unitA.id));
    picker.LoadClick();
    ASSERT_EQ(picker.model()->rowCount(), 1);

    // Typed as it stands, with a percent sign that must not match 周1000.
    type(picker.searchField(), QStringLiteral("周100%"));
    ASSERT_EQ(picker.model()->rowCount(), 1);
    EXPECT_EQ(picker.model()->employeeIdAt(0), percent);
    EXPECT_EQ(picker.countLabel()->text(), QStringLiteral("共 1 人"));

    // By the post name.
    picker.searchField()->clear();
    type(picker.searchField(), QStringLiteral("乙岗"));
    EXPECT_EQ(picker.model()->rowCount(), 3);
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    picker.searchField()->setFocus();
    test::keepShot(&picker, QStringLiteral("tree-search-picker"));
    // Esc clears the search (and its list); typed again, the arrows move through the list
    // from the field and Enter takes the one moved to.
    QTest::keyClick(picker.searchField(), Qt::Key_Escape);
    EXPECT_TRUE(picker.searchField()->text().isEmpty());
    EXPECT_FALSE(picker.model()->isOpen());
    EXPECT_TRUE(picker.isVisible()) << "Esc on a filled field does not close the picker";
    type(picker.searchField(), QStringLiteral("乙岗"));
    QTest::keyClick(picker.searchField(), Qt::Key_Down);
    EXPECT_EQ(picker.grid()->currentIndex().row(), 1);
    EXPECT_TRUE(picker.searchField()->hasFocus());
    QTest::keyClick(picker.searchField(), Qt::Key_Return);
    ASSERT_TRUE(picker.picked());
    EXPECT_EQ(picker.picked()->eId, percent);
    // Enter on a single match takes him.
    widgets::TfrmEmpSel again(db(), 3, fixture().adminId());
    type(again.searchField(), QStringLiteral("孙乙"));
    ASSERT_EQ(again.model()->rowCount(), 1);
    QTest::keyClick(again.searchField(), Qt::Key_Return);
    ASSERT_TRUE(again.picked());
    EXPECT_EQ(again.picked()->eId, inB);
    EXPECT_EQ(again.picked()->name, QStringLiteral("孙乙"));
}

TEST_F(TreeSearch, ScopedUsersFindNobodyOutsideTheirScope) {
    struct Case {
        const char* what;
        int scope;
        QString typed;
        int rows;
    } cases[] = {
        {"own unit: a colleague", 2, QStringLiteral("钱甲"), 1},
        {"own unit: someone in another unit", 2, QStringLiteral("孙乙"), 0},
        {"own unit: a staff number elsewhere", 2, QStringLiteral("Q-7788"), 0},
        {"personal: not even a colleague", 1, QStringLiteral("钱甲"), 0},
        {"global: anyone", 3, QStringLiteral("孙乙"), 1},
    };
    for (const Case& c : cases) {
        widgets::TfrmEmpSel picker(db(), c.scope, inA);
        type(picker.searchField(), c.typed);
        EXPECT_EQ(picker.model()->rowCount(), c.rows) << c.what;

        // The staff window's tree search keeps to the same reach.
        org::TfrmEmpInfo w(db(), c.scope, inA);
        type(w.tree()->searchField(), c.typed);
        EXPECT_EQ(w.tree()->matchCount(), c.rows) << c.what << " (tree)";
    }
}

// The permission window finds in its list with Ctrl+F; the tree takes the key only while the
// cursor is in the tree.
TEST_F(TreeSearch, CtrlFGoesToTheTreeOnlyFromTheTreeWhereTheWindowHasAFindOfItsOwn) {
    org::TfrmRight w(db());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.tree()->setFocus();
    QTest::keyClick(w.tree(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.tree()->searchField());
    w.staffGrid()->setFocus();
    QTest::keyClick(w.staffGrid(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.findEdit());
}
