/*
 * Exercises ListUserIds, which selects employee ids under a tree node (the root, a unit's whole
 * subtree, or a post) and narrows them with a UserListFilter. Also exercises PagedRows, which
 * reads the display columns for a given list of ids. Org builds a fixed organization in which each
 * employee differs from the others in one filtered property: scope, password, right 9 or
 * suspension. Results are compared as sets after removing the administrator, whose id comes from
 * TestDatabase.
 */
#include <gtest/gtest.h>

#include <set>

#include "OrgFixture.h"
#include "TestDatabase.h"
#include "org/PagedRows.h"
#include "org/StaffAccounts.h"
#include "org/StaffRegister.h"
#include "org/UserList.h"

using namespace zelta;
using org::TreeNode;
using org::UserListFilter;
using test::OrgFixture;
using test::TestDatabase;

namespace {

// A small organization: 甲 (post 岗甲) holding 丙 (post 岗丙), and 乙 (post 岗乙); one
// suspended employee. Each employee differs from the others in one thing a filter looks at.
struct Org {
    // db is declared before f and admin, so it is bound before the fixture that uses it.
    explicit Org(TestDatabase& t) : db(t.db()), f(db), admin(t.adminId()) {
        unitA = f.unit(f.root(), QStringLiteral("甲"));
        postA = f.post(unitA, QStringLiteral("岗甲"));
        unitC = f.unit(unitA, QStringLiteral("丙"));
        postC = f.post(unitC, QStringLiteral("岗丙"));
        unitB = f.unit(f.root(), QStringLiteral("乙"));
        postB = f.post(unitB, QStringLiteral("岗乙"));
        zhang = f.employee(unitA, postA, QStringLiteral("张三"));
        li = f.employee(unitB, postB, QStringLiteral("李四"));
        wang = f.employee(unitC, postC, QStringLiteral("王五"), true);
        zhao = f.employee(unitB, postB, QStringLiteral("赵六"));
        // zhang, li and wang get scopes 3, 2 and 1; zhao keeps whatever scope he was created with.
        org::setDataScope(db, zhang, 3);
        org::setDataScope(db, li, 2);
        org::setDataScope(db, wang, 1);
        // li is the only active employee left without a password, which is what the "no password
        // yet" case relies on.
        org::setPassword(db, zhang, QStringLiteral("pw-zhang"));
        org::setPassword(db, wang, QStringLiteral("pw-wang"));
        org::setPassword(db, zhao, QStringLiteral("pw-zhao"));
        // Right 9 is first cleared for three employees and then granted to zhang alone, so the
        // outcome does not depend on default grants.
        db.exec(QStringLiteral(
                    "update UserRight set UR_IsRight=? where F_Actions=9 and E_ID in (?,?,?)"),
                {db::yesNo(false), zhang, li, wang});
        db.exec(QStringLiteral("update UserRight set UR_IsRight=? where F_Actions=9 and E_ID=?"),
                {db::yesNo(true), zhang});
        // Suspension comes last, after scopes and passwords are set. From then on zhao drops out
        // of the active lists and shows no login columns.
        EXPECT_TRUE(org::SuspendEmployee(db, zhao).ok);
    }

    db::Database& db;
    OrgFixture f;
    qint64 admin;
    TreeNode unitA, postA, unitC, postC, unitB, postB;
    qint64 zhang = 0, li = 0, wang = 0, zhao = 0;
};

// In the cases below, -1 for action and 0 for scope are the values used when that filter is not
// applied.
UserListFilter by(int action, int scope, bool noPassword, bool suspended, const QString& text) {
    UserListFilter f;
    f.action = action;
    f.scope = scope;
    f.noPassword = noPassword;
    f.suspended = suspended;
    f.text = text;
    return f;
}

}  // namespace

