// Account set membership, against a real database.
#include <gtest/gtest.h>

#include "PayFixture.h"
#include "org/StaffRegister.h"
#include "pay/AccountMembers.h"
#include "pay/AccountSets.h"
#include "pay/PayLevels.h"

using namespace zelta;
using namespace zelta::test;

namespace {

// Keeps list order, so comparisons of these lists check order as well as membership.
QStringList names(const std::vector<pay::PayStaff>& staff) {
    QStringList out;
    for (const auto& s : staff) out << s.name;
    return out;
}

// Two account sets, two levels and four active employees.
struct Payroll {
    // zhang is added with the flag that later shows as head on his member row, and his department
    // reads 财务部.
    explicit Payroll(db::Database& db) {
        addGrade(db, addGradeTemplate(db, QStringLiteral("百分制"), true), QStringLiteral("优秀"),
                 100, 90);
        staffLevel = pay::CreatePayLevel(db, QStringLiteral("普通员工")).id;
        headLevel = pay::CreatePayLevel(db, QStringLiteral("管理人员")).id;
        monthly = pay::CreateAccountSet(db, QStringLiteral("月度帐套")).id;
        yearly = pay::CreateAccountSet(db, QStringLiteral("年度帐套")).id;
        zhang = addStaff(db, QStringLiteral("张三"), 0, true);
        li = addStaff(db, QStringLiteral("李四"));
        wang = addStaff(db, QStringLiteral("王五"));
        zhao = addStaff(db, QStringLiteral("赵六"));
    }
    // Ids come from the create calls, for use as arguments to the calls under test.
    qint64 staffLevel, headLevel, monthly, yearly, zhang, li, wang, zhao;
};

}  // namespace

TEST(AccountMembers, SeveralAddedAtOnceShareTheLevelAndLeaveTheCandidates) {
    TestDatabase t;
    auto& db = t.db();
    const Payroll p(db);
    // The 1 argument creates a suspended employee; this test expects that employee never to appear
    // as a candidate.
    addStaff(db, QStringLiteral("孙七"), 1);  // suspended: never a candidate
    // Candidates include the administrator and the four active employees.
    EXPECT_EQ(names(pay::ListUnassignedEmployees(db)),
              (QStringList{QStringLiteral("管理员"), QStringLiteral("张三"), QStringLiteral("李四"),
                           QStringLiteral("王五"), QStringLiteral("赵六")}));

    // A single call places all three in the monthly set at the same level.
    ASSERT_TRUE(pay::AddMembers(db, p.monthly, p.headLevel, {p.zhang, p.li, p.wang}));
    const auto members = pay::ListAccountSetMembers(db, p.monthly);
    ASSERT_EQ(names(members), (QStringList{QStringLiteral("张三"), QStringLiteral("李四"),
                                           QStringLiteral("王五")}));
    for (const auto& m : members) {
        EXPECT_EQ(m.levelId, p.headLevel);
        EXPECT_EQ(m.levelName, QStringLiteral("管理人员"));
    }
    EXPECT_TRUE(members[0].head);
    EXPECT_EQ(members[0].dpt, QStringLiteral("财务部"));
    // A member is offered by no set's candidate list until removed.
    EXPECT_EQ(names(pay::ListUnassignedEmployees(db)),
              (QStringList{QStringLiteral("管理员"), QStringLiteral("赵六")}));
    EXPECT_TRUE(pay::ListAccountSetMembers(db, p.yearly).empty());
    expectSound(db);
}

