#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "SecuredCompany.h"
#include "TestDatabase.h"
#include "app/Login.h"
#include "appraisal/FinalCorrection.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/SelfEvaluation.h"
#include "db/AuditTrail.h"
#include "db/DbError.h"
#include "db/ServerRoles.h"
#include "db/Transaction.h"
#include "evaluation/EvaluationFixture.h"
#include "org/EmployeeRecord.h"
#include "org/Permissions.h"
#include "org/StaffRegister.h"
#include "appraisal/PerformanceNotes.h"
#include "setup/ServerSecurity.h"
#include "setup/ShippedRows.h"

// On a server whose logins are roles, what a user reaches with any SQL client, connected as
// his own role, is what the program's rights and data scopes give him.

namespace zelta::test {
namespace {

constexpr SecuredCompany::Reach kAll{1, 1, 1, 1, 1, 1, 1};
constexpr SecuredCompany::Reach kNothing{0, 0, 0, 0, 0, 0, 0};

TEST_F(SecuredCompany, EachUserReachesWhatHisRightsAndScopeGive) {
    struct Case {
        const char* who;
        qint64 SecuredCompany::*user;
        qint64 SecuredCompany::*of;
        Reach expected;
    };
    // alice evaluates dave's table: she reads it, its items, notes and object (but not his
    // pay); carol reads pay and results within her own unit only.
    const Case cases[] = {
        {"alice, her own rows", &SecuredCompany::alice, &SecuredCompany::alice, kAll},
        {"alice, bob's rows", &SecuredCompany::alice, &SecuredCompany::bob, kNothing},
        {"alice, the table she evaluates", &SecuredCompany::alice, &SecuredCompany::dave, {0, 1, 1, 1, 1, 1, 1}},
        {"bob, alice's rows", &SecuredCompany::bob, &SecuredCompany::alice, kNothing},
        {"dave, alice's rows", &SecuredCompany::dave, &SecuredCompany::alice, kNothing},
        {"carol, dave in her unit", &SecuredCompany::carol, &SecuredCompany::dave, kAll},
        {"carol, alice outside it", &SecuredCompany::carol, &SecuredCompany::alice, kNothing},
        {"admin, alice", &SecuredCompany::admin, &SecuredCompany::alice, kAll},
        {"admin, dave", &SecuredCompany::admin, &SecuredCompany::dave, kAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        auto d = connectAs(this->*c.user);
        EXPECT_EQ(reach(*d, this->*c.of), c.expected);
    }
    // The owner (the test's connection) is not narrowed at all.
    EXPECT_EQ(reach(t_->db(), alice), kAll);
}

TEST_F(SecuredCompany, AnOrdinaryUserCannotWriteOrGrantBeyondHisRights) {
    auto d = connectAs(alice);
    struct Case {
        const char* what;
        QString sql;
        db::Params params;
    };
    // Refused, or no row of hers to do it to.
    const Case silent[] = {
        {"another evaluator's score", QStringLiteral("update ExamData set ED_AdminRight=99 where ET_ID=?"), {tableOf[bob]}},
        {"another's final score", QStringLiteral("update ExamObject set EO_Sum=100 where EO_ID=?"), {objectOf[bob]}},
        {"another's pay", QStringLiteral("update ExamEmpPayData set EEPD_Pay=99999 where E_ID=?"), {bob}},
        {"her own pay", QStringLiteral("update ExamEmpPayData set EEPD_Pay=99999 where E_ID=?"), {alice}},
        {"another's note", QStringLiteral("delete from PerNote where ET_ID=?"), {tableOf[bob]}},
        {"the history", QStringLiteral("delete from ScoreHistory where EO_ID=?"), {objectOf[alice]}},
        {"a right of her own", QStringLiteral("update UserRight set UR_IsRight=-1 where E_ID=?"), {alice}},
        {"someone's login", QStringLiteral("delete from UserTable where E_ID=?"), {bob}},
        {"her own data scope", QStringLiteral("update UserTable set UR_DBRight=3 where E_ID=?"), {alice}},
        {"an item of her own table", QStringLiteral("delete from ExamData where ET_ID=?"), {tableOf[alice]}},
        {"a table of her own", QStringLiteral("delete from ExamTable where ET_ID=?"), {tableOf[alice]}},
    };
    for (const Case& c : silent) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(refusedOrNothing(*d, c.sql, c.params));
    }
    const Case refused[] = {
        {"pay for herself", QStringLiteral("insert into ExamEmpPayData(EPN_ID,E_ID,EEPD_Pay) values (1,?,5000)"), {alice}},
        {"a forged history row", QStringLiteral("insert into ScoreHistory(SH_UserID,EO_ID) values (?,?)"), {bob, objectOf[bob]}},
        {"the login map", QStringLiteral("select count(*) from ZeltaLoginRole"), {}},
        // On rows she may score, only her own side of the scoring.
        {"the main score of her own table", QStringLiteral("update ExamData set ED_AdminRight=99 where ET_ID=?"),
         {tableOf[alice]}},
        {"the audit of her own table", QStringLiteral("update ExamTable set ET_AdminFlag=-1, ET_Sum=99 where ET_ID=?"),
         {tableOf[alice]}},
        {"the self score of the table she audits", QStringLiteral("update ExamData set ED_SelfRight=99 where ET_ID=?"),
         {tableOf[dave]}},
        {"the weight of an item", QStringLiteral("update ExamData set ED_Point=50 where ET_ID=?"), {tableOf[dave]}},
        {"the final correction of an object she evaluates",
         QStringLiteral("update ExamObject set EO_AdminEdit=10 where EO_ID=?"), {objectOf[dave]}},
        {"another's role", QStringLiteral("select zelta_sync_login(cast(? as integer))"), {bob}},
        // The notes on her own table are her main evaluator's to write; she only confirms them.
        {"rewriting a note on her own table", QStringLiteral("update PerNote set PN_Info='改写' where ET_ID=?"),
         {tableOf[alice]}},
        {"deleting a note on her own table", QStringLiteral("delete from PerNote where ET_ID=?"), {tableOf[alice]}},
        {"a note of her own on her own table",
         QStringLiteral("insert into PerNote(ET_ID,PN_Info,PN_Check) values (?,'自己写的',0)"), {tableOf[alice]}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(d->exec(c.sql, c.params), db::DbError);
    }
    const QString setOthersPassword = QStringLiteral("select zelta_set_login_password(cast(? as integer), ?, true, ?)");
    const QString verifier = roles::scramVerifier(*d, QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_THROW(d->exec(setOthersPassword, {bob, verifier, verifier}), db::DbError);
    // Nothing reached the rows.
    db::Database& owner = t_->db();
    EXPECT_EQ(count(owner, QStringLiteral("select count(*) from ExamData where ED_AdminRight=99 or ED_SelfRight=99 or "
                                          "ED_Point=50")),
              0);
    EXPECT_EQ(count(owner, QStringLiteral("select count(*) from ExamData")), 4) << "no item went";
    EXPECT_EQ(count(owner, QStringLiteral("select count(*) from ExamObject where EO_AdminEdit<>0")), 0);
    EXPECT_EQ(count(owner, QStringLiteral("select count(*) from ExamEmpPayData where EEPD_Pay=99999")), 0);
    EXPECT_EQ(count(owner, QStringLiteral("select count(*) from ScoreHistory")), 3);
    EXPECT_EQ(count(owner, QStringLiteral("select count(*) from PerNote where PN_Info='绩效信息'")), 4);
    EXPECT_EQ(count(owner, QStringLiteral("select UR_DBRight from UserTable where E_ID=?"), {alice}), 1);
    EXPECT_EQ(count(owner, QStringLiteral("select count(*) from UserRight where E_ID=? and UR_IsRight<>0"), {alice}), 3);
}

TEST_F(SecuredCompany, PayAndStaffWorkGoesThroughForTheirRightsOnly) {
    // Pay: admin (global) writes anyone's, carol only her unit's.
    const QString raise = QStringLiteral("update ExamEmpPayData set EEPD_Pay=EEPD_Pay+1 where E_ID=?");
    struct Case {
        const char* what;
        qint64 SecuredCompany::*user;
        qint64 SecuredCompany::*of;
        int rows;
    };
    const Case cases[] = {
        {"admin, alice's pay", &SecuredCompany::admin, &SecuredCompany::alice, 1},
        {"carol, dave's pay", &SecuredCompany::carol, &SecuredCompany::dave, 1},
        {"carol, alice's pay", &SecuredCompany::carol, &SecuredCompany::alice, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(connectAs(this->*c.user)->exec(raise, {this->*c.of}), c.rows);
    }

    // Bob is given the staff register: he creates an employee (and so a login and its role)
    // on his own connection, but cannot widen anybody's data scope or rights.
    db::Database& owner = t_->db();
    ASSERT_TRUE(org::SetActionRights(owner, {bob}, {3}, true));
    ASSERT_TRUE(org::SetDataScope(owner, {bob}, 2));
    auto b = connectAs(bob);
    org::EmployeeRecord r;
    r.num = QStringLiteral("F001");
    r.name = QStringLiteral("弗兰克");
    const auto created = org::CreateEmployee(*b, r, t_->adminPostId());
    ASSERT_TRUE(created) << created.message().toStdString();
    EXPECT_EQ(count(owner, QStringLiteral("select count(*) from pg_roles where rolname=? and rolcanlogin"),
                    {roles::roleName(roles::activeTag(owner), QStringLiteral("F001"))}),
              1);
    EXPECT_EQ(count(owner, QStringLiteral("select count(*) from UserRight where E_ID=? and UR_IsRight<>0"), {created.eId}), 3);
    EXPECT_TRUE(refusedOrNothing(*b, QStringLiteral("update UserTable set UR_DBRight=3 where E_ID=?"), {bob}));
    EXPECT_THROW(b->exec(QStringLiteral("update UserTable set UR_DBRight=3 where E_ID=?"), {created.eId}), db::DbError);
    EXPECT_THROW(b->exec(QStringLiteral("insert into UserRight(E_ID,F_Actions,UR_IsRight) values (?,0,-1)"), {created.eId}),
                 db::DbError);
    EXPECT_TRUE(refusedOrNothing(*b, QStringLiteral("delete from UserRight where E_ID=? and F_Actions=3"), {bob}));
    EXPECT_FALSE(org::SetDataScope(*b, {created.eId}, 3));
}

// The audit trail on a server: the users' operations write it through the server's function,
// which names the connected user whatever the program says; an ordinary login can neither
// read it nor write it directly; the permission manager reads it; nobody changes it.
TEST_F(SecuredCompany, TheAuditTrailIsWrittenByTheServerAndReadByPermissionManagersOnly) {
    db::Database& owner = t_->db();
    // The staff register of his own unit (with personal scope it reaches no one's staff row).
    ASSERT_TRUE(org::SetActionRights(owner, {bob}, {3}, true));
    ASSERT_TRUE(org::SetDataScope(owner, {bob}, 2));
    auto b = connectAs(bob);
    db::audit::setActor(alice);  // what the program claims counts for nothing on the server
    org::EmployeeRecord r;
    r.num = QStringLiteral("F001");
    r.name = QStringLiteral("弗兰克");
    const auto created = org::CreateEmployee(*b, r, t_->adminPostId());
    db::audit::setActor(0);
    ASSERT_TRUE(created) << created.message().toStdString();
    const auto row = owner.selectOne(QStringLiteral("select AL_UserID,AL_UserName,AL_Kind from AuditLog where "
                                                    "AL_ObjectID=? order by AL_ID desc"),
                                     {created.eId});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->id(QStringLiteral("AL_UserID")), bob);
    EXPECT_EQ(row->text(QStringLiteral("AL_UserName")), QStringLiteral("鲍勃"));
    EXPECT_EQ(row->integer(QStringLiteral("AL_Kind")), int(db::audit::Kind::LoginCreated));

    const QString all = QStringLiteral("select count(*) from AuditLog");
    const int rows = count(owner, all);
    EXPECT_EQ(count(*b, all), 0);
    EXPECT_EQ(count(*connectAs(alice), all), 0);
    EXPECT_EQ(count(*connectAs(admin), all), rows);
    EXPECT_THROW(b->exec(QStringLiteral("insert into AuditLog(AL_UserID,AL_Kind) values (?,1)"), {admin}), db::DbError);
    auto a = connectAs(admin);
    EXPECT_THROW(a->exec(QStringLiteral("update AuditLog set AL_UserName='某人'")), db::DbError);
    EXPECT_THROW(a->exec(QStringLiteral("delete from AuditLog")), db::DbError);
    EXPECT_THROW(owner.exec(QStringLiteral("delete from AuditLog")), db::DbError);
    EXPECT_EQ(count(owner, all), rows);
}

TEST_F(SecuredCompany, EvaluationRunsUnchangedOnTheEvaluatorsOwnConnection) {
    auto d = connectAs(alice);
    // Her self evaluation of her own table.
    const qint64 own = tableOf[alice];
    const qint64 ownItem = d->scalar(QStringLiteral("select ED_ID from ExamData where ET_ID=?"), {own}).toLongLong();
    ASSERT_TRUE(appraisal::SaveSelf(*d, own, alice, false, {{{ownItem, 80}}, QStringLiteral("总结")}));
    ASSERT_TRUE(appraisal::SubmitSelfEvaluation(*d, own, alice, false));
    // Her main evaluation and audit of dave's table, which writes his object's scores. Her
    // list names him, though his staff row is closed to her.
    const qint64 daves = tableOf[dave];
    const appraisal::EvalTableList listed = appraisal::ListEvaluatorTables(*d, appraisal::EvaluatorRole::Main, alice);
    ASSERT_EQ(listed.employeeTables.size(), 1u);
    EXPECT_EQ(listed.employeeTables.front().appraisee, QStringLiteral("戴夫"));
    const qint64 daveItem = d->scalar(QStringLiteral("select ED_ID from ExamData where ET_ID=?"), {daves}).toLongLong();
    appraisal::MainChanges main;
    main.scores = {{daveItem, 90}};
    ASSERT_TRUE(appraisal::SaveMain(*d, daves, alice, false, main));
    const auto audited = appraisal::AuditTable(*d, daves, alice, false);
    ASSERT_TRUE(audited) << audited.message.toStdString();
    // The notes: she confirms the one on her own table and writes one on dave's.
    const qint64 ownNote = d->scalar(QStringLiteral("select PN_ID from PerNote where ET_ID=?"), {own}).toLongLong();
    ASSERT_TRUE(appraisal::ConfirmPerformanceNote(*d, ownNote, alice));
    const auto note = appraisal::SavePerformanceNote(*d, daves, alice, {0, daves, QStringLiteral("2026-06-01"),
                                                                        QStringLiteral("按期交付"), false, {}});
    ASSERT_TRUE(note.ok) << note.message.toStdString();
    // But not bob's table: the operation refuses, and the server would not have let it.
    EXPECT_FALSE(appraisal::SaveMain(*d, tableOf[bob], alice, false, main));
    // Dave's other table is still open: the object is not finished, though alice cannot read
    // that table's items or notes.
    EXPECT_EQ(count(*d, QStringLiteral("select count(*) from ExamData where ET_ID=?"), {daveSecond}), 0);
    EXPECT_EQ(count(*d, QStringLiteral("select count(*) from PerNote where ET_ID=?"), {daveSecond}), 0);

    db::Database& owner = t_->db();
    EXPECT_DOUBLE_EQ(owner.scalar(QStringLiteral("select ET_SelfSum from ExamTable where ET_ID=?"), {own}).toDouble(), 80);
    EXPECT_EQ(owner.scalar(QStringLiteral("select ET_AdminFlag from ExamTable where ET_ID=?"), {daves}).toInt(), -1);
    EXPECT_EQ(owner.scalar(QStringLiteral("select EO_EndFlag from ExamObject where EO_ID=?"), {objectOf[dave]}).toInt(), 0);
    // Once admin audits the other table, the object's scores are computed from both.
    auto a = connectAs(admin);
    const qint64 secondItem = a->scalar(QStringLiteral("select ED_ID from ExamData where ET_ID=?"), {daveSecond}).toLongLong();
    main.scores = {{secondItem, 70}};
    ASSERT_TRUE(appraisal::SaveMain(*a, daveSecond, admin, false, main));
    ASSERT_TRUE(appraisal::AuditTable(*a, daveSecond, admin, false));
    EXPECT_EQ(owner.scalar(QStringLiteral("select EO_EndFlag from ExamObject where EO_ID=?"), {objectOf[dave]}).toInt(), -1);
    EXPECT_GE(count(owner, QStringLiteral("select count(*) from ScoreHistory where SH_UserID=?"), {alice}), 2);
}

TEST_F(SecuredCompany, TheFinalCorrectorCorrectsOnHisOwnConnection) {
    db::Database& owner = t_->db();
    owner.exec(QStringLiteral("update ExamObject set EO_AdminMan=? where EO_ID=?"), {bob, objectOf[dave]});
    auto b = connectAs(bob);
    // He reads the object he corrects whole, but not the appraisee's pay.
    EXPECT_EQ(reach(*b, dave), (Reach{0, 1, 1, 1, 1, 1, 1}));
    const appraisal::CorrectionObjectList list = appraisal::ListCorrectionObjects(*b, bob);
    ASSERT_EQ(list.employeeObjects.size(), 1u);
    EXPECT_EQ(list.employeeObjects.front().eoId, objectOf[dave]);

    appraisal::CorrectionInput input;
    input.adminEdit = 5;
    input.judge = QStringLiteral("良好");
    const auto done = appraisal::SubmitFinalCorrection(*b, objectOf[dave], bob, input);
    ASSERT_TRUE(done) << done.message.toStdString();
    EXPECT_DOUBLE_EQ(owner.scalar(QStringLiteral("select EO_AdminEdit from ExamObject where EO_ID=?"), {objectOf[dave]})
                         .toDouble(),
                     5);
    // Alice evaluates a table of the object but does not correct it: refused by the
    // operation, and by the server when she tries it by hand.
    auto a = connectAs(alice);
    EXPECT_FALSE(appraisal::SubmitFinalCorrection(*a, objectOf[dave], alice, input));
    EXPECT_THROW(a->exec(QStringLiteral("update ExamObject set EO_Judge='差' where EO_ID=?"), {objectOf[dave]}), db::DbError);
}

TEST_F(SecuredCompany, RolesFollowTheLoginsThroughTheStaffOperations) {
    db::Database& d = t_->db();
    const QString tag = roles::activeTag(d);
    const auto role = [&](const QString& login) { return roles::roleName(tag, login); };
    struct State {
        bool exists, canLogin, hasPassword;
        bool operator==(const State&) const = default;
    };
    const auto state = [&](const QString& roleName) {
        const auto row = d.selectOne(QStringLiteral("select rolcanlogin, rolpassword is not null as pw from pg_authid "
                                                    "where rolname=?"),
                                     {roleName});
        if (!row) return State{false, false, false};
        return State{true, row->flag(QStringLiteral("rolcanlogin")), row->flag(QStringLiteral("pw"))};
    };

    const qint64 eric = employee(QStringLiteral("E001"), QStringLiteral("埃里克"), t_->adminPostId());
    EXPECT_EQ(state(role(QStringLiteral("E001"))), (State{true, true, false}));

    ASSERT_TRUE(org::ResetPasswords(d, {eric}, QStringLiteral("  first-pass ")));
    EXPECT_EQ(state(role(QStringLiteral("E001"))), (State{true, true, true}));
    EXPECT_EQ(d.scalar(QStringLiteral("select U_Pwd from UserTable where E_ID=?"), {eric}).toString(), QStringLiteral("!"));
    const QString verifier =
        d.scalar(QStringLiteral("select rolpassword from pg_authid where rolname=?"), {role(QStringLiteral("E001"))}).toString();
    EXPECT_TRUE(verifier.startsWith(QStringLiteral("SCRAM-SHA-256$")));
    EXPECT_FALSE(verifier.contains(QStringLiteral("first-pass")));

    // A new staff number renames the role; its password goes with it.
    auto record = *org::readEmployee(d, eric);
    record.num = QStringLiteral("e002");
    ASSERT_TRUE(org::UpdateEmployee(d, record));
    EXPECT_FALSE(state(role(QStringLiteral("E001"))).exists);
    EXPECT_EQ(state(role(QStringLiteral("e002"))), (State{true, true, true}));

    ASSERT_TRUE(org::SuspendEmployee(d, eric));
    EXPECT_EQ(state(role(QStringLiteral("e002"))), (State{true, false, false}));
    ASSERT_TRUE(org::ReinstateEmployee(d, eric, t_->adminPostId()));
    EXPECT_EQ(state(role(QStringLiteral("e002"))), (State{true, true, false}));
    ASSERT_TRUE(org::DeleteEmployee(d, eric));
    EXPECT_FALSE(state(role(QStringLiteral("e002"))).exists);
}

TEST_F(SecuredCompany, LoginAndPasswordChangeOnTheUsersOwnConnection) {
    // The administrator's password was reset: he logs in once with it and must change it.
    auto d = connectAs(admin);
    app::LoginCheck check = app::CheckLogin(*d, QStringLiteral(" ADMIN "), QStringLiteral("Admin-1"));
    ASSERT_TRUE(check.passed());
    EXPECT_EQ(check.eId, admin);
    EXPECT_TRUE(check.mustChange);
    // A connection made for one login does not pass for another.
    EXPECT_FALSE(app::CheckLogin(*d, QStringLiteral("A001"), QStringLiteral("Alice-1")).passed());

    const auto changed = app::ChangePassword(*d, admin, QStringLiteral("Admin-1"), QStringLiteral("Mine-2"),
                                             QStringLiteral("Mine-2"));
    ASSERT_TRUE(changed.ok()) << changed.message.toStdString();
    const app::LoginCheck again = app::CheckLogin(*d, QStringLiteral("admin"), QStringLiteral("Mine-2"));
    EXPECT_TRUE(again.passed());
    EXPECT_FALSE(again.mustChange);
    EXPECT_TRUE(t_->db().scalar(QStringLiteral("select U_Pwd from UserTable where E_ID=?"), {admin}).isNull());

    // Alice changes her own password, but cannot reset another's.
    auto a = connectAs(alice);
    EXPECT_TRUE(app::ChangePassword(*a, alice, QStringLiteral("Alice-1"), QStringLiteral("Alice-2"), QStringLiteral("Alice-2")).ok());
    EXPECT_FALSE(org::ResetPasswords(*a, {bob}, QStringLiteral("Bob-2")));

}

TEST_F(SecuredCompany, TheServerJudgesTheOldPassword) {
    auto d = connectAs(alice);
    if (roles::serverAcceptsPassword(*d, QStringLiteral("certainly not the password")))
        GTEST_SKIP() << "the test server trusts every connection, so it cannot refuse a wrong password";
    EXPECT_TRUE(roles::serverAcceptsPassword(*d, QStringLiteral("Alice-1")));
    const auto refused =
        app::ChangePassword(*d, alice, QStringLiteral("Alice-0"), QStringLiteral("Alice-3"), QStringLiteral("Alice-3"));
    EXPECT_EQ(refused.result, app::PasswordChange::WrongOldPassword);
    EXPECT_TRUE(roles::serverAcceptsPassword(*d, QStringLiteral("Alice-1")));
}

TEST_F(SecuredCompany, TheServerNamesRolesByTheProgramsRule) {
    db::Database& d = t_->db();
    const QString tag = roles::activeTag(d);
    EXPECT_EQ(tag, roles::databaseTag(d.scalar(QStringLiteral("select current_database()")).toString()));
    for (const QString& login : {QStringLiteral("admin"), QStringLiteral("Mixed_Case9"), QStringLiteral("张三"),
                                 QStringLiteral("ÄBC"), QStringLiteral("with space"), QStringLiteral("a'b\"c"),
                                 QStringLiteral("x234567890123456789012345678901")}) {
        SCOPED_TRACE(login.toStdString());
        EXPECT_EQ(d.scalar(QStringLiteral("select zelta_role_name(?)"), {login}).toString(), roles::roleName(tag, login));
    }
}

}  // namespace
}  // namespace zelta::test
