/*
 * Tests the staff register operations of org: creating, editing, suspending, reinstating, moving
 * and deleting employees, and reading photo files. StaffDb gives each test a fresh database
 * holding StaffOrg, a hire shortcut and a way to put an employee into an account set. placementOf
 * reads his EmpSys row back as ES_0 to ES_10 plus ES_Post. Most tests end with expectSound, so the
 * invariants checker confirms the writes kept the cross-table rules. Several tests plant a
 * clashing UserTable row so that a step fails midway, then check that nothing of the operation
 * remains.
 */
#include "pay/AccountSets.h"
#include "pay/PayLevels.h"
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <utility>

#include "OtherUser.h"
#include "StaffFixture.h"
#include "db/PasswordHash.h"
#include "org/StaffAccounts.h"
#include "org/StaffRegister.h"

using namespace zelta;
using org::TreeNode;
using test::countOf;
using test::expectSound;
using test::OrgFixture;
using test::person;
using test::StaffOrg;
using test::TestDatabase;

namespace {

// es[k] mirrors column ES_k, the path id at level k, and is 0 beyond the placement's depth; post
// mirrors ES_Post.
struct Placed {
    std::array<qint64, 11> es{};
    qint64 post = 0;
};

// Gives nullopt when the employee has no EmpSys row, as after a suspension or a create without a
// post.
std::optional<Placed> placementOf(db::Database& db, qint64 eId) {
    const auto row = db.selectOne(QStringLiteral("select * from EmpSys where E_ID=?"), {eId});
    if (!row) return std::nullopt;
    Placed p;
    for (int k = 0; k <= 10; ++k) p.es[k] = row->id(QStringLiteral("ES_%1").arg(k));
    p.post = row->id(QStringLiteral("ES_Post"));
    return p;
}

// Every placed employee holds one UserRight row per Functions row, so this count is the expected
// number of rights rows.
int functionCount(db::Database& db) {
    return db.scalar(QStringLiteral("select count(*) from Functions")).toInt();
}

// A fresh database holding the small staff organization, with a short way to hire onto a post.
struct StaffDb {
    TestDatabase t;
    db::Database& db = t.db();
    OrgFixture f{db};
    StaffOrg o{f};

    qint64 hire(const char* num, const char* name, const TreeNode& post) {
        return org::CreateEmployee(db, person(QString::fromUtf8(num), QString::fromUtf8(name)),
                                   post.id)
            .eId;
    }

    // Puts the employee into an account set, a row his suspension or deletion must clear.
    // The set and the level are real ones, so the checker finds nothing else wrong.
    void giveAccountSet(qint64 eId) {
        // The set and the level are created on first use and shared by every employee given a set
        // afterwards.
        if (!setId) setId = pay::CreateAccountSet(db, QStringLiteral("测试帐套")).id;
        if (!levelId) levelId = pay::CreatePayLevel(db, QStringLiteral("测试级别")).id;
        db.exec(QStringLiteral("insert into ExamEmpAccTem(E_ID,EAT_ID,PL_ID) values (?,?,?)"),
                {eId, setId, levelId});
    }
    qint64 setId = 0, levelId = 0;

    // A01 甲 and B01 乙, colleagues on the level-4 post, each in an account set.
    std::pair<qint64, qint64> colleaguesInAccountSets() {
        const qint64 a = hire("A01", "甲", o.l3Post);
        const qint64 b = hire("B01", "乙", o.l3Post);
        giveAccountSet(a);
        giveAccountSet(b);
        return {a, b};
    }
};

}  // namespace

