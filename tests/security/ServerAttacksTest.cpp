#include <gtest/gtest.h>

#include <QStringList>

#include "SecuredCompany.h"
#include "app/Login.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/PerformanceNotes.h"
#include "db/Schema.h"
#include "org/OrgDetails.h"
#include "org/PathTree.h"
#include "setup/Invariants.h"

// What a user tries with an SQL client of his own, past the program, on a secured server:
// every attempt is refused or finds nothing to do, and what he may do stays what the program
// lets him do.

namespace zelta::test {
namespace {

class ServerAttacks : public SecuredCompany {
  protected:
    db::Database& owner() { return t_->db(); }

    QString tag() { return roles::activeTag(owner()); }

    // A statement inside a transaction of its own, as an attacker would run it; false when
    // the server refused it.
    static bool runs(db::Database& d, const QString& sql, const db::Params& params = {}) {
        try {
            db::inTransaction(d, [&] { d.exec(sql, params); });
            return true;
        } catch (const db::DbError&) {
            return false;
        }
    }

    int ownerCount(const QString& sql, const db::Params& params = {}) { return count(owner(), sql, params); }

    // A count refused by the server, or 0.
    static bool readsNothing(db::Database& d, const QString& sql, const db::Params& params = {}) {
        try {
            return d.scalar(sql, params).toInt() == 0;
        } catch (const db::DbError&) {
            return true;
        }
    }
};

TEST_F(ServerAttacks, AnEmployeeReadsColleaguesOnlyThroughTheDirectory) {
    auto d = connectAs(dave);
    // The personal columns of every employee, his own included, are closed to him.
    EXPECT_FALSE(runs(*d, QStringLiteral("select E_PaperNumber, E_HandSet, E_HKSZD, E_Birthday from Employee")));
    EXPECT_FALSE(runs(*d, QStringLiteral("select * from Employee")));
    // Of the staff rows he reaches his own only; the directory lists everyone, with names,
    // units and posts and nothing personal.
    EXPECT_EQ(count(*d, QStringLiteral("select count(*) from Employee")), 1);
    const int everyone = ownerCount(QStringLiteral("select count(*) from Employee"));
    EXPECT_EQ(count(*d, QStringLiteral("select count(*) from V_EmpDirectory")), everyone);
    EXPECT_EQ(d->scalar(QStringLiteral("select E_Name from V_EmpDirectory where E_ID=?"), {alice}).toString(),
              QStringLiteral("艾丽斯"));
    EXPECT_FALSE(runs(*d, QStringLiteral("select E_PaperNumber from V_EmpDirectory")));
    // Nor the logins, rights or account-set rows of others.
    for (const char* table : {"UserTable", "UserRight", "ExamEmpAccTem", "ExamEmpPayData"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(*d, QStringLiteral("select count(*) from %1 where E_ID<>?").arg(QLatin1String(table)), {dave}), 0);
    }
    // The pay manager sees the photos of the staff she pays, still none of their personal
    // columns.
    auto c = connectAs(carol);
    EXPECT_EQ(count(*c, QStringLiteral("select count(E_Photo) + count(*) from Employee where E_ID=?"), {dave}), 1);
    EXPECT_EQ(count(*c, QStringLiteral("select count(*) from Employee where E_ID=?"), {alice}), 0);
    EXPECT_FALSE(runs(*c, QStringLiteral("select E_HandSet from Employee where E_ID=?"), {dave}));
}

TEST_F(ServerAttacks, AnOrdinaryEmployeeDeletesAndRenamesNothing) {
    auto d = connectAs(dave);
    QStringList tables{QStringLiteral("ZeltaMeta"), QStringLiteral("ZeltaLoginRole")};
    for (const db::TableDef& t : db::schema::tables()) tables << QString::fromLatin1(t.name);
    std::map<QString, int> before;
    for (const QString& t : tables) before[t] = ownerCount(QStringLiteral("select count(*) from %1").arg(t));
    for (const QString& t : tables) {
        SCOPED_TRACE(t.toStdString());
        // His own items, notes and pay rows are in these tables too: nothing goes.
        EXPECT_TRUE(refusedOrNothing(*d, QStringLiteral("delete from %1").arg(t)));
    }
    EXPECT_FALSE(runs(*d, QStringLiteral("update Employee set E_Name='改名' where E_ID=?"), {alice}));
    EXPECT_FALSE(runs(*d, QStringLiteral("update Employee set E_Name='改名' where E_ID=?"), {dave}));
    EXPECT_FALSE(runs(*d, QStringLiteral("update SysTree set ST_Info='改名'")));
    for (const QString& t : tables) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from %1").arg(t)), before[t]);
    }
    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from Employee where E_Name='改名'")), 0);
}

TEST_F(ServerAttacks, NobodyWritesAScoreOrPayThatNoComputationGave) {
    auto a = connectAs(alice);
    const qint64 own = objectOf[alice], daves = objectOf[dave];
    const struct {
        const char* what;
        QString sql;
        db::Params params;
    } refused[] = {
        // As the appraisee and self evaluator of her own object.
        {"her own final score", QStringLiteral("update ExamObject set EO_Sum=100 where EO_ID=?"), {own}},
        {"her own object finished", QStringLiteral("update ExamObject set EO_EndFlag=-1 where EO_ID=?"), {own}},
        {"her own grade", QStringLiteral("update ExamObject set EO_CMDName='优秀' where EO_ID=?"), {own}},
        {"her own pay level", QStringLiteral("update ExamEmpAccTem set PL_ID=PL_ID+1 where E_ID=?"), {alice}},
        {"an account set of her own", QStringLiteral("insert into ExamEmpAccTem(E_ID,EAT_ID,PL_ID) values (?,1,1)"), {alice}},
        // As the main evaluator of dave's table: only what the items give.
        {"an audit whose sum is not the items'",
         QStringLiteral("update ExamTable set ET_AdminFlag=-1, ET_AdminSum=99, ET_Sum=99 where ET_ID=?"), {tableOf[dave]}},
        {"points that are not weight times score",
         QStringLiteral("update ExamData set ED_AdminRight=50, ED_AdminPoint=99 where ET_ID=?"), {tableOf[dave]}},
        {"a score beyond the table's full score",
         QStringLiteral("update ExamData set ED_AdminRight=1000, ED_AdminPoint=1000 where ET_ID=?"), {tableOf[dave]}},
        {"dave's object scored while a table is open",
         QStringLiteral("update ExamObject set EO_AdminSum=90, EO_EndFlag=-1, EO_Sum=90 where EO_ID=?"), {daves}},
        {"dave's final score", QStringLiteral("update ExamObject set EO_Sum=EO_AdminSum+50 where EO_ID=?"), {daves}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(refusedOrNothing(*a, c.sql, c.params));
    }
    // Her score of dave's item, computed as the program computes it, goes through.
    EXPECT_TRUE(runs(*a, QStringLiteral("update ExamData set ED_AdminRight=80, ED_AdminPoint=80 where ET_ID=?"),
                     {tableOf[dave]}));
    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from ExamObject where EO_EndFlag<>0 or coalesce(EO_CMDName,'')<>''")), 0);
    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from ExamTable where ET_AdminFlag<>0")), 0);
}

TEST_F(ServerAttacks, NothingOfAnEndedProjectChanges) {
    owner().exec(QStringLiteral("update ExamItemFlow set EIF_NowFlag=0, EIF_IfOld=1"));
    auto a = connectAs(alice);
    const qint64 item = owner().scalar(QStringLiteral("select ED_ID from ExamData where ET_ID=?"), {tableOf[dave]}).toLongLong();
    EXPECT_FALSE(runs(*a, QStringLiteral("update ExamData set ED_AdminRight=80, ED_AdminPoint=80 where ED_ID=?"), {item}));
    EXPECT_FALSE(runs(*a, QStringLiteral("update ExamTable set ET_AdminIdea='事后补写' where ET_ID=?"), {tableOf[dave]}));
    EXPECT_FALSE(runs(*a, QStringLiteral("update ExamTable set ET_SelfIdea='事后补写' where ET_ID=?"), {tableOf[alice]}));
    EXPECT_FALSE(runs(*a, QStringLiteral("insert into PerNote(ET_ID,PN_Info,PN_Check) values (?,'事后',0)"), {tableOf[dave]}));
    EXPECT_FALSE(runs(*a, QStringLiteral("insert into ScoreHistory(SH_UserID,EO_ID,ET_ID,SH_Kind) values (?,?,?,2)"),
                      {alice, objectOf[dave], tableOf[dave]}));
    // Nor by the operation: the program refuses it first.
    appraisal::MainChanges main;
    main.scores = {{item, 80}};
    EXPECT_FALSE(appraisal::SaveMain(*a, tableOf[dave], alice, false, main));
    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from ExamData where ED_AdminRight=80")), 0);
    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from ScoreHistory")), 3);
}

TEST_F(ServerAttacks, NoHistoryIsForged) {
    auto a = connectAs(alice);
    const QString insert = QStringLiteral("insert into ScoreHistory(SH_UserID,EO_ID,ET_ID,SH_Kind,SH_Field,SH_NewValue) "
                                          "values (?,?,?,6,'EO_Sum',100)");
    // About an object she cannot even read, in her own name or another's.
    EXPECT_FALSE(runs(*a, insert, {alice, objectOf[bob], 0}));
    EXPECT_FALSE(runs(*a, insert, {bob, objectOf[bob], 0}));
    // A table of dave's under bob's object.
    EXPECT_FALSE(runs(*a, insert, {alice, objectOf[bob], tableOf[dave]}));
    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from ScoreHistory")), 3);
    // What she records of her own work goes in.
    EXPECT_TRUE(runs(*a, insert, {alice, objectOf[dave], tableOf[dave]}));
}

TEST_F(ServerAttacks, AScopeTwoManagerCannotWidenHisScope) {
    auto c = connectAs(carol);
    const qint64 top = owner().scalar(QStringLiteral("select ES_0 from EmpSys where E_ID=?"), {carol}).toLongLong();
    // Moving herself to the top of the tree, or taking the global scope.
    EXPECT_FALSE(runs(*c, QStringLiteral("update EmpSys set ES_1=0, ES_2=0, ES_Post=0 where E_ID=?"), {carol}));
    EXPECT_TRUE(refusedOrNothing(*c, QStringLiteral("update UserTable set UR_DBRight=3, UR_DBRightName='全局' where E_ID=?"),
                                 {carol}));
    // Nor as the staff register of her unit: she places others within it, never herself.
    ASSERT_TRUE(org::SetActionRights(owner(), {carol}, {3}, true));
    c = connectAs(carol);
    EXPECT_TRUE(refusedOrNothing(*c, QStringLiteral("update EmpSys set ES_1=0 where E_ID=?"), {carol}));
    EXPECT_TRUE(refusedOrNothing(*c, QStringLiteral("update EmpSys set ES_1=? where E_ID=?"), {salesUnit, alice}));
    EXPECT_FALSE(runs(*c, QStringLiteral("update EmpSys set ES_1=0 where E_ID=?"), {dave}));
    // Any employee rewriting anyone's placement.
    auto d = connectAs(dave);
    EXPECT_FALSE(runs(*d, QStringLiteral("update EmpSys set ES_1=? where E_ID=?"), {salesUnit, alice}));
    EXPECT_FALSE(runs(*d, QStringLiteral("update EmpSys set ES_1=0 where E_ID=?"), {dave}));

    EXPECT_EQ(ownerCount(QStringLiteral("select ES_1 from EmpSys where E_ID=?"), {carol}), salesUnit);
    EXPECT_EQ(ownerCount(QStringLiteral("select ES_1 from EmpSys where E_ID=?"), {dave}), salesUnit);
    EXPECT_NE(ownerCount(QStringLiteral("select ES_1 from EmpSys where E_ID=?"), {alice}), salesUnit);
    EXPECT_EQ(ownerCount(QStringLiteral("select ES_0 from EmpSys where E_ID=?"), {carol}), top);
    EXPECT_EQ(ownerCount(QStringLiteral("select UR_DBRight from UserTable where E_ID=?"), {carol}), 2);
    // Her reach is what it was.
    EXPECT_EQ(count(*c, QStringLiteral("select count(*) from ExamEmpPayData where E_ID=?"), {alice}), 0);
    EXPECT_EQ(count(*c, QStringLiteral("select count(*) from ExamEmpPayData where E_ID=?"), {dave}), 1);
}

TEST_F(ServerAttacks, SetRoleGivesNoWayAroundTheChecks) {
    ASSERT_TRUE(org::SetActionRights(owner(), {bob}, {3}, true));
    ASSERT_TRUE(org::SetDataScope(owner(), {bob}, 2));
    auto b = connectAs(bob);
    const QString group = roles::groupRole(tag());
    // Into a role that owns the tables: not his to take.
    EXPECT_FALSE(runs(*b, QStringLiteral("set role %1").arg(owner().scalar(QStringLiteral("select quote_ident(current_user)")).toString())));
    for (const QString& role : {group, tag() + QStringLiteral(".#r3")}) {
        SCOPED_TRACE(role.toStdString());
        b = connectAs(bob);
        b->exec(QStringLiteral("set role %1").arg(b->scalar(QStringLiteral("select quote_ident(?)"), {role}).toString()));
        EXPECT_TRUE(refusedOrNothing(*b, QStringLiteral("update UserTable set UR_DBRight=3 where E_ID=?"), {alice}));
        EXPECT_TRUE(refusedOrNothing(*b, QStringLiteral("update UserTable set U_Pwd=null where E_ID=?"), {dave}));
        EXPECT_TRUE(refusedOrNothing(*b, QStringLiteral("update UserTable set UR_DBRight=3 where E_ID=?"), {bob}));
        EXPECT_TRUE(readsNothing(*b, QStringLiteral("select count(*) from ExamEmpPayData where E_ID<>?"), {bob}));
    }
    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from UserTable where UR_DBRight=3")), 1) << "admin's only";
    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from UserTable where U_Pwd='!'")), 5);
}

TEST_F(ServerAttacks, NobodyLocksATableHeHasNoBusinessWriting) {
    auto d = connectAs(dave);
    // Dave holds the main-evaluation right, and with it the deletion of notes: still not the
    // table of notes.
    for (const char* table : {"UserTable", "UserRight", "Employee", "EmpSys", "SysTree", "Organize", "Post", "ExamObject",
                              "ExamTable", "ExamData", "ExamDataConsult", "PerNote", "ScoreHistory", "ExamEmpPayData",
                              "ExamEmpAccTem", "ExamItemFlow"}) {
        SCOPED_TRACE(table);
        for (const char* mode : {"access exclusive", "exclusive", "share row exclusive", "share"})
            EXPECT_FALSE(runs(*d, QStringLiteral("lock table %1 in %2 mode").arg(QLatin1String(table), QLatin1String(mode))))
                << mode;
    }
}

TEST_F(ServerAttacks, AMainEvaluatorDeletesHisOwnNotesThroughTheServerOnly) {
    const auto noteOn = [&](qint64 et) {
        return owner().scalar(QStringLiteral("select PN_ID from PerNote where ET_ID=?"), {et}).toLongLong();
    };
    const qint64 daves = noteOn(tableOf[dave]), bobs = noteOn(tableOf[bob]);
    const QString viaServer = QStringLiteral("select zelta_delete_note(cast(? as integer))");
    // Dave is the self evaluator of his table: its note is not his to delete.
    auto d = connectAs(dave);
    EXPECT_FALSE(runs(*d, QStringLiteral("delete from PerNote where PN_ID=?"), {daves}));
    EXPECT_FALSE(runs(*d, viaServer, {daves}));
    // Alice evaluates dave's table, not bob's: the server finds no note of bob's for her.
    auto a = connectAs(alice);
    EXPECT_FALSE(a->scalar(viaServer, {bobs}).toBool());
    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from PerNote where PN_ID in (?,?)"), {daves, bobs}), 2);
    // Her own note goes, by the operation, on her own connection.
    const auto deleted = appraisal::DeletePerformanceNote(*a, daves, alice);
    EXPECT_TRUE(deleted) << deleted.message.toStdString();
    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from PerNote where PN_ID=?"), {daves}), 0);
}

TEST_F(ServerAttacks, ScaleDescriptionsChangeOnlyWithTheirDesignersInTheCurrentProject) {
    const qint64 item =
        owner().scalar(QStringLiteral("select ED_ID from ExamData where ET_ID=?"), {tableOf[alice]}).toLongLong();
    const auto describe = [&](const char* name) {
        owner().exec(QStringLiteral("insert into ExamDataConsult(ED_ID,EDC_Name,EDC_Exp) values (?,?,90)"),
                     {item, QString::fromLatin1(name)});
    };
    describe("A");
    describe("B");
    const QString removeAll = QStringLiteral("delete from ExamDataConsult where ED_ID=?");
    const QString described = QStringLiteral("select count(*) from ExamDataConsult where ED_ID=?");
    // A designer of her own unit, which alice's object is not in.
    ASSERT_TRUE(org::SetActionRights(owner(), {carol}, {10}, true));
    auto c = connectAs(carol);
    EXPECT_FALSE(runs(*c, removeAll, {item}));
    EXPECT_FALSE(runs(*c, QStringLiteral("insert into ExamDataConsult(ED_ID,EDC_Name,EDC_Exp) values (?,'C',1)"), {item}));
    EXPECT_EQ(ownerCount(described, {item}), 2);
    // A designer of the whole organization, while the project runs and after it ended.
    ASSERT_TRUE(org::SetActionRights(owner(), {bob}, {10}, true));
    ASSERT_TRUE(org::SetDataScope(owner(), {bob}, 3));
    auto b = connectAs(bob);
    EXPECT_TRUE(runs(*b, QStringLiteral("delete from ExamDataConsult where ED_ID=? and EDC_Name='B'"), {item}));
    owner().exec(QStringLiteral("update ExamItemFlow set EIF_NowFlag=0, EIF_IfOld=1"));
    EXPECT_FALSE(runs(*b, removeAll, {item}));
    EXPECT_FALSE(runs(*b, QStringLiteral("update ExamDataConsult set EDC_Exp=0 where ED_ID=?"), {item}));
    EXPECT_FALSE(runs(*b, QStringLiteral("insert into ExamDataConsult(ED_ID,EDC_Name,EDC_Exp) values (?,'C',1)"), {item}));
    EXPECT_EQ(ownerCount(described, {item}), 1);
    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from ExamDataConsult where EDC_Exp=90")), 1);
}

TEST_F(ServerAttacks, TheOrganizationChangesOnlyAsItsWindowsChangeIt) {
    const auto info = [&](qint64 st) {
        return owner().scalar(QStringLiteral("select ST_Info from SysTree where ST_ID=?"), {st}).toString();
    };
    const int nodes = ownerCount(QStringLiteral("select count(*) from SysTree"));
    const QString rootPath = owner().scalar(QStringLiteral("select ST_Path from SysTree where ST_IDClass=0")).toString();
    const QString salesPath = owner().scalar(QStringLiteral("select ST_Path from SysTree where ST_ID=?"), {salesUnit}).toString();
    // Carol, head of sales with the scope of her unit, names the company and keeps the staff
    // register of her unit: that edits the descriptions of her unit and its posts, nothing of
    // the tree itself and nothing outside her unit.
    ASSERT_TRUE(org::SetActionRights(owner(), {carol}, {1, 3}, true));
    auto c = connectAs(carol);
    const struct {
        const char* what;
        QString sql;
        db::Params params;
    } refused[] = {
        {"a new unit", QStringLiteral("insert into SysTree(ST_Parent,ST_Info,ST_IDClass,ST_NowLevel) values (?,'新部门',1,1)"),
         {rootPath}},
        {"a new post", QStringLiteral("insert into Post(ST_ID,P_Name) values (?,'新岗位')"), {salesUnit}},
        {"her unit renamed", QStringLiteral("update SysTree set ST_Info='改名' where ST_ID=?"), {salesUnit}},
        {"her unit's side row renamed", QStringLiteral("update Organize set O_Name='改名' where ST_ID=?"), {salesUnit}},
        {"her post moved", QStringLiteral("update SysTree set ST_Parent=?, ST_Path=? where ST_ID=?"),
         {rootPath, rootPath + QString::number(salesPost) + QLatin1Char('_'), salesPost}},
        {"her post deleted", QStringLiteral("delete from SysTree where ST_ID=?"), {salesPost}},
        {"its side row deleted", QStringLiteral("delete from Post where ST_ID=?"), {salesPost}},
        {"another unit described", QStringLiteral("update Organize set O_Work='接管' where ST_ID=?"), {t_->adminUnitId()}},
        {"another unit's post described", QStringLiteral("update Post set P_Duty='接管' where ST_ID=?"), {t_->adminPostId()}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(refusedOrNothing(*c, r.sql, r.params));
    }
    // What her windows do goes through.
    EXPECT_TRUE(org::SetCompanyName(*c, org::ReadCompanyName(*c), QStringLiteral("新公司")));
    auto unit = org::ReadUnitDetails(*c, salesUnit);
    ASSERT_TRUE(unit);
    unit->work = QStringLiteral("销售");
    EXPECT_TRUE(org::SaveUnitDetails(*c, *unit));
    auto post = org::ReadPostDetails(*c, salesPost);
    ASSERT_TRUE(post);
    post->duty = QStringLiteral("开拓市场");
    EXPECT_TRUE(org::SavePostDetails(*c, *post));

    // Bob keeps the organization window: he adds, renames and deletes units and posts
    // anywhere, but neither renames nor deletes the company, nor moves what exists.
    ASSERT_TRUE(org::SetActionRights(owner(), {bob}, {2}, true));
    auto b = connectAs(bob);
    EXPECT_FALSE(runs(*b, QStringLiteral("update SysTree set ST_Info='改名' where ST_IDClass=0")));
    EXPECT_FALSE(runs(*b, QStringLiteral("delete from SysTree where ST_IDClass=0")));
    EXPECT_FALSE(runs(*b, QStringLiteral("update SysTree set ST_Path=? where ST_ID=?"),
                      {salesPath + QString::number(t_->adminUnitId()) + QLatin1Char('_'), t_->adminUnitId()}));
    EXPECT_FALSE(runs(*b, QStringLiteral("update Organize set O_Work='接管' where ST_ID=?"), {salesUnit}));
    const org::LoadedTree tree = org::LoadOrgTree(*b);
    ASSERT_FALSE(tree.empty());
    const auto added = org::AddTreeNode(*b, org::TreeKind::Org, *tree.root, org::Placing::Child, QStringLiteral("研发部"));
    ASSERT_TRUE(added.changed) << added.message.toStdString();
    const auto postAdded = org::AddTreeNode(*b, org::TreeKind::Org, *added.node, org::Placing::Child,
                                            QStringLiteral("工程师"), org::PostNode);
    ASSERT_TRUE(postAdded.changed) << postAdded.message.toStdString();
    EXPECT_TRUE(org::RenameTreeNode(*b, org::TreeKind::Org, *postAdded.node, QStringLiteral("架构师")).changed);
    for (const qint64 id : {postAdded.node->id, added.node->id}) {
        const org::LoadedTree now = org::LoadOrgTree(*b);
        const org::TreeNode* node = org::findNode(*now.root, id);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(org::DeleteTreeNode(*b, org::TreeKind::Org, *node).changed);
    }

    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from SysTree")), nodes);
    EXPECT_EQ(info(salesUnit), QStringLiteral("销售部"));
    EXPECT_EQ(owner().scalar(QStringLiteral("select ST_Path from SysTree where ST_ID=?"), {salesPost}).toString(),
              salesPath + QString::number(salesPost) + QLatin1Char('_'));
    EXPECT_EQ(org::ReadCompanyName(owner()), QStringLiteral("新公司"));
    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from Organize where O_Work='接管' or O_Name='改名'")), 0);
    EXPECT_EQ(ownerCount(QStringLiteral("select count(*) from Post where P_Duty='接管'")), 0);
    EXPECT_EQ(owner().scalar(QStringLiteral("select O_Work from Organize where ST_ID=?"), {salesUnit}).toString(),
              QStringLiteral("销售"));
}

TEST_F(ServerAttacks, TheMustChangeMarkGoesOnlyWithAProvenPasswordChange) {
    auto d = connectAs(dave);
    const QString verifier = roles::scramVerifier(*d, QStringLiteral("x"), QStringLiteral("Dave-9"));
    const QString mark = QStringLiteral("select U_Pwd from UserTable where E_ID=?");
    // Keeping the one-time password while dropping the mark.
    EXPECT_FALSE(runs(*d, QStringLiteral("select zelta_set_login_password(cast(? as integer), ?, false, ?)"),
                      {dave, verifier, roles::programVerifier(QStringLiteral("Dave-9"))}));
    EXPECT_TRUE(refusedOrNothing(*d, QStringLiteral("update UserTable set U_Pwd=null where E_ID=?"), {dave}));
    EXPECT_FALSE(d->scalar(QStringLiteral("select zelta_change_own_password(?, ?, ?)"),
                           {roles::passwordProof(QStringLiteral("guess"), d->scalar(QStringLiteral("select zelta_login_salt()")).toString()),
                            verifier, roles::programVerifier(QStringLiteral("Dave-9"))})
                     .toBool());
    EXPECT_EQ(owner().scalar(mark, {dave}).toString(), QStringLiteral("!"));

    // A password he gives his role himself does not open the program.
    const QString role = d->scalar(QStringLiteral("select quote_ident(session_user)")).toString();
    d->exec(QStringLiteral("alter role %1 password %2")
                .arg(role, d->scalar(QStringLiteral("select quote_literal(?)"), {verifier}).toString()));
    auto mine = db::Database::openPostgres(roles::connInfoForLogin(t_->pgConnInfo(), login(dave)), QStringLiteral("Dave-9"));
    EXPECT_FALSE(app::CheckLogin(*mine, QStringLiteral("D001"), QStringLiteral("Dave-9")).passed());
    // The password the program set still does, still to be changed, and a change that proves
    // it is what ends the mark.
    const app::LoginCheck check = app::CheckLogin(*mine, QStringLiteral("D001"), QStringLiteral("Dave-1"));
    EXPECT_TRUE(check.passed());
    EXPECT_TRUE(check.mustChange);
    EXPECT_EQ(app::ChangePassword(*mine, dave, QStringLiteral("Dave-9"), QStringLiteral("Dave-2"), QStringLiteral("Dave-2")).result,
              app::PasswordChange::WrongOldPassword);
    EXPECT_EQ(owner().scalar(mark, {dave}).toString(), QStringLiteral("!"));
    EXPECT_TRUE(app::ChangePassword(*mine, dave, QStringLiteral("Dave-1"), QStringLiteral("Dave-2"), QStringLiteral("Dave-2")).ok());
    EXPECT_TRUE(owner().scalar(mark, {dave}).isNull());
    EXPECT_TRUE(app::CheckLogin(*mine, QStringLiteral("D001"), QStringLiteral("Dave-2")).passed());
}

TEST_F(ServerAttacks, EachRightWritesWhatTheProgramLetsItAndNothingElse) {
    // The permission manager: rights, scopes and one-time passwords of others; his own
    // password only by a change; no staff, pay or appraisal rows.
    ASSERT_TRUE(org::SetActionRights(owner(), {bob}, {0}, true));
    auto b = connectAs(bob);
    const QString memberOf = QStringLiteral(
        "select count(*) from pg_auth_members m join pg_roles g on g.oid=m.roleid join pg_roles r on r.oid=m.member "
        "where g.rolname=? and r.rolname=?");
    const QString aliceRole = roles::roleName(tag(), login(alice));
    ASSERT_TRUE(org::SetActionRights(*b, {alice}, {17}, true));
    ASSERT_TRUE(org::SetDataScope(*b, {alice}, 2));
    EXPECT_EQ(ownerCount(memberOf, {tag() + QStringLiteral(".#r17"), aliceRole}), 1) << "her role follows her rights";
    EXPECT_TRUE(org::ResetPasswords(*b, {alice}, QStringLiteral("Alice-9")));
    EXPECT_EQ(owner().scalar(QStringLiteral("select U_Pwd from UserTable where E_ID=?"), {alice}).toString(), QStringLiteral("!"));
    EXPECT_FALSE(org::ResetPasswords(*b, {bob}, QStringLiteral("Bob-9")));
    for (const char* sql : {"update ExamEmpPayData set EEPD_Pay=1 where E_ID=?", "update Employee set E_Name='x' where E_ID=?",
                            "update EmpSys set ES_1=0 where E_ID=?", "update ExamObject set EO_Sum=1 where EO_ID=?"}) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(refusedOrNothing(*b, QString::fromLatin1(sql), {alice}));
    }
    ASSERT_TRUE(org::SetActionRights(*b, {alice}, {17}, false));
    EXPECT_EQ(ownerCount(memberOf, {tag() + QStringLiteral(".#r17"), aliceRole}), 0);

    // The pay manager: the pay of her scope; not the levels, the sets, rights or scores.
    auto c = connectAs(carol);
    EXPECT_TRUE(runs(*c, QStringLiteral("update ExamEmpPayData set EEPD_Pay=EEPD_Pay+1 where E_ID=?"), {dave}));
    EXPECT_TRUE(refusedOrNothing(*c, QStringLiteral("update ExamEmpPayData set EEPD_Pay=EEPD_Pay+1 where E_ID=?"), {alice}));
    for (const char* sql : {"update ExamEmpAccTem set PL_ID=PL_ID where E_ID=?", "update PayLevel set PL_Name='x'",
                            "insert into UserRight(E_ID,F_Actions,UR_IsRight) values (?,0,-1)",
                            "update Employee set E_Name='x' where E_ID=?"}) {
        SCOPED_TRACE(sql);
        const QString text = QString::fromLatin1(sql);
        EXPECT_TRUE(refusedOrNothing(*c, text, text.contains(QLatin1Char('?')) ? db::Params{dave} : db::Params{}));
    }

    // The staff register of a unit: the staff rows of his unit, whole; only the directory of
    // the others; no rights beyond a new login's, no pay.
    ASSERT_TRUE(org::SetActionRights(owner(), {bob}, {0}, false));
    ASSERT_TRUE(org::SetActionRights(owner(), {bob}, {3}, true));
    ASSERT_TRUE(org::SetDataScope(owner(), {bob}, 2));
    b = connectAs(bob);
    EXPECT_EQ(count(*b, QStringLiteral("select count(E_Birthday) + count(*) from Employee where E_ID=?"), {alice}), 1);
    EXPECT_EQ(count(*b, QStringLiteral("select count(*) from Employee where E_ID=?"), {dave}), 0);
    EXPECT_TRUE(runs(*b, QStringLiteral("update Employee set E_HandSet='13800000000' where E_ID=?"), {alice}));
    EXPECT_TRUE(refusedOrNothing(*b, QStringLiteral("update Employee set E_HandSet='13800000000' where E_ID=?"), {dave}));
    EXPECT_TRUE(refusedOrNothing(*b, QStringLiteral("update UserRight set UR_IsRight=-1 where E_ID=? and F_Actions=0"), {alice}));
    EXPECT_TRUE(refusedOrNothing(*b, QStringLiteral("update ExamEmpPayData set EEPD_Pay=1 where E_ID=?"), {alice}));
    EXPECT_TRUE(refusedOrNothing(*b, QStringLiteral("update ExamObject set EO_Sum=1 where EO_ID=?"), {objectOf[alice]}));
}

// The check of the database finds what a hole in the guards would have let through.
TEST_F(ServerAttacks, TheCheckFindsAForgedFinalScore) {
    // The fixture's final scores are made up; nothing computed them.
    owner().exec(QStringLiteral("update ExamObject set EO_Sum=0"));
    EXPECT_TRUE(setup::invariants::check(owner()).filter(QStringLiteral("最终得分")).isEmpty());
    owner().exec(QStringLiteral("update ExamObject set EO_Sum=EO_Sum+12.5 where EO_ID=?"), {objectOf[alice]});
    const QStringList found = setup::invariants::check(owner()).filter(QStringLiteral("最终得分"));
    ASSERT_EQ(found.size(), 1) << found.join('|').toStdString();
    EXPECT_TRUE(found.front().contains(QString::number(objectOf[alice])));
}

}  // namespace
}  // namespace zelta::test
