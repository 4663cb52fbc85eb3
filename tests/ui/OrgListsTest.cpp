// Whole-organization lists: the permission window's root list and its filters, and the staff
// window's root list, driven offscreen with typed keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <set>

#include "TestDatabase.h"
#include "UiTestSupport.h"
#include "org/OrgFixture.h"
#include "org/StaffAccounts.h"
#include "org/StaffListModel.h"
#include "org/StaffRegister.h"
#include "org/ui/TfrmEmpInfo.h"
#include "org/ui/TfrmRight.h"
#include "org/ui/UserListModel.h"
#include "widgets/FrozenTableView.h"
#include "widgets/PathTreeView.h"
#include "widgets/ScriptedPrompter.h"

using namespace zelta;
using org::TreeNode;
using test::OrgFixture;
using test::TestDatabase;

namespace {

// With ZELTA_SHOTS_DIR set, the window as it is now is saved there, for looking at.
void shoot(QWidget* w, const QString& name) {
    // With the variable unset or empty this does nothing, so tests run the same without it.
    const QString dir = qEnvironmentVariable("ZELTA_SHOTS_DIR");
    if (dir.isEmpty()) return;
    // Pending events run first so layout and painting are done before the grab.
    QApplication::processEvents();
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A set makes comparisons ignore row order.
std::set<qint64> listed(const org::UserListModel* m) {
    std::set<qint64> ids;
    for (int r = 0; r < m->rowCount(); ++r) ids.insert(m->idAt(r));
    return ids;
}

// 销售部 (post 销售员) with 张三 and 李四, 技术部 (post 工程师) with 王五; 赵六 suspended.
// 张三 alone may run the project flow (action 9) and has global scope; 李四 has no password.
struct SmallOrg {
    // Members are initialized in declaration order: db, then f, which is built on db, then admin.
    explicit SmallOrg(TestDatabase& t) : db(t.db()), f(db), admin(t.adminId()) {
        sales = f.unit(f.root(), QStringLiteral("销售部"));
        seller = f.post(sales, QStringLiteral("销售员"));
        tech = f.unit(f.root(), QStringLiteral("技术部"));
        engineer = f.post(tech, QStringLiteral("工程师"));
        zhang = f.employee(sales, seller, QStringLiteral("张三"));
        li = f.employee(sales, seller, QStringLiteral("李四"));
        wang = f.employee(tech, engineer, QStringLiteral("王五"));
        zhao = f.employee(tech, engineer, QStringLiteral("赵六"));
        // 李四 is left without a password, which is why the 未设密码 case finds him and the
        // administrator.
        for (qint64 e : {zhang, wang, zhao}) org::setPassword(db, e, QStringLiteral("pw"));
        // Action 9 is revoked for all three, then granted back to 张三 alone, so whatever a new
        // login starts with, only 张三 and the administrator hold it.
        db.exec(QStringLiteral(
                    "update UserRight set UR_IsRight=? where F_Actions=9 and E_ID in (?,?,?)"),
                {db::yesNo(false), zhang, li, wang});
        db.exec(QStringLiteral("update UserRight set UR_IsRight=? where F_Actions=9 and E_ID=?"),
                {db::yesNo(true), zhang});
        // In the cases below, 全局 matches 张三, 本机构 matches 王五 and 个人 matches 李四.
        org::setDataScope(db, zhang, 3);
        org::setDataScope(db, li, 1);
        org::setDataScope(db, wang, 2);
        // Suspended, 赵六 is left out of every active list and appears only under the suspended
        // filter.
        EXPECT_TRUE(org::SuspendEmployee(db, zhao).ok);
    }
    db::Database& db;
    OrgFixture f;
    qint64 admin;
    TreeNode sales, seller, tech, engineer;
    qint64 zhang = 0, li = 0, wang = 0, zhao = 0;
};

void selectNode(org::TfrmRight& w, qint64 id) {
    w.tree()->setCurrentItem(w.tree()->itemFor(id));
}

// Types `text` as key presses carrying it (Chinese too, which QTest's key clicks cannot).
void typeText(QWidget* w, const QString& text) {
    // Key code 0 with the character as the event's text, so characters without a Qt key code still
    // arrive.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Picks the entry `text` of a combo box with the arrow keys, as a user would.
void chooseByKeys(QComboBox* box, const QString& text) {
    // Focus is set so the key clicks reach this box.
    box->setFocus();
    const int target = box->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    while (box->currentIndex() > target) QTest::keyClick(box, Qt::Key_Up);
    while (box->currentIndex() < target) QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), target);
}

class PermissionLists : public test::UiTest {};

}  // namespace