TEST(StaffRegister, CreateOnPostWritesPlacementLoginAndRightsAtEveryDepth) {
    // The unit depth holding the post; the post is one level deeper.
    for (int depth : {1, 3, 10}) {
        // For each depth the unit sits at that level and the post one level below; depth 10 fills
        // every column up to ES_10.
        SCOPED_TRACE(depth);
        TestDatabase t;
        auto& db = t.db();
        OrgFixture f(db);
        const TreeNode unit = f.chain(depth);
        const TreeNode post = f.post(unit, QStringLiteral("岗位"));

        // Blanks around the number and the name are trimmed on save.
        org::EmployeeRecord r = person(QStringLiteral("  E100 "), QStringLiteral(" 张三 "));
        r.sex = QStringLiteral("男");
        r.birthday = QDate(1990, 2, 28);
        const auto out = org::CreateEmployee(db, r, post.id);
        ASSERT_TRUE(out) << out.message().toStdString();

        const auto e = org::readEmployee(db, out.eId);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->num, QStringLiteral("E100"));
        EXPECT_EQ(e->name, QStringLiteral("张三"));
        EXPECT_EQ(e->state, 0);
        EXPECT_EQ(e->dpt, unit.text);
        EXPECT_EQ(e->post, QStringLiteral("岗位"));
        EXPECT_EQ(e->birthday, QDate(1990, 2, 28));

        const auto p = placementOf(db, out.eId);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->post, post.id);
        // Columns up to the unit's depth hold the post path's components, and deeper ones hold 0.
        // At k equal to depth this is the unit itself, as checked just below.
        for (int k = 0; k <= 10; ++k) {
            if (k <= depth)
                EXPECT_EQ(p->es[k], org::PathComponent(post.path, k)) << "ES_" << k;
            else
                EXPECT_EQ(p->es[k], 0) << "ES_" << k;
        }
        EXPECT_EQ(p->es[depth], unit.id);

        // He gets exactly one login, whose name is the trimmed number.
        EXPECT_EQ(countOf(db, QStringLiteral("UserTable"), out.eId), 1);
        EXPECT_EQ(db.scalar(QStringLiteral("select U_Name from UserTable where E_ID=?"), {out.eId})
                      .toString(),
                  QStringLiteral("E100"));
        EXPECT_EQ(countOf(db, QStringLiteral("UserRight"), out.eId), functionCount(db));
        QList<int> granted;
        for (const db::Row& row :
             db.select(QStringLiteral("select F_Actions from UserRight where E_ID=? and "
                                      "UR_IsRight<>0 order by F_Actions"),
                       {out.eId}))
            granted << row.integer(QStringLiteral("F_Actions"));
        // Of all his rights rows, only those for F_Actions 11, 12 and 13 are granted.
        EXPECT_EQ(granted, (QList<int>{11, 12, 13}));
        expectSound(db);
    }
}

