/*
 * Tests the people queries over the organization tree: a unit's head, the head of an employee, the
 * staff and user lists of a node, and the tree cut to a data scope. Each test builds its
 * organization in a fresh TestDatabase through OrgFixture, mostly with the SmallOrg layout, and
 * places employees with employee(). It then edits rows directly, setting E_State to 1 or deleting
 * the EmpSys placement, to make suspended or unplaced people. Lists are compared as sets of
 * employee ids, so row order does not matter.
 */
#include <gtest/gtest.h>

#include <set>

#include "OrgFixture.h"
#include "TestDatabase.h"
#include "org/OrgPeople.h"
#include "org/PathTree.h"

using namespace zelta;
using org::TreeNode;
using test::OrgFixture;
using test::TestDatabase;

namespace {

// Collects the E_ID of each row into a set, so list comparisons ignore order.
std::set<qint64> ids(const db::Rows& rows) {
    std::set<qint64> s;
    for (const db::Row& r : rows) s.insert(r.id(QStringLiteral("E_ID")));
    return s;
}

// 总部 (level 1) holds a post and 分部 (level 2), which holds a post of its own.
struct SmallOrg {
    // Members are initialized in declaration order, so hq exists before its post and before the
    // branch placed under it. other is a second level-1 unit with its own post, outside hq's
    // subtree.
    explicit SmallOrg(OrgFixture& f)
        : hq(f.unit(f.root(), QStringLiteral("总部"))),
          hqPost(f.post(hq, QStringLiteral("总部岗"))),
          branch(f.unit(hq, QStringLiteral("分部"))),
          branchPost(f.post(branch, QStringLiteral("分部岗"))),
          other(f.unit(f.root(), QStringLiteral("其他"))),
          otherPost(f.post(other, QStringLiteral("其他岗"))) {}
    TreeNode hq, hqPost, branch, branchPost, other, otherPost;
};

}  // namespace

TEST(OrgPeople, FindUnitHeadCountsOnlyActiveHeadsOnPostsDirectlyUnderTheUnit) {
    // Each case builds its own database, so heads added for one case never count in another.
    struct Case {
        const char* what;
        int headsOnHq;
        bool headOnBranch;
        bool suspendedHeadOnHq;
        int expect;  // 0 none, -1 several, 1 the one head
    } cases[] = {
        {"no head", 0, false, false, 0},
        {"one head", 1, false, false, 1},
        {"two heads", 2, false, false, -1},
        {"a head deeper down does not count", 0, true, false, 0},
        {"a suspended head does not count", 1, false, true, 1},
    };
    for (const Case& c : cases) {
        TestDatabase t;
        auto& db = t.db();
        OrgFixture f(db);
        SmallOrg o(f);
        // An ordinary employee is always present on hq's post, so a non-head there must never be
        // taken for the head.
        f.employee(o.hq, o.hqPost, QStringLiteral("职员"));
        qint64 head = 0;
        // head keeps the id of the last head inserted; in the one-head case that is the id
        // FindUnitHead must return.
        for (int i = 0; i < c.headsOnHq; ++i) head = f.employee(o.hq, o.hqPost, QStringLiteral("负责人"), true);
        if (c.headOnBranch) f.employee(o.branch, o.branchPost, QStringLiteral("分部负责人"), true);
        if (c.suspendedHeadOnHq) {
            const qint64 s = f.employee(o.hq, o.hqPost, QStringLiteral("待岗"), true);
            // The fixture inserts employees with E_State 0; this case expects a head in state 1 to
            // be ignored.
            db.exec(QStringLiteral("update Employee set E_State=1 where E_ID=?"), {s});
        }
        // In the one-head case the expected result is that head's id; otherwise the code itself, 0
        // or -1, is what FindUnitHead returns.
        const qint64 expected = c.expect == 1 ? head : c.expect;
        EXPECT_EQ(org::FindUnitHead(db, o.hq.id, o.hq.level), expected) << c.what;
    }
}

TEST(OrgPeople, FindUnitHeadOnTheTenthLevel) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    // Units at levels 1 to 10, so the head sits on the deepest unit level the tree accepts.
    const TreeNode l10 = f.chain(10);
    const TreeNode post = f.post(l10, QStringLiteral("岗"));
    const qint64 head = f.employee(l10, post, QStringLiteral("头"), true);
    EXPECT_EQ(org::FindUnitHead(db, l10.id, 10), head);
}

TEST(OrgPeople, HeadOfAnEmployeeIsTheHeadOfHisOwnUnit) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    SmallOrg o(f);
    const qint64 hqHead = f.employee(o.hq, o.hqPost, QStringLiteral("总部负责人"), true);
    const qint64 branchStaff = f.employee(o.branch, o.branchPost, QStringLiteral("分部职员"));
    const qint64 hqStaff = f.employee(o.hq, o.hqPost, QStringLiteral("总部职员"));

    // hqStaff's own unit is hq, whose head is hqHead; an empty message means the lookup had
    // nothing to report.
    auto r = org::FindHeadOfEmployee(db, hqStaff);
    EXPECT_EQ(r.head, hqHead);
    EXPECT_TRUE(r.message.isEmpty());
    // branchStaff's own unit is the branch; hq's head above it is not used, the lookup stays in
    // the own unit.
    r = org::FindHeadOfEmployee(db, branchStaff);
    EXPECT_EQ(r.head, org::kNoHead) << "the branch has no head of its own";
    EXPECT_TRUE(r.message.isEmpty());

    // Without a placement there is no unit to look in: a message, not an engine error.
    db.exec(QStringLiteral("delete from EmpSys where E_ID=?"), {hqStaff});
    // With the EmpSys row gone the result is kNoHead together with the shared no-placement text.
    r = org::FindHeadOfEmployee(db, hqStaff);
    EXPECT_EQ(r.head, org::kNoHead);
    EXPECT_EQ(r.message, org::noPlacementMessage());
}