// Selecting the root leaves the list closed until 载 入 is clicked; 赵六, suspended, is not among the
// four.
TEST_F(PermissionLists, TheRootListsTheWholeOrganizationWithItsCount) {
    SmallOrg o(fixture());
    org::TfrmRight w(db());
    w.show();
    selectNode(w, o.f.root().id);
    EXPECT_FALSE(w.staffModel()->isOpen());
    EXPECT_TRUE(w.listCaption()->text().contains(QStringLiteral("全部机构")));
    w.loadButton()->click();
    ASSERT_TRUE(w.staffModel()->isOpen());
    EXPECT_EQ(listed(w.staffModel()), (std::set<qint64>{o.admin, o.zhang, o.li, o.wang}));
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("共 4 人"));
    EXPECT_EQ(w.listCaption()->text(), QStringLiteral("全部机构的人员"));
    shoot(&w, QStringLiteral("permission-root"));
}

TEST_F(PermissionLists, EachFilterTypedOrPickedNarrowsTheList) {
    SmallOrg o(fixture());
    org::TfrmRight w(db());
    w.show();
    w.activateWindow();
    // Waits for activation so focus changes and key clicks reach the window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The flow entry is found by its item data 9; its text is then used to pick it by keys.
    const int flowRight = w.rightFilter()->findData(9);
    ASSERT_GT(flowRight, 0);
    const QString flow = w.rightFilter()->itemText(flowRight);

    struct Case {
        const char* what;
        // Applied on top of what earlier cases set, so cases cannot be reordered without changing
        // their expected sets.
        std::function<void()> act;  // keys typed on top of the filters so far
        std::set<qint64> expected;
        const char* captionHas;
    };
    // Ctrl+F in the tree goes to the tree's own search field, elsewhere to the list's.
    w.tree()->setFocus();
    // Ctrl+F with focus in the tree must go to the tree's search field, not the list's.
    QTest::keyClick(w.tree(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.tree()->searchField());

    const Case cases[] = {
        {"Ctrl+F from the grid, then a name and Enter",
         [&] {
             w.staffGrid()->setFocus();
             QTest::keyClick(w.staffGrid(), Qt::Key_F, Qt::ControlModifier);
             ASSERT_EQ(QApplication::focusWidget(), w.findEdit());
             typeText(w.findEdit(), QStringLiteral("五"));
             QTest::keyClick(w.findEdit(), Qt::Key_Return);
         },
         {o.wang},
         "含“五”"},
        {"the text cleared",
         [&] {
             w.findEdit()->selectAll();
             QTest::keyClick(w.findEdit(), Qt::Key_Delete);
             QTest::keyClick(w.findEdit(), Qt::Key_Return);
         },
         {o.admin, o.zhang, o.li, o.wang},
         "全部机构的人员"},
        {"by right", [&] { chooseByKeys(w.rightFilter(), flow); }, {o.admin, o.zhang}, "权限"},
        {"by right and scope 全局",
         [&] { chooseByKeys(w.scopeFilter(), QStringLiteral("全局")); },
         {o.admin, o.zhang},
         "数据权限为全局"},
        {"any right, scope 本机构",
         [&] {
             chooseByKeys(w.rightFilter(), QStringLiteral("（不限）"));
             chooseByKeys(w.scopeFilter(), QStringLiteral("本机构"));
         },
         {o.wang},
         "数据权限为本机构"},
        {"without a password yet",
         [&] {
             chooseByKeys(w.scopeFilter(), QStringLiteral("（不限）"));
             w.noPasswordFilter()->setFocus();
             QTest::keyClick(w.noPasswordFilter(), Qt::Key_Space);
         },
         {o.admin, o.li},
         "未设密码"},
        {"the suspended, whatever else is set",
         [&] {
             w.suspendedFilter()->setFocus();
             QTest::keyClick(w.suspendedFilter(), Qt::Key_Space);
         },
         {o.zhao},
         "待岗人员（全部机构）"},
        {"back to the active staff",
         [&] {
             QTest::keyClick(w.suspendedFilter(), Qt::Key_Space);
             w.noPasswordFilter()->setFocus();
             QTest::keyClick(w.noPasswordFilter(), Qt::Key_Space);
         },
         {o.admin, o.zhang, o.li, o.wang},
         "全部机构的人员"},
    };
    // The root is selected before the cases, so the first filter change opens the root's list.
    selectNode(w, o.f.root().id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        ASSERT_TRUE(w.staffModel()->isOpen()) << "a filter opens the list of the selected node";
        EXPECT_EQ(listed(w.staffModel()), c.expected);
        // The count follows the expected set, e.g. 共 1 人 for 王五 alone.
        EXPECT_EQ(w.countLabel()->text(), QStringLiteral("共 %1 人").arg(c.expected.size()));
        EXPECT_TRUE(w.listCaption()->text().contains(QString::fromUtf8(c.captionHas)))
            << w.listCaption()->text().toStdString();
        if (std::string(c.what) == "by right") shoot(&w, QStringLiteral("permission-filter-right"));
        if (std::string(c.what) == "the suspended, whatever else is set") {
            // While the suspended are shown, the right and password filters are disabled.
            EXPECT_FALSE(w.rightFilter()->isEnabled()) << "the suspended have no rights";
            EXPECT_FALSE(w.noPasswordFilter()->isEnabled());
            shoot(&w, QStringLiteral("permission-filter-suspended"));
        }
    }

    // The filters stay set on another node: its list opens filtered on "载 入".
    chooseByKeys(w.scopeFilter(), QStringLiteral("本机构"));
    selectNode(w, o.sales.id);
    EXPECT_FALSE(w.staffModel()->isOpen()) << "a new node closes the list";
    w.loadButton()->click();
    EXPECT_TRUE(w.staffModel()->isOpen());
    EXPECT_EQ(w.staffModel()->rowCount(), 0);
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("共 0 人"));
    chooseByKeys(w.scopeFilter(), QStringLiteral("个人"));
    // Changing a filter on the open list reads it again, now finding 李四.
    EXPECT_EQ(listed(w.staffModel()), (std::set<qint64>{o.li}));
}