TEST(StaffRegister, SaveChecksRefuseInOrderAndWriteNothing) {
    StaffDb s;
    auto& db = s.db;
    const StaffOrg& o = s.o;
    ASSERT_TRUE(
        org::CreateEmployee(db, person(QStringLiteral("A01"), QStringLiteral("甲")), o.hqPost.id));

    // The checks run in a fixed order: blank name, then blank number, then duplicate number. That
    // is why a row with both name and number empty shows the name message.
    struct Case {
        const char* num;
        const char* name;
        const char* message;
    } cases[] = {
        {"", "", "姓名不能为空!"},          {"B01", "   ", "姓名不能为空!"},
        {"  ", "乙", "员工编号不能为空!"},  {"A01", "乙", "员工编号有重复!"},
        {"a01", "乙", "员工编号有重复!"},    // letter case does not make another number
        {" A01 ", "乙", "员工编号有重复!"},  // nor do blanks around it
    };
    // The count is taken before the cases so it can show that no refused save inserted a row.
    const int before = db.scalar(QStringLiteral("select count(*) from Employee")).toInt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        const auto out = org::CreateEmployee(
            db, person(QString::fromUtf8(c.num), QString::fromUtf8(c.name)), o.hqPost.id);
        EXPECT_FALSE(out);
        EXPECT_TRUE(out.refused);
        EXPECT_EQ(out.message(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Employee")).toInt(), before);

    // A post is needed: a unit or a missing node is refused.
    for (qint64 node : {o.hq.id, qint64(987654)}) {
        // Both a unit id and an id that no node has give the same missing-post message.
        const auto out =
            org::CreateEmployee(db, person(QStringLiteral("C01"), QStringLiteral("丙")), node);
        EXPECT_TRUE(out.refused);
        EXPECT_EQ(out.message(), QStringLiteral("新增失败,无法确定岗位信息!"));
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Employee")).toInt(), before);
    expectSound(db);
}

// Two users give the same new number at once: one to a new employee, one to an existing
// employee. The other user, on his own connection, has taken it and not yet committed when
// this user's save checks; the save waits, looks again and refuses, so the number stays one
// employee's.
TEST(StaffRegister, TwoUsersCannotBothTakeOneStaffNumber) {
    StaffDb s;
    auto& db = s.db;
    const qint64 existing = s.hire("A01", "甲", s.o.hqPost);
    // Each case saves X01 on this connection while the other user has inserted X01 and not yet
    // committed.
    const struct {
        const char* name;
        std::function<org::StaffOutcome()> save;
    } cases[] = {
        {"create", [&] { return org::CreateEmployee(db, person(QStringLiteral("X01"), QStringLiteral("乙")), s.o.hqPost.id); }},
        {"update", [&] {
             org::EmployeeRecord r = person(QStringLiteral("X01"), QStringLiteral("甲"));
             r.id = existing;
             return org::UpdateEmployee(db, r);
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Clears the X01 that the previous case's other user committed, so each case starts
        // without one.
        db.exec(QStringLiteral("delete from Employee where E_Num='X01'"));
        org::StaffOutcome out;
        test::whileOtherUserHolds(
            s.t,
            [&](db::Database& other) {
                // Taking the staff-number lock before inserting makes this user's save wait until
                // the other connection commits.
                org::LockStaffNumbers(other);
                org::insertEmployeeIn(other, person(QStringLiteral("X01"), QStringLiteral("丙")), std::nullopt);
            },
            [&] { out = k.save(); });
        EXPECT_TRUE(out.refused);
        EXPECT_EQ(out.message(), QStringLiteral("员工编号有重复!"));
        // Exactly one X01 in any letter case remains, the other user's.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Employee where lower(E_Num)='x01'")).toInt(), 1);
    }
}

TEST(StaffRegister, CreateStandsOrFallsAsAWhole) {
    StaffDb s;
    auto& db = s.db;
    const StaffOrg& o = s.o;
    // A stray login of that name (left by an older program) makes the login insert fail:
    // nothing of the employee may stay behind.
    db.exec(QStringLiteral("insert into UserTable(E_ID,U_Name,UR_DBRight) values (99999,'x77',1)"));
    // The stray login 'x77' differs from X77 only in letter case, yet it makes the login insert
    // fail.
    const auto out =
        org::CreateEmployee(db, person(QStringLiteral("X77"), QStringLiteral("丁")), o.l3Post.id);
    EXPECT_FALSE(out);
    // refused is false: this is a failure of the write, not of the save checks, and the message
    // carries the save-failure prefix.
    EXPECT_FALSE(out.refused);
    EXPECT_TRUE(out.message().startsWith(QStringLiteral("保存失败!")))
        << out.message().toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Employee where E_Num='X77'")).toInt(),
              0);
    EXPECT_EQ(
        db.scalar(QStringLiteral("select count(*) from EmpSys where ES_Post=?"), {o.l3Post.id})
            .toInt(),
        0);
    // No UserRight rows are left without an employee, so rights rows were rolled back too.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from UserRight where E_ID not in "
                                       "(select E_ID from Employee)"))
                  .toInt(),
              0);
    // The failed create must not leave a transaction open on the connection.
    EXPECT_FALSE(db.inTransaction());
}

TEST(StaffRegister, CreateWithoutPostMakesASuspendedEmployee) {
    StaffDb s;
    auto& db = s.db;
    const StaffOrg& o = s.o;
    // With no post the employee is stored suspended, with blank unit and post and with no
    // placement, login or rights.
    const auto out = org::CreateEmployee(db, person(QStringLiteral("I01"), QStringLiteral("导入")),
                                         std::nullopt);
    ASSERT_TRUE(out) << out.message().toStdString();
    const auto e = org::readEmployee(db, out.eId);
    EXPECT_EQ(e->state, 1);
    EXPECT_EQ(e->dpt, QStringLiteral(" "));
    EXPECT_EQ(e->post, QStringLiteral(" "));
    for (const char* table : {"EmpSys", "UserTable", "UserRight"})
        EXPECT_EQ(countOf(db, QString::fromLatin1(table), out.eId), 0) << table;
    expectSound(db);

    // Reinstating him onto a post makes him active again and still passes the invariants check.
    ASSERT_TRUE(org::ReinstateEmployee(db, out.eId, o.hqPost.id));
    EXPECT_EQ(org::readEmployee(db, out.eId)->state, 0);
    expectSound(db);
}

TEST(StaffRegister, EditSavesFieldsAndTheLoginNameFollowsTheStaffNumber) {
    StaffDb s;
    auto& db = s.db;
    const StaffOrg& o = s.o;
    const qint64 a = s.hire("A01", "甲", o.hqPost);
    s.hire("B01", "乙", o.hqPost);

    auto e = *org::readEmployee(db, a);
    // Keeping his own number is accepted.
    e.email = QStringLiteral("jia@example.com");
    ASSERT_TRUE(org::UpdateEmployee(db, e));

    // Another's number (in other letter case) is refused and nothing changes.
    e.num = QStringLiteral("b01");
    auto refused = org::UpdateEmployee(db, e);
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.message(), QStringLiteral("员工编号有重复!"));
    EXPECT_EQ(org::readEmployee(db, a)->num, QStringLiteral("A01"));

    e.num = QStringLiteral(" A02 ");
    e.admin = true;
    e.contractEnd = QDate(2030, 12, 31);
    e.selfDate[0] = QDate(2020, 1, 2);
    e.selfText[9] = QStringLiteral("十");
    // Arbitrary bytes starting with BM; the photo is stored as given and compared byte for byte.
    e.photo = QByteArray("BM\x00\x01\x02", 5);
    e.dpt = QStringLiteral("篡改");  // the unit name is not the form's to change
    ASSERT_TRUE(org::UpdateEmployee(db, e));
    const auto saved = *org::readEmployee(db, a);
    EXPECT_EQ(saved.num, QStringLiteral("A02"));
    EXPECT_TRUE(saved.admin);
    EXPECT_EQ(saved.contractEnd, QDate(2030, 12, 31));
    EXPECT_EQ(saved.selfDate[0], QDate(2020, 1, 2));
    EXPECT_EQ(saved.selfText[9], QStringLiteral("十"));
    EXPECT_EQ(saved.photo, e.photo);
    // dpt comes back as the unit's name, so UpdateEmployee does not write the form's value for
    // that field.
    EXPECT_EQ(saved.dpt, o.hq.text);
    // Renumbering to A02 also renames his login in UserTable.
    EXPECT_EQ(
        db.scalar(QStringLiteral("select U_Name from UserTable where E_ID=?"), {a}).toString(),
        QStringLiteral("A02"));
    expectSound(db);
}