TEST(OrgPeople, StaffAndUsersOfANode) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    SmallOrg o(f);
    const qint64 a = f.employee(o.hq, o.hqPost, QStringLiteral("甲"));
    const qint64 b = f.employee(o.branch, o.branchPost, QStringLiteral("乙"));
    const qint64 c = f.employee(o.other, o.otherPost, QStringLiteral("丙"));
    const qint64 gone = f.employee(o.hq, o.hqPost, QStringLiteral("待岗者"));
    // gone is suspended, so neither list may include it.
    db.exec(QStringLiteral("update Employee set E_State=1 where E_ID=?"), {gone});

    struct Case {
        const char* what;
        const TreeNode* node;
        std::set<qint64> expected;
    } cases[] = {
        {"a unit lists everyone below it", &o.hq, {a, b}},
        {"a deeper unit", &o.branch, {b}},
        {"a post lists its holders", &o.hqPost, {a}},
        {"another unit", &o.other, {c}},
        {"the root lists nobody", &f.root(), {}},
    };
    // Both lists must give the same ids: a unit covers active employees in its whole subtree, a
    // post only its holders, and the root nobody.
    for (const Case& k : cases) {
        EXPECT_EQ(ids(org::ListStaffOfNode(db, *k.node)), k.expected) << k.what;
        EXPECT_EQ(ids(org::ListUsersOfNode(db, *k.node)), k.expected) << k.what;
    }
    // User rows also carry the rights name of the login created by the fixture and the employee's
    // post name.
    const db::Rows users = org::ListUsersOfNode(db, o.hqPost);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].text(QStringLiteral("UR_DBRightName")), QStringLiteral("个人"));
    EXPECT_EQ(users[0].text(QStringLiteral("E_Post")), QStringLiteral("总部岗"));
}

TEST(OrgPeople, ScopedTreeFollowsTheDataScope) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    SmallOrg o(f);
    const qint64 inBranch = f.employee(o.branch, o.branchPost, QStringLiteral("分部职员"));
    const qint64 unplaced = f.employee(o.hq, o.hqPost, QStringLiteral("无岗"));
    db.exec(QStringLiteral("delete from EmpSys where E_ID=?"), {unplaced});

    // Scope 1: nothing, and nothing to explain.
    auto tree = org::LoadScopedOrgTree(db, true, 1, inBranch);
    EXPECT_TRUE(tree.empty());
    EXPECT_TRUE(tree.message.isEmpty());

    // Scope 2: the root with the own unit (the branch) and its subtree, nothing else.
    tree = org::LoadScopedOrgTree(db, true, 2, inBranch);
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree.root->id, f.root().id);
    ASSERT_EQ(tree.root->children.size(), 1u);
    // The branch hangs directly under the root at its stored level 2, so hq, though its parent, is
    // left out of the scoped tree.
    EXPECT_EQ(tree.root->children[0].id, o.branch.id);
    EXPECT_EQ(tree.root->children[0].level, 2);
    ASSERT_EQ(tree.root->children[0].children.size(), 1u);
    EXPECT_EQ(tree.root->children[0].children[0].id, o.branchPost.id);
    EXPECT_FALSE(org::findNode(*tree.root, o.hq.id));
    EXPECT_FALSE(org::findNode(*tree.root, o.other.id));
    // With posts hidden, the branch keeps no children at all.
    tree = org::LoadScopedOrgTree(db, false, 2, inBranch);
    EXPECT_TRUE(tree.root->children[0].children.empty()) << "posts hidden";

    // Scope 3: the whole tree.
    tree = org::LoadScopedOrgTree(db, true, 3, inBranch);
    ASSERT_FALSE(tree.empty());
    EXPECT_TRUE(org::findNode(*tree.root, o.hq.id));
    EXPECT_TRUE(org::findNode(*tree.root, o.other.id));
    // adminUnitId is a unit provided by TestDatabase, outside SmallOrg; scope 3 includes it too.
    EXPECT_TRUE(org::findNode(*tree.root, t.adminUnitId()));

    // Scope 2 without a placement: an empty tree and a message.
    tree = org::LoadScopedOrgTree(db, true, 2, unplaced);
    EXPECT_TRUE(tree.empty());
    EXPECT_EQ(tree.message, org::noPlacementMessage());
    // Scope 3 needs no placement.
    EXPECT_FALSE(org::LoadScopedOrgTree(db, true, 3, unplaced).empty());
}
