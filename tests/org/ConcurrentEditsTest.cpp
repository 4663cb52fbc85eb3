#include <gtest/gtest.h>

#include "OrgFixture.h"
#include "OtherUser.h"
#include "TestDatabase.h"
#include "db/Transaction.h"
#include "org/PathTree.h"
#include "org/StaffRegister.h"
#include "setup/Invariants.h"

using namespace zelta;
using org::Placing;
using org::TreeKind;
using org::TreeNode;
using test::OrgFixture;
using test::TestDatabase;

// Two users on one organization: what one of them checks before writing must still hold when
// the other has written in between, on SQLite and on PostgreSQL.

namespace {

std::string problems(db::Database& db) {
    return setup::invariants::check(db).join(QLatin1Char('\n')).toStdString();
}

}  // namespace

TEST(ConcurrentEdits, AddingUnderAUnitAnotherUserDeletedIsRefused) {
    TestDatabase t;
    OrgFixture f(t.db());
    const TreeNode unit = f.unit(f.root(), QStringLiteral("销售部"));
    {
        auto other = t.reopen();
        ASSERT_TRUE(org::DeleteTreeNode(*other, TreeKind::Org, unit).changed);
    }
    // This user's tree still shows the unit.
    for (const int idClass : {org::UnitNode, org::PostNode}) {
        const auto out = org::AddTreeNode(t.db(), TreeKind::Org, unit, Placing::Child, QStringLiteral("新"), idClass);
        EXPECT_FALSE(out.changed);
        EXPECT_EQ(out.notice, org::Notice::Warning);
        EXPECT_EQ(out.message, QStringLiteral("添加失败！上级节点已被其他用户删除，请刷新后重试。"));
    }
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from SysTree where ST_Parent=?"), {unit.path}), 0);
    // Renaming or deleting the vanished unit says so instead of reporting success.
    EXPECT_EQ(org::RenameTreeNode(t.db(), TreeKind::Org, unit, QStringLiteral("改名")).message,
              QStringLiteral("该节点已被其他用户删除，请刷新后重试。"));
    const auto del = org::DeleteTreeNode(t.db(), TreeKind::Org, unit);
    EXPECT_FALSE(del.changed);
    EXPECT_EQ(del.message, QStringLiteral("该节点已被其他用户删除，请刷新后重试。"));
    EXPECT_EQ(problems(t.db()), "");
}

TEST(ConcurrentEdits, ADeleteWaitsForAChildBeingAddedAndThenRefuses) {
    TestDatabase t;
    OrgFixture f(t.db());
    const TreeNode unit = f.unit(f.root(), QStringLiteral("销售部"));
    org::TreeOutcome deleted;
    // The other user is in the middle of adding a post under the unit when this user deletes it.
    test::whileOtherUserHolds(
        t,
        [&](db::Database& other) {
            other.selectOne(QStringLiteral("select ST_ID from SysTree where ST_Path=?") + other.forUpdate(),
                            {unit.path});
            org::insertTreeRowIn(other, TreeKind::Org, unit.level + 1, unit.path, QStringLiteral("销售员"),
                                 org::PostNode);
        },
        [&] { deleted = org::DeleteTreeNode(t.db(), TreeKind::Org, unit); });
    EXPECT_FALSE(deleted.changed);
    EXPECT_EQ(deleted.message, QStringLiteral("删除失败！当前机构下存在子机构，或岗位。"));
    EXPECT_EQ(problems(t.db()), "");
}

TEST(ConcurrentEdits, AnAddWaitsForTheParentsDeleteAndThenRefuses) {
    TestDatabase t;
    OrgFixture f(t.db());
    const TreeNode unit = f.unit(f.root(), QStringLiteral("销售部"));
    org::TreeOutcome added;
    test::whileOtherUserHolds(
        t,
        [&](db::Database& other) {
            other.selectOne(QStringLiteral("select ST_ID from SysTree where ST_ID=?") + other.forUpdate(), {unit.id});
            other.exec(QStringLiteral("delete from SysTree where ST_ID=?"), {unit.id});
            other.exec(QStringLiteral("delete from Organize where ST_ID=?"), {unit.id});  // the root keeps others
        },
        [&] { added = org::AddTreeNode(t.db(), TreeKind::Org, unit, Placing::Child, QStringLiteral("一组")); });
    EXPECT_FALSE(added.changed);
    EXPECT_EQ(added.notice, org::Notice::Warning);
    EXPECT_EQ(problems(t.db()), "");
}

TEST(ConcurrentEdits, PlacementsMeetDeletedPostsAndSuspensionsSafely) {
    TestDatabase t;
    OrgFixture f(t.db());
    const TreeNode unit = f.unit(f.root(), QStringLiteral("销售部"));
    const TreeNode post = f.post(unit, QStringLiteral("销售员"));
    const TreeNode other = f.post(unit, QStringLiteral("文员"));
    const qint64 e = f.employee(unit, other, QStringLiteral("张三"));

    // The other user moves the employee onto the post while this user deletes it.
    org::TreeOutcome deleted;
    test::whileOtherUserHolds(
        t,
        [&](db::Database& o) {
            ASSERT_TRUE(org::readPost(o, post.id, true));
            o.exec(QStringLiteral("update EmpSys set ES_Post=? where E_ID=?"), {post.id, e});
        },
        [&] { deleted = org::DeleteTreeNode(t.db(), TreeKind::Org, post); });
    EXPECT_FALSE(deleted.changed);
    EXPECT_EQ(deleted.message, QStringLiteral("删除失败！当前岗位下存在员工。"));

    // The other way round: the post goes while this user moves someone onto it.
    db::Outcome moved;
    test::whileOtherUserHolds(
        t,
        [&](db::Database& o) {
            o.exec(QStringLiteral("update EmpSys set ES_Post=? where E_ID=?"), {other.id, e});
            o.selectOne(QStringLiteral("select ST_ID from SysTree where ST_ID=?") + o.forUpdate(), {post.id});
            o.exec(QStringLiteral("delete from SysTree where ST_ID=?"), {post.id});
            o.exec(QStringLiteral("delete from Post where ST_ID=?"), {post.id});
        },
        [&] { moved = org::MoveEmployeeToPost(t.db(), e, post.id); });
    EXPECT_FALSE(moved.ok);
    EXPECT_TRUE(moved.message.contains(QStringLiteral("所选节点不是岗位。"))) << moved.message.toStdString();
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from EmpSys where ES_Post=?"), {post.id}), 0);
    EXPECT_EQ(problems(t.db()), "");

    // A move while the other user suspends (待岗) the employee: refused once the suspension
    // is in, instead of placing a suspended employee.
    const TreeNode third = f.post(unit, QStringLiteral("经理"));
    test::whileOtherUserHolds(
        t,
        [&](db::Database& o) {
            o.exec(QStringLiteral("update Employee set E_State=1,E_Dpt=' ',E_Post=' ' where E_ID=?"), {e});
            o.exec(QStringLiteral("delete from UserTable where E_ID=?"), {e});
            o.exec(QStringLiteral("delete from UserRight where E_ID=?"), {e});
            o.exec(QStringLiteral("delete from EmpSys where E_ID=?"), {e});
        },
        [&] { moved = org::MoveEmployeeToPost(t.db(), e, third.id); });
    EXPECT_FALSE(moved.ok);
    EXPECT_TRUE(moved.message.contains(QStringLiteral("待岗"))) << moved.message.toStdString();
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from EmpSys where E_ID=?"), {e}), 0);
    EXPECT_EQ(problems(t.db()), "");
}