TEST(StaffRegister, SuspendRemovesPlacementLoginRightsAndAccountSets) {
    StaffDb s;
    auto& db = s.db;
    const auto [a, b] = s.colleaguesInAccountSets();

    ASSERT_TRUE(org::SuspendEmployee(db, a));
    const auto e = *org::readEmployee(db, a);
    EXPECT_EQ(e.state, 1);
    EXPECT_EQ(e.dpt, QStringLiteral(" "));
    EXPECT_EQ(e.post, QStringLiteral(" "));
    // For each table the suspended employee loses all his rows while his colleague keeps his own:
    // one row each, or the full rights set in UserRight.
    for (const char* table : {"EmpSys", "UserTable", "UserRight", "ExamEmpAccTem"}) {
        EXPECT_EQ(countOf(db, QString::fromLatin1(table), a), 0) << table;
        EXPECT_EQ(countOf(db, QString::fromLatin1(table), b),
                  qstrcmp(table, "UserRight") == 0 ? functionCount(db) : 1)
            << "a colleague keeps his " << table;
    }
    expectSound(db);
}

TEST(StaffRegister, ReinstatePutsASuspendedEmployeeBackOnAnotherPost) {
    StaffDb s;
    auto& db = s.db;
    const StaffOrg& o = s.o;
    const qint64 a = s.hire("A01", "甲", o.l3Post);
    ASSERT_TRUE(org::SuspendEmployee(db, a));

    ASSERT_TRUE(org::ReinstateEmployee(db, a, o.hqPost.id));
    const auto e = *org::readEmployee(db, a);
    EXPECT_EQ(e.state, 0);
    EXPECT_EQ(e.dpt, o.hq.text);
    EXPECT_EQ(e.post, o.hqPost.text);
    const auto p = placementOf(db, a);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->post, o.hqPost.id);
    // hqPost lies directly under hq, so ES_1 is hq and ES_2 from the old level-4 placement is
    // cleared.
    EXPECT_EQ(p->es[1], o.hq.id);
    EXPECT_EQ(p->es[2], 0);
    EXPECT_EQ(countOf(db, QStringLiteral("UserTable"), a), 1);
    EXPECT_EQ(countOf(db, QStringLiteral("UserRight"), a), functionCount(db));
    expectSound(db);

    // A second reinstatement of an active employee would double his rights: refused.
    const auto again = org::ReinstateEmployee(db, a, o.l3Post.id);
    // The second call is refused because he is active again, and his rights count and post stay as
    // they were.
    EXPECT_FALSE(again);
    EXPECT_TRUE(again.message.startsWith(QStringLiteral("上岗失败!")));
    EXPECT_EQ(countOf(db, QStringLiteral("UserRight"), a), functionCount(db));
    EXPECT_EQ(placementOf(db, a)->post, o.hqPost.id);
    // And a unit is no post.
    ASSERT_TRUE(org::SuspendEmployee(db, a));
    // A unit id is refused, and he stays suspended.
    EXPECT_FALSE(org::ReinstateEmployee(db, a, o.l3.id));
    EXPECT_EQ(org::readEmployee(db, a)->state, 1);
    expectSound(db);
}