// li is put in the yearly set first, so any later add that includes him is asked to place a member
// of another set.
TEST(AccountMembers, AnAddIsRefusedWholeWhenOneChosenEmployeeCannotJoin) {
    TestDatabase t;
    auto& db = t.db();
    const Payroll p(db);
    const qint64 away = addStaff(db, QStringLiteral("孙七"), 1);
    ASSERT_TRUE(pay::AddMembers(db, p.yearly, p.staffLevel, {p.li}));

    struct Case {
        const char* what;
        qint64 set, level;
        std::vector<qint64> employees;
        const char* refusal;
    };
    // Each case must be refused as a whole. The message names the employees who cannot join, or
    // reports that the set or level is missing; 9999 serves as an id that was never created.
    const Case cases[] = {
        {"one already in another set",
         p.monthly,
         p.staffLevel,
         {p.zhang, p.li},
         "以下员工已在帐套中或已不在岗，未作任何添加：李四"},
        {"one suspended",
         p.monthly,
         p.staffLevel,
         {away, p.wang},
         "以下员工已在帐套中或已不在岗，未作任何添加：孙七"},
        {"a deleted set", 9999, p.staffLevel, {p.zhang}, "该帐套已不存在！"},
        {"a deleted level", p.monthly, 9999, {p.zhang}, "该工资级别已不存在！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const db::Outcome o = pay::AddMembers(db, c.set, c.level, c.employees);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, QString::fromUtf8(c.refusal));
        // The one row is li's yearly membership; the count staying at 1 after each case shows that
        // no partial insert survived a refusal.
        EXPECT_EQ(rowCount(db, QStringLiteral("select count(*) from ExamEmpAccTem")), 1);
    }
    // Naming someone twice adds him once.
    ASSERT_TRUE(pay::AddMembers(db, p.monthly, p.staffLevel, {p.zhang, p.zhang}));
    EXPECT_EQ(
        rowCount(db, QStringLiteral("select count(*) from ExamEmpAccTem where E_ID=?"), {p.zhang}),
        1);
    expectSound(db);
}

TEST(AccountMembers, ASuspendedMemberLeavesHisSetAndIsNotOffered) {
    TestDatabase t;
    auto& db = t.db();
    const Payroll p(db);
    ASSERT_TRUE(pay::AddMembers(db, p.monthly, p.staffLevel, {p.li, p.wang}));
    // After suspension li disappears from the monthly list and from the candidates, while wang
    // stays.
    ASSERT_TRUE(org::SuspendEmployee(db, p.li));
    EXPECT_EQ(names(pay::ListAccountSetMembers(db, p.monthly)),
              QStringList{QStringLiteral("王五")});
    EXPECT_FALSE(names(pay::ListUnassignedEmployees(db)).contains(QStringLiteral("李四")));
    expectSound(db);
}

TEST(AccountMembers, RemovingAMemberKeepsHisEarlierPayData) {
    TestDatabase t;
    auto& db = t.db();
    const Payroll p(db);
    ASSERT_TRUE(pay::AddMembers(db, p.monthly, p.staffLevel, {p.li, p.wang}));
    // A pay run with data for li, created while he is a member, gives removal something to keep.
    const qint64 run = addPayRun(db, QStringLiteral("五月考核"));
    addPayData(db, run, p.monthly, p.li);
    const int payRows =
        rowCount(db, QStringLiteral("select count(*) from ExamEmpPayData where E_ID=?"), {p.li});
    ASSERT_GT(payRows, 0);

    // After removal li is a candidate again, and his pay rows are counted unchanged.
    ASSERT_TRUE(pay::RemoveMembers(db, p.monthly, {p.li}));
    EXPECT_EQ(names(pay::ListAccountSetMembers(db, p.monthly)),
              QStringList{QStringLiteral("王五")});
    EXPECT_TRUE(names(pay::ListUnassignedEmployees(db)).contains(QStringLiteral("李四")));
    EXPECT_EQ(
        rowCount(db, QStringLiteral("select count(*) from ExamEmpPayData where E_ID=?"), {p.li}),
        payRows);
    // Removing from a set he is not in leaves his membership elsewhere alone.
    ASSERT_TRUE(pay::RemoveMembers(db, p.yearly, {p.wang}));
    EXPECT_EQ(names(pay::ListAccountSetMembers(db, p.monthly)),
              QStringList{QStringLiteral("王五")});
}

TEST(AccountMembers, MembersMoveBetweenSetsAndLevelsTogether) {
    TestDatabase t;
    auto& db = t.db();
    const Payroll p(db);
    ASSERT_TRUE(pay::AddMembers(db, p.monthly, p.staffLevel, {p.zhang, p.li, p.wang}));

    // Set and level change in one call: both move to yearly, and moved[1], li, carries the new
    // level name.
    ASSERT_TRUE(pay::MoveMembers(db, p.monthly, p.yearly, p.headLevel, {p.zhang, p.li}));
    EXPECT_EQ(names(pay::ListAccountSetMembers(db, p.monthly)),
              QStringList{QStringLiteral("王五")});
    const auto moved = pay::ListAccountSetMembers(db, p.yearly);
    ASSERT_EQ(names(moved), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    EXPECT_EQ(moved[1].levelName, QStringLiteral("管理人员"));

    // Within one set: a new level only.
    ASSERT_TRUE(pay::MoveMembers(db, p.monthly, p.monthly, p.headLevel, {p.wang}));
    EXPECT_EQ(pay::ListAccountSetMembers(db, p.monthly)[0].levelName, QStringLiteral("管理人员"));

    // Someone no longer in the set stops the whole move.
    const db::Outcome o =
        pay::MoveMembers(db, p.yearly, p.monthly, p.staffLevel, {p.zhang, p.wang});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(names(pay::ListAccountSetMembers(db, p.yearly)),
              (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    expectSound(db);
}

TEST(AccountMembers, MembersWhoseLevelIsGoneAreNotListed) {
    TestDatabase t;
    auto& db = t.db();
    const Payroll p(db);
    ASSERT_TRUE(pay::AddMembers(db, p.monthly, p.staffLevel, {p.li}));
    ASSERT_TRUE(pay::AddMembers(db, p.monthly, p.headLevel, {p.wang}));
    // Deleting the level row directly leaves li's membership pointing at a missing level, and he
    // then drops out of the list.
    db.exec(QStringLiteral("delete from PayLevel where PL_ID=?"),
            {p.staffLevel});  // as an older version left it
    EXPECT_EQ(names(pay::ListAccountSetMembers(db, p.monthly)),
              QStringList{QStringLiteral("王五")});
}

TEST(AccountMembers, TwoUsersAddingOnePersonToTwoSetsLeaveOneMembership) {
    TestDatabase t;
    const Payroll p(t.db());
    db::Outcome second;
    // The first callback locks li's Employee row for update and inserts a monthly membership
    // inside a transaction left open. The second callback tries to add li to the yearly set. The
    // test expects that second add to fail and li to end up with exactly one membership row.
    raceAgainstOpenTransaction(
        t,
        [&](db::Database& db) {
            // The first user's add to the monthly set, not yet committed.
            db.selectOne(QStringLiteral("select E_ID from Employee where E_ID=?") + db.forUpdate(),
                         {p.li});
            db.exec(QStringLiteral("insert into ExamEmpAccTem(E_ID,EAT_ID,PL_ID) values (?,?,?)"),
                    {p.li, p.monthly, p.staffLevel});
        },
        [&](db::Database& db) { second = pay::AddMembers(db, p.yearly, p.staffLevel, {p.li}); });
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(
        rowCount(t.db(), QStringLiteral("select count(*) from ExamEmpAccTem where E_ID=?"), {p.li}),
        1);
}