TEST_F(PermissionLists, AScopeSetOnAFilteredListLeavesItWhenItNoLongerMatches) {
    SmallOrg o(fixture());
    org::TfrmRight w(db());
    selectNode(w, o.f.root().id);
    chooseByKeys(w.scopeFilter(), QStringLiteral("个人"));
    ASSERT_EQ(listed(w.staffModel()), (std::set<qint64>{o.li}));
    // Row 0 is 李四, the only row under 个人, and becomes the target of the scope action.
    w.staffGrid()->selectRow(0);
    w.scopeAction(2)->trigger();
    // Scope 2 is written to UR_DBRight; since he no longer matches 个人, the list reread under its
    // filter drops him.
    EXPECT_EQ(db().scalar(QStringLiteral("select UR_DBRight from UserTable where E_ID=?"), {o.li})
                  .toInt(),
              2);
    EXPECT_EQ(w.staffModel()->rowCount(), 0) << "the list is read again under its filter";
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("共 0 人"));
}

TEST_F(PermissionLists, ALargeRootListReadsItsRowsAsItScrolls) {
    OrgFixture f(db());
    const TreeNode unit = f.unit(f.root(), QStringLiteral("大部门"));
    const TreeNode post = f.post(unit, QStringLiteral("职员"));
    // Five full pages plus 17, and the administrator, so the rows run past five pages.
    const int people = 5 * org::PagedRows::kPageSize + 17;
    for (int i = 0; i < people; ++i)
        f.employee(unit, post, QStringLiteral("员工%1").arg(i, 3, 10, QLatin1Char('0')));

    org::TfrmRight w(db());
    w.resize(1120, 660);
    w.show();
    QApplication::processEvents();
    selectNode(w, f.root().id);
    w.loadButton()->click();
    QApplication::processEvents();
    auto* model = w.staffModel();
    ASSERT_EQ(model->rowCount(), people + 1);  // and the administrator
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("共 %1 人").arg(people + 1));
    // Only the page in view is read when the list opens.
    EXPECT_EQ(model->pagesLoaded(), 1) << "only the rows in sight are read";
    w.staffGrid()->scrollToBottom();
    QApplication::processEvents();
    // Scrolling to the bottom reads at most the first page and those at the end.
    EXPECT_LE(model->pagesLoaded(), 3) << "the first page and those at the bottom, of six";
    EXPECT_EQ(model->index(model->rowCount() - 1, org::UserListModel::Name).data().toString(),
              QStringLiteral("员工%1").arg(people - 1));
    EXPECT_EQ(model->index(model->rowCount() - 1, org::UserListModel::Unit).data().toString(),
              QStringLiteral("大部门"));
    // Selecting the last row shows his rights.
    w.staffGrid()->selectRow(model->rowCount() - 1);
    // The rights list holds one entry for each of the 26 actions.
    EXPECT_EQ(w.rightsList()->topLevelItemCount(), 26);
}

TEST_F(PermissionLists, TheStaffWindowListsTheWholeOrganizationAtTheRootForGlobalScopeOnly) {
    SmallOrg o(fixture());
    // Scope 3 may list the whole organization at the root; scope 2 may not.
    for (int scope : {3, 2}) {
        SCOPED_TRACE(scope);
        // Built with the given scope and 王五 as the user.
        org::TfrmEmpInfo w(db(), scope, o.wang);
        w.resize(1100, 640);
        w.show();
        w.tree()->setCurrentItem(w.tree()->itemFor(o.f.root().id));
        if (scope == 2) {
            EXPECT_FALSE(w.loadButton()->isEnabled());
            EXPECT_TRUE(w.hintLabel()->isVisible());
            // Clicking the disabled button leaves the list closed.
            w.loadButton()->click();
            EXPECT_FALSE(w.staffList().isOpen());
            continue;
        }
        ASSERT_TRUE(w.loadButton()->isEnabled());
        w.loadButton()->click();
        ASSERT_TRUE(w.staffList().isOpen());
        // 赵六, suspended, is not counted.
        EXPECT_EQ(w.staffList().rowCount(), 4);  // the administrator, 张三, 李四, 王五
        EXPECT_EQ(w.countLabel()->text(), QStringLiteral("共 4 人"));
        EXPECT_EQ(w.listCaption()->text(), QStringLiteral("全部机构的人员"));
        EXPECT_TRUE(w.grid()->isVisible());
        shoot(&w, QStringLiteral("staff-root"));
    }
}