TEST(StaffRegister, FailedReinstatementLeavesHimSuspended) {
    StaffDb s;
    auto& db = s.db;
    const StaffOrg& o = s.o;
    const qint64 a = s.hire("A01", "甲", o.l3Post);
    ASSERT_TRUE(org::SuspendEmployee(db, a));
    // Someone else's stray login blocks the login name: the placement written before it
    // must go too.
    db.exec(QStringLiteral("insert into UserTable(E_ID,U_Name,UR_DBRight) values (99999,'A01',1)"));
    const auto out = org::ReinstateEmployee(db, a, o.hqPost.id);
    EXPECT_FALSE(out);
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("上岗失败!")));
    const auto e = *org::readEmployee(db, a);
    // After the failure his state, post, placement and rights are all as the suspension left them.
    EXPECT_EQ(e.state, 1);
    EXPECT_EQ(e.post, QStringLiteral(" "));
    EXPECT_FALSE(placementOf(db, a));
    EXPECT_EQ(countOf(db, QStringLiteral("UserRight"), a), 0);
}

TEST(StaffRegister, MoveRewritesPlacementAndNamesButKeepsTheLogin) {
    StaffDb s;
    auto& db = s.db;
    const StaffOrg& o = s.o;
    OrgFixture& f = s.f;
    const qint64 a = s.hire("A01", "甲", o.l3Post);
    org::setPassword(db, a, QStringLiteral("secret"));
    // A password and a data scope of 2 are set first, so the checks below can show the move left
    // his UserTable row alone.
    org::setDataScope(db, a, 2);
    const QString hash =
        db.scalar(QStringLiteral("select U_Pwd from UserTable where E_ID=?"), {a}).toString();

    // hqPost sits at level 2, so after the move only ES_0 and ES_1 are filled.
    ASSERT_TRUE(org::MoveEmployeeToPost(db, a, o.hqPost.id));
    const auto p = placementOf(db, a);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->post, o.hqPost.id);
    EXPECT_EQ(p->es[0], f.root().id);
    EXPECT_EQ(p->es[1], o.hq.id);
    for (int k = 2; k <= 10; ++k)
        EXPECT_EQ(p->es[k], 0) << "ES_" << k;  // the old deeper levels are cleared
    const auto e = *org::readEmployee(db, a);
    EXPECT_EQ(e.dpt, o.hq.text);
    EXPECT_EQ(e.post, o.hqPost.text);
    EXPECT_EQ(db.scalar(QStringLiteral("select U_Pwd from UserTable where E_ID=?"), {a}).toString(),
              hash);
    EXPECT_EQ(
        db.scalar(QStringLiteral("select UR_DBRight from UserTable where E_ID=?"), {a}).toInt(), 2);
    // The move rewrites his one EmpSys row rather than adding another.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from EmpSys where E_ID=?"), {a}).toInt(),
              1);
    expectSound(db);

    // Back down to the level-4 post: the deeper columns are written again.
    ASSERT_TRUE(org::MoveEmployeeToPost(db, a, o.l3Post.id));
    EXPECT_EQ(placementOf(db, a)->es[3], o.l3.id);
    expectSound(db);

    // A unit is no post; a suspended employee is put back with 上岗, not moved.
    EXPECT_FALSE(org::MoveEmployeeToPost(db, a, o.l2.id));
    ASSERT_TRUE(org::SuspendEmployee(db, a));
    // A move of a suspended employee is refused and writes no placement.
    EXPECT_FALSE(org::MoveEmployeeToPost(db, a, o.hqPost.id));
    EXPECT_FALSE(placementOf(db, a));
    expectSound(db);
}