TEST(UserList, TheNodeAndEachFilterSelectExactlyTheirEmployees) {
    TestDatabase t;
    Org o(t);
    enum Where { Root, UnitA, UnitC, PostB };
    struct Case {
        const char* what;
        Where where;
        UserListFilter filter;
        std::set<qint64> expected;  // the administrator left aside
    };
    const Case cases[] = {
        {"root: everyone active with a login", Root, {}, {o.zhang, o.li, o.wang}},
        {"unit: its whole subtree", UnitA, {}, {o.zhang, o.wang}},
        {"unit without children", UnitC, {}, {o.wang}},
        {"post", PostB, {}, {o.li}},
        {"by right", Root, by(9, 0, false, false, {}), {o.zhang}},
        {"by scope 本机构", Root, by(-1, 2, false, false, {}), {o.li}},
        {"by scope 个人 under a unit", UnitA, by(-1, 1, false, false, {}), {o.wang}},
        {"no password yet", Root, by(-1, 0, true, false, {}), {o.li}},
        {"no password under a unit that has none", UnitA, by(-1, 0, true, false, {}), {}},
        {"name contains", Root, by(-1, 0, false, false, QStringLiteral(" 王 ")), {o.wang}},
        {"staff number in other letter case",
         Root,
         by(-1, 0, false, false, QStringLiteral("n2")),
         {o.li}},
        {"a % is taken literally", Root, by(-1, 0, false, false, QStringLiteral("%")), {}},
        {"right and scope together", UnitA, by(9, 3, false, false, {}), {o.zhang}},
        {"right and a scope he lacks", UnitA, by(9, 1, false, false, {}), {}},
        {"suspended, whatever the node", PostB, by(-1, 0, false, true, {}), {o.zhao}},
        {"suspended by name", UnitC, by(-1, 0, false, true, QStringLiteral("赵")), {o.zhao}},
        {"suspended have no rights", Root, by(9, 0, false, true, {}), {}},
    };
    for (const Case& c : cases) {
        const TreeNode node = c.where == Root    ? o.f.root()
                              : c.where == UnitA ? o.unitA
                              : c.where == UnitC ? o.unitC
                                                 : o.postB;
        const org::UserListResult r = org::ListUserIds(o.db, node, c.filter);
        // No case is expected to produce a message.
        EXPECT_TRUE(r.message.isEmpty()) << c.what;
        std::set<qint64> got(r.ids.begin(), r.ids.end());
        EXPECT_EQ(got.size(), r.ids.size()) << c.what << ": listed twice";
        EXPECT_TRUE(std::is_sorted(r.ids.begin(), r.ids.end())) << c.what;
        // The administrator is removed before comparing, because whether he appears depends on the
        // node; the root check below covers him.
        got.erase(o.admin);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // The administrator, placed in a unit of his own, is part of the whole organization.
    const auto all = org::ListUserIds(o.db, o.f.root(), {}).ids;
    EXPECT_NE(std::find(all.begin(), all.end(), o.admin), all.end());
}

TEST(UserList, ThePagesReadTheColumnsOfTheListedEmployees) {
    TestDatabase t;
    Org o(t);
    org::PagedRows rows(o.db, org::userColumnsSelect(), org::kUserColumns);
    // The suspended employee has no login: his scope is empty, his name still shows.
    rows.reset({o.li, o.zhao});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.row(0)[0].toString(), QStringLiteral("本机构"));
    EXPECT_EQ(rows.row(0)[1].toString(), QStringLiteral("李四"));
    EXPECT_EQ(rows.row(0)[4].toString(), QStringLiteral("乙"));
    EXPECT_TRUE(rows.row(1)[0].isNull());
    EXPECT_EQ(rows.row(1)[1].toString(), QStringLiteral("赵六"));
    EXPECT_EQ(rows.pagesLoaded(), 1);
    EXPECT_EQ(rows.rowOf(o.zhao), 1);
    EXPECT_EQ(rows.rowOf(o.wang), -1);
}
