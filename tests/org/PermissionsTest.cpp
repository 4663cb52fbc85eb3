/*
 * Exercises writing action rights and data scope for several employees at once through
 * SetActionRights, ReadUserRights and SetDataScope, checking each result by reading UserRight and
 * UserTable directly. Each test builds one unit with one post and three employees through
 * OrgFixture. The granted helper snapshots every granted (employee, action) pair, so a test can
 * diff the state before and after a call.
 */
#include <gtest/gtest.h>

#include "OrgFixture.h"
#include "TestDatabase.h"
#include "setup/ShippedRows.h"
#include "org/Permissions.h"

using namespace zelta;
using org::TreeNode;
using test::OrgFixture;
using test::TestDatabase;

namespace {

// Every (E_ID, F_Actions) whose right is granted.
std::set<std::pair<qint64, int>> granted(db::Database& db) {
    // An ordered set makes snapshots comparable regardless of row order. UR_IsRight<>0 counts any
    // non-zero value as granted, which covers the -1 stored for yes.
    std::set<std::pair<qint64, int>> s;
    for (const db::Row& r : db.select(QStringLiteral("select E_ID,F_Actions from UserRight where UR_IsRight<>0 "
                                                     "order by E_ID,F_Actions")))
        s.insert({r.id(QStringLiteral("E_ID")), r.integer(QStringLiteral("F_Actions"))});
    return s;
}

}  // namespace

TEST(Permissions, GrantingTwoActionsToTwoEmployeesChangesExactlyFourRows) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode unit = f.unit(f.root(), QStringLiteral("甲"));
    const TreeNode post = f.post(unit, QStringLiteral("岗"));
    const qint64 a = f.employee(unit, post, QStringLiteral("甲一"));
    const qint64 b = f.employee(unit, post, QStringLiteral("甲二"));
    const qint64 c = f.employee(unit, post, QStringLiteral("甲三"));
    // The snapshot already holds the defaults new employees receive; later checks show actions 11,
    // 12 and 13 granted without being set here.
    const auto before = granted(db);

    // Two employees times two actions gives the four new pairs expected below.
    ASSERT_TRUE(org::SetActionRights(db, {a, b}, {3, 7}, true).ok);
    auto after = granted(db);
    std::set<std::pair<qint64, int>> added;
    for (const auto& g : after)
        if (!before.count(g)) added.insert(g);
    EXPECT_EQ(added, (std::set<std::pair<qint64, int>>{{a, 3}, {a, 7}, {b, 3}, {b, 7}}));
    // Growth by exactly four proves the grant added pairs without removing any.
    EXPECT_EQ(after.size(), before.size() + 4) << "nothing else was withdrawn";

    // Withdrawing one of them, and one of the defaults, for one employee.
    ASSERT_TRUE(org::SetActionRights(db, {a}, {7, 11}, false).ok);
    after = granted(db);
    EXPECT_FALSE(after.count({a, 7}));
    EXPECT_FALSE(after.count({a, 11}));
    EXPECT_TRUE(after.count({b, 7}));
    EXPECT_TRUE(after.count({c, 11}));

    // No employee or no action selected: nothing changes.
    const auto now = granted(db);
    // An empty employee list or an empty action list still reports ok but writes nothing.
    EXPECT_TRUE(org::SetActionRights(db, {}, {0, 1}, true).ok);
    EXPECT_TRUE(org::SetActionRights(db, {c}, {}, true).ok);
    EXPECT_EQ(granted(db), now);

    // The list of one employee, in action order, with the grants.
    const auto rights = org::ReadUserRights(db, b);
    // ReadUserRights returns one entry per shipped action, indexed by action number. For b these
    // are granted: 3 and 7 from the grant above, and 11, 12 and 13 from the defaults.
    ASSERT_EQ(rights.size(), size_t(setup::shipped::kActionCount));
    for (int i = 0; i < setup::shipped::kActionCount; ++i) {
        EXPECT_EQ(rights[i].action, i);
        EXPECT_EQ(rights[i].name, setup::shipped::functionName(i));
        EXPECT_EQ(rights[i].granted, i == 3 || i == 7 || i == 11 || i == 12 || i == 13) << i;
    }
    // Grants are stored the way every Yes/No column is.
    EXPECT_EQ(db.scalar(QStringLiteral("select UR_IsRight from UserRight where E_ID=? and F_Actions=3"), {a}).toInt(), -1);
}

TEST(Permissions, DataScopeForSeveralEmployees) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode unit = f.unit(f.root(), QStringLiteral("甲"));
    const TreeNode post = f.post(unit, QStringLiteral("岗"));
    const qint64 a = f.employee(unit, post, QStringLiteral("甲一"));
    const qint64 b = f.employee(unit, post, QStringLiteral("甲二"));
    const qint64 c = f.employee(unit, post, QStringLiteral("甲三"));

    struct Case {
        int scope;
        const char* caption;
    } cases[] = {{2, "本机构"}, {3, "全局"}, {1, "个人"}};
    // Scopes are applied in the order 2, 3, 1, so each write replaces a different earlier value.
    // Each write sets both the number and its caption, and the third employee stays at 1
    // throughout.
    for (const Case& k : cases) {
        ASSERT_TRUE(org::SetDataScope(db, {a, b}, k.scope).ok);
        for (qint64 e : {a, b}) {
            const auto row = db.selectOne(QStringLiteral("select * from UserTable where E_ID=?"), {e});
            EXPECT_EQ(row->integer(QStringLiteral("UR_DBRight")), k.scope);
            EXPECT_EQ(row->text(QStringLiteral("UR_DBRightName")), QString::fromUtf8(k.caption));
        }
        EXPECT_EQ(db.scalar(QStringLiteral("select UR_DBRight from UserTable where E_ID=?"), {c}).toInt(), 1);
    }
    db.exec(QStringLiteral("update UserTable set UR_DBRight=3, UR_DBRightName='全局' where E_ID=?"), {c});
    // Scope 4 is refused, and the 3 written directly just before is left in place.
    EXPECT_FALSE(org::SetDataScope(db, {c}, 4).ok);
    EXPECT_EQ(db.scalar(QStringLiteral("select UR_DBRight from UserTable where E_ID=?"), {c}).toInt(), 3);
}