TEST(StaffRegister, DeleteRemovesEveryDependentRowAndKeepsHistory) {
    StaffDb s;
    auto& db = s.db;
    const auto [a, b] = s.colleaguesInAccountSets();
    // An ExamObject row naming him in EO_Accept is history that deletion must keep.
    db.exec(QStringLiteral("insert into ExamObject(EIF_ID,EO_Class,EO_Accept) values (1,1,?)"),
            {a});
    // A pay run's rows for him: one per item of his account set, as pay generation writes them.
    db.exec(QStringLiteral("insert into ExamEmpPayData(EPN_ID,EAT_ID,E_ID,EAI_ID,EEPD_EAIName,EEPD_EAIType) "
                           "select 1, EAT_ID, ?, EAI_ID, EAI_Name, EAI_Type from ExamAccItems where EAT_ID=?"),
            {a, s.setId});
    // His pay rows are counted before deletion; the same count must remain afterwards.
    const int payRows = countOf(db, QStringLiteral("ExamEmpPayData"), a);
    ASSERT_GT(payRows, 0);

    ASSERT_TRUE(org::DeleteEmployee(db, a));
    // Each dependent table loses his rows but keeps his colleague's.
    for (const char* table : {"Employee", "EmpSys", "ExamEmpAccTem", "UserTable", "UserRight"}) {
        EXPECT_EQ(countOf(db, QString::fromLatin1(table), a), 0) << table;
        EXPECT_GT(countOf(db, QString::fromLatin1(table), b), 0) << table;
    }
    EXPECT_EQ(
        db.scalar(QStringLiteral("select count(*) from ExamObject where EO_Accept=?"), {a}).toInt(),
        1);
    EXPECT_EQ(countOf(db, QStringLiteral("ExamEmpPayData"), a), payRows);
    expectSound(db);

    // A suspended employee is deleted just as well.
    ASSERT_TRUE(org::SuspendEmployee(db, b));
    // Deleting the now suspended colleague also succeeds and passes the invariants check.
    ASSERT_TRUE(org::DeleteEmployee(db, b));
    EXPECT_EQ(countOf(db, QStringLiteral("Employee"), b), 0);
    expectSound(db);
}

TEST(StaffRegister, DeleteRunsInTheRegisterOrder) {
    StaffDb s;
    // The triggers below use SQLite syntax, so the test is skipped on PostgreSQL.
    if (s.t.isPostgres()) GTEST_SKIP() << "the order is watched with SQLite triggers";
    auto& db = s.db;
    const StaffOrg& o = s.o;
    const qint64 a = s.hire("A01", "甲", o.l3Post);
    s.giveAccountSet(a);
    // DeleteLog gets one row per table, in the order of the first delete on each; the not-exists
    // guard stops later deletes on the same table from adding rows.
    db.exec(QStringLiteral(
        "create table DeleteLog (n integer primary key autoincrement, t varchar(32))"));
    for (const char* table : {"EmpSys", "ExamEmpAccTem", "UserTable", "UserRight", "Employee"})
        db.exec(QStringLiteral("create trigger log_%1 after delete on %1 begin "
                               "insert into DeleteLog(t) select '%1' where not exists "
                               "(select 1 from DeleteLog where t='%1'); end")
                    .arg(QString::fromLatin1(table)));
    ASSERT_TRUE(org::DeleteEmployee(db, a));
    QStringList order;
    for (const db::Row& r : db.select(QStringLiteral("select t from DeleteLog order by n")))
        order << r.text(QStringLiteral("t"));
    // The placement goes first, then the account set, the login and the rights, and the Employee
    // row last.
    EXPECT_EQ(order, (QStringList{QStringLiteral("EmpSys"), QStringLiteral("ExamEmpAccTem"),
                                  QStringLiteral("UserTable"), QStringLiteral("UserRight"),
                                  QStringLiteral("Employee")}));
}

TEST(StaffRegister, PhotoFilesAreSniffedAndSizeLimited) {
    QTemporaryDir dir;
    // Writes the bytes to a file in the temporary directory and returns its path.
    auto write = [&](const QString& name, const QByteArray& data) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return f.fileName();
    };
    struct Case {
        const char* name;
        QByteArray data;
        bool ok;
    } cases[] = {
        {"a.bmp", QByteArray("BM") + QByteArray(60, '\0'), true},
        {"a.png", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(20, '\0'), true},
        {"a.jpg", QByteArray("\xff\xd8\xff\xe0") + QByteArray(20, '\0'), true},
        {"fake.bmp", QByteArray("not a picture at all"), false},
        {"big.bmp", QByteArray("BM") + QByteArray(org::kMaxPhotoBytes, '\0'), false},
    };
    // Files are judged by their first bytes, not their names: fake.bmp is refused. big.bmp is
    // refused on size alone, being kMaxPhotoBytes plus the two header bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes;
        const auto out = org::readPhotoFile(write(QString::fromLatin1(c.name), c.data), &bytes);
        EXPECT_EQ(out.ok, c.ok) << out.message.toStdString();
        // bytes stays empty whenever the read is refused.
        EXPECT_EQ(bytes.isEmpty(), !c.ok);
    }
    QByteArray bytes;
    // A file that does not exist is refused as well.
    EXPECT_FALSE(org::readPhotoFile(dir.filePath(QStringLiteral("missing.bmp")), &bytes));
}
