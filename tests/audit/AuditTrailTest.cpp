/*
 * Checks the audit trail by counting AuditLog rows around each operation and reading back the
 * newest row. The fixture makes the test database's administrator the acting user before each test
 * and clears the actor afterwards, so every row a test expects carries that user. The first test
 * runs a chain of operations. Each step reads ids that earlier steps stored in captured locals, so
 * the steps must run in their listed order. Other tests check that refused or rolled-back
 * operations leave the count unchanged, that rows resist update and delete, that the list filters
 * correctly, and that a schema upgrade lays the table again.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>
#include <set>

#include "TestDatabase.h"
#include "appraisal/Projects.h"
#include "appraisal/TableDesign.h"
#include "db/AuditTrail.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "exchange/KpiExchange.h"
#include "exchange/SheetGrid.h"
#include "exchange/StaffExchange.h"
#include "org/Permissions.h"
#include "org/StaffRegister.h"
#include "pay/AccountMembers.h"
#include "pay/AccountSets.h"
#include "pay/PayLevels.h"
#include "pay/PayRun.h"

// The audit trail: every administrative change writes its row in its own transaction, named
// after the user who made it; a refused or failed change writes none; nobody edits the rows.

using zelta::test::TestDatabase;
namespace audit = zelta::db::audit;
using audit::Kind;
using namespace zelta;

namespace {

class AuditTrail : public ::testing::Test {
protected:
    // audit::setActor decides which user id later rows are stamped with; every step below compares
    // userId with adminId, so without this the rows would carry actor 0, which the filter test
    // shows is listed under the name zelta-admin.
    void SetUp() override { audit::setActor(t_.adminId()); }
    // Putting the actor back to 0 keeps this test's administrator from stamping rows written by
    // whatever runs next in the process.
    void TearDown() override { audit::setActor(0); }

    db::Database& db() { return t_.db(); }
    // Counting straight from the table keeps the count independent of audit::list, whose limit and
    // filters would hide rows.
    int rows() { return db().scalar(QStringLiteral("select count(*) from AuditLog")).toInt(); }
    // With an empty filter the list comes newest first, as the filter test's first case shows, so
    // a limit of 1 yields the latest row; an empty trail yields a default Row, so the field checks
    // fail instead of reading past the end.
    audit::Row last() {
        audit::Filter f;
        f.limit = 1;
        const auto r = audit::list(db(), f);
        return r.empty() ? audit::Row{} : r.front();
    }

    // Creating through org::CreateEmployee on the administrator's post is itself audited and
    // writes one LoginCreated row, which the immutability and upgrade tests rely on; EXPECT rather
    // than ASSERT because a gtest ASSERT cannot return a value, so a failure still returns the
    // (possibly 0) id.
    qint64 employee(const QString& num, const QString& name) {
        org::EmployeeRecord r;
        r.num = num;
        r.name = name;
        const auto out = org::CreateEmployee(db(), r, t_.adminPostId());
        EXPECT_TRUE(out) << out.message().toStdString();
        return out.eId;
    }

    TestDatabase t_;
};

}  // namespace

// Each step is one audited change on the state the steps before it left; each writes exactly
// one row of its kind, stamped with the acting user, with the values before and after.
TEST_F(AuditTrail, EveryAuditedChangeWritesItsRow) {
    // Ids handed from step to step: the lambdas capture these by reference, so a step that fails
    // or runs out of order leaves later steps working on 0.
    qint64 eId = 0, project = 0, copy = 0, eat = 0, run = 0;
    // The project's lowest ExamObject id, used only to hang a throwaway appraisal table on.
    auto objectOf = [&](qint64 eifId) {
        return db().scalar(QStringLiteral("select min(EO_ID) from ExamObject where EIF_ID=?"), {eifId}).toLongLong();
    };
    // One audited operation; act reports the operation's own success, and the two texts are
    // substrings the row's old and new values must contain.
    struct Step {
        const char* what;
        Kind kind;
        std::function<bool()> act;
        QString oldValue;  // checked when not empty
        QString newValue;
    };
    const std::vector<Step> steps = {
        {"create an employee on a post", Kind::LoginCreated,
         [&] {
             // E001 is both the staff number and, per the next step's expected values, the login
             // the row names.
             eId = employee(QStringLiteral("E001"), QStringLiteral("张三"));
             return eId > 0;
         },
         {}, QStringLiteral("E001")},
        {"change his number, and so his login", Kind::LoginRenamed,
         [&] {
             // Changing the number from E001 to E002 is expected to rename the login, with the row
             // holding E001 before and E002 after.
             auto r = *org::readEmployee(db(), eId);
             r.num = QStringLiteral("E002");
             return bool(org::UpdateEmployee(db(), r));
         },
         QStringLiteral("E001"), QStringLiteral("E002")},
        {"grant a right", Kind::RightsChanged, [&] { return bool(org::SetActionRights(db(), {eId}, {9}, true)); },
         QStringLiteral("无权限：考核流程管理"), QStringLiteral("有权限：考核流程管理")},
        {"widen his data scope", Kind::DataScopeChanged, [&] { return bool(org::SetDataScope(db(), {eId}, 3)); },
         QStringLiteral("个人"), QStringLiteral("全局")},
        {"reset his password", Kind::PasswordReset,
         [&] { return bool(org::ResetPasswords(db(), {eId}, QStringLiteral("Secret-9"))); }},
        {"suspend him", Kind::LoginSuspended, [&] { return bool(org::SuspendEmployee(db(), eId)); },
         QStringLiteral("E002")},
        {"put him back on a post", Kind::LoginReinstated,
         [&] { return bool(org::ReinstateEmployee(db(), eId, t_.adminPostId())); }, {}, QStringLiteral("E002")},
        {"create a project", Kind::ProjectCreated,
         [&] {
             // NewProject fills the defaults for a project beginning on the given day; name and
             // end date are set before saving.
             appraisal::ProjectRow p = appraisal::NewProject(QDate(2026, 1, 1));
             p.name = QStringLiteral("年度考核");
             p.endTime = QDate(2026, 12, 31);
             project = appraisal::SaveProject(db(), p).id;
             return project > 0;
         }},
        {"start it", Kind::ProjectStarted, [&] { return bool(appraisal::StartProject(db(), project)); }},
        {"delete an appraisal table", Kind::TableDeleted,
         [&] {
             // The table is inserted with raw SQL so that only its deletion goes through an
             // audited operation; the step allows exactly one new row, so this insert must write
             // none.
             const qint64 et = db().insertReturning(
                 QStringLiteral("insert into ExamTable(EO_ID,ET_Name,ET_Power) values (?,'季度表',100)"),
                 {objectOf(project)}, QStringLiteral("ET_ID"));
             return bool(appraisal::DeleteTable(db(), et));
         }},
        {"end it", Kind::ProjectEnded, [&] { return bool(appraisal::EndProject(db(), project)); }},
        {"copy it", Kind::ProjectCopied,
         [&] {
             // Copying the now ended project into the next year; the row's old value is expected
             // to name the source project.
             copy = appraisal::CopyProject(db(), project, QStringLiteral("次年考核"), QDate(2027, 1, 1),
                                           QDate(2027, 12, 31))
                        .id;
             return copy > 0;
         },
         QStringLiteral("年度考核")},
        {"restart the copy", Kind::ProjectRestarted, [&] { return bool(appraisal::RestartProject(db(), copy)); }},
        {"generate pay", Kind::PayGenerated,
         [&] {
             // Account set, pay level, pay item and membership are set-up for the pay run; since
             // the step allows only one new row, none of these calls may write one.
             eat = pay::CreateAccountSet(db(), QStringLiteral("月度帐套")).id;
             const qint64 level = pay::CreatePayLevel(db(), QStringLiteral("一级")).id;
             const qint64 item = pay::AddPayItem(db(), eat, QStringLiteral("岗位工资")).id;
             // 300000 cents is the 3000.00 that the card edit below shows as its old value.
             if (!pay::SavePayItemProperties(db(), item, db::Money::fromCents(300000), 1)) return false;
             if (!pay::AddMembers(db(), eat, level, {eId})) return false;
             const auto out = pay::GeneratePay(db(), project, QStringLiteral("年度考核"), eat);
             // The pay run is found by project id in ExamPayName, the table GeneratePay is
             // expected to fill.
             run = db().scalar(QStringLiteral("select EPN_ID from ExamPayName where EIF_ID=?"), {project}).toLongLong();
             // Exactly one paid employee, because eId is the account set's only member.
             return out.ok && out.paid == 1;
         },
         {}, QStringLiteral("1人")},
        {"edit his pay card", Kind::PayCardEdited,
         [&] {
             // The card is loaded line by line and only the 岗位工资 line changes, from 300000 to
             // 320050 cents, which the row shows as 3000.00 and 3200.50.
             auto lines = pay::LoadPayCard(db(), run, eat, eId);
             for (auto& l : lines)
                 if (l.name == QStringLiteral("岗位工资")) l.amount = db::Money::fromCents(320050);
             return bool(pay::SavePayCard(db(), run, eat, eId, lines));
         },
         QStringLiteral("岗位工资=3000.00"), QStringLiteral("岗位工资=3200.50")},
        {"delete his pay", Kind::EmployeePayDeleted, [&] { return bool(pay::DeleteEmployeePay(db(), run, eat, eId)); }},
        {"generate his pay again", Kind::PayGenerated,
         [&] { return bool(pay::GeneratePay(db(), project, QStringLiteral("年度考核"), eat)); }},
        {"delete the pay sheet", Kind::PaySheetDeleted, [&] { return bool(pay::DeletePaySheet(db(), run, eat)); },
         QStringLiteral("1人")},
        {"import staff", Kind::StaffImported,
         [&] {
             // Row 1 is the header; rows 2 and 3 bring two new numbers and row 4 repeats I001, so
             // the import is expected to add 2 people and skip the duplicate.
             exchange::SheetGrid grid;
             grid.setCell(1, 1, QStringLiteral("员工编号"));
             grid.setCell(1, 2, QStringLiteral("姓名"));
             grid.setCell(2, 1, QStringLiteral("I001"));
             grid.setCell(2, 2, QStringLiteral("导入甲"));
             grid.setCell(3, 1, QStringLiteral("I002"));
             grid.setCell(3, 2, QStringLiteral("导入乙"));
             grid.setCell(4, 1, QStringLiteral("I001"));
             grid.setCell(4, 2, QStringLiteral("重复"));
             // The file name passed last is what the row records as its object, checked after the
             // loop.
             const auto out = exchange::importStaffGrid(db(), grid, {}, exchange::kStaffImportChunk,
                                                        QStringLiteral("人员.xlsx"));
             return out.imported == 2;
         },
         {}, QStringLiteral("导入2人（待岗）")},
        {"import KPIs", Kind::KpisImported,
         [&] {
             org::TreeNode node;
             // A KPI class node laid directly in ContentClass to import under; raw SQL so it
             // writes no audit row.
             node.id = db().insertReturning(
                 QStringLiteral("insert into ContentClass(ST_Parent,ST_Info,ST_IDClass,ST_Path,ST_Order,ST_UseFlag) "
                                "values ('0','通用指标',1,'01',1,0)"),
                 {}, QStringLiteral("ST_ID"));
             node.idClass = org::UnitNode;
             node.text = QStringLiteral("通用指标");
             exchange::SheetGrid grid;
             grid.setCell(1, 1, QStringLiteral("指标名称"));
             grid.setCell(2, 1, QStringLiteral("出勤"));
             // A header row plus one KPI line, imported with no progress callback, so the row says
             // one KPI was imported.
             return exchange::importKpiGrid(db(), grid, org::TreeKind::KpiClassA, node, t_.adminId(), {},
                                            QStringLiteral("指标.xls"))
                 .ok;
         },
         {}, QStringLiteral("导入1个指标")},
        {"delete the ended project", Kind::ProjectDeleted, [&] { return bool(appraisal::DeleteProject(db(), project)); }},
        {"delete the employee", Kind::LoginDeleted, [&] { return bool(org::DeleteEmployee(db(), eId)); },
         QStringLiteral("E002")},
    };
    // PayGenerated occurs in two steps, so the set counts distinct kinds, not steps.
    std::set<Kind> seen;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int before = rows();
        // ASSERT stops the walk at the first failing step, since every later step builds on the
        // ids and state it leaves.
        ASSERT_TRUE(s.act());
        ASSERT_EQ(rows(), before + 1);
        const audit::Row r = last();
        EXPECT_EQ(r.kind, s.kind);
        EXPECT_EQ(r.userId, t_.adminId());
        EXPECT_EQ(r.userName, QStringLiteral("管理员"));
        // Time is stored as text in this pattern; only its date is compared, to today.
        EXPECT_EQ(QDateTime::fromString(r.time, QStringLiteral("yyyy-MM-dd HH:mm:ss")).date(), QDate::currentDate());
        if (!s.oldValue.isEmpty()) EXPECT_TRUE(r.oldValue.contains(s.oldValue)) << r.oldValue.toStdString();
        if (!s.newValue.isEmpty()) EXPECT_TRUE(r.newValue.contains(s.newValue)) << r.newValue.toStdString();
        seen.insert(s.kind);
    }
    // The file names of the imports are what the rows name.
    audit::Filter imports;
    imports.kind = int(Kind::StaffImported);
    // at(0) throws if the staff import left no row, failing the test instead of reading nothing.
    EXPECT_EQ(audit::list(db(), imports).at(0).object, QStringLiteral("人员.xlsx"));
    // Every kind the trail knows is covered above.
    EXPECT_EQ(seen.size(), audit::kinds().size());
}

// Refused changes and changes that fail half-way write nothing, and a row can be written only
// inside the transaction of its change.
TEST_F(AuditTrail, RefusedOrRolledBackChangesWriteNoRow) {
    // Creating the employee writes a row before the cases; each case compares against the count
    // taken just before it.
    const qint64 eId = employee(QStringLiteral("E001"), QStringLiteral("张三"));
    appraisal::ProjectRow p = appraisal::NewProject(QDate(2026, 1, 1));
    p.name = QStringLiteral("年度考核");
    p.endTime = QDate(2026, 12, 31);
    // Two projects saved with the same dates; only current is started, so other stays not current
    // for the refusals below.
    const qint64 current = appraisal::SaveProject(db(), p).id;
    p.name = QStringLiteral("另一项目");
    const qint64 other = appraisal::SaveProject(db(), p).id;
    ASSERT_TRUE(appraisal::StartProject(db(), current));

    struct Case {
        const char* what;
        std::function<bool()> act;  // the operation's outcome
        // Defaults to false, meaning refused; true marks an operation accepted as having nothing
        // to change, which must also write no row.
        bool ok = false;            // refused, or accepted with nothing to change
    };
    // Every case must leave the row count unchanged, whatever it returns.
    const std::vector<Case> cases = {
        {"a second project started", [&] { return bool(appraisal::StartProject(db(), other)); }},
        {"the current project deleted", [&] { return bool(appraisal::DeleteProject(db(), current)); }},
        {"a project ended that is not current", [&] { return bool(appraisal::EndProject(db(), other)); }},
        {"a project copied from none", [&] { return bool(appraisal::CopyProject(db(), 999999, QStringLiteral("复制"),
                                                                                 QDate(2027, 1, 1), QDate(2027, 2, 1))); }},
        {"a taken staff number", [&] {
             org::EmployeeRecord r;
             // Refused although it differs from E001 only in case, so the test holds the staff
             // number check to ignore case.
             r.num = QStringLiteral("e001");
             r.name = QStringLiteral("李四");
             return bool(org::CreateEmployee(db(), r, t_.adminPostId()));
         }},
        {"an unknown data scope", [&] { return bool(org::SetDataScope(db(), {eId}, 5)); }},
        {"a scope he already has", [&] { return bool(org::SetDataScope(db(), {eId}, 1)); }, true},
        {"a right he already has", [&] { return bool(org::SetActionRights(db(), {eId}, {11}, true)); }, true},
        {"a blank password", [&] { return bool(org::ResetPasswords(db(), {eId}, QStringLiteral("  "))); }},
        {"a KPI import stopped half-way", [&] {
             // Node 1 is taken as an existing tree node.
             org::TreeNode node;
             node.id = 1;
             node.idClass = org::UnitNode;
             exchange::SheetGrid grid;
             grid.setCell(2, 1, QStringLiteral("出勤"));
             grid.setCell(3, 1, QStringLiteral("纪律"));
             // The callback returns false once done reaches 2, so a two-line grid is stopped at
             // its second line; the import is expected to report failure and keep no row for the
             // line already done.
             return exchange::importKpiGrid(db(), grid, org::TreeKind::KpiClassA, node, {},
                                            [](int done, int) { return done < 2; }, QStringLiteral("指标.xls"))
                 .ok;
         }},
        {"a table deleted twice", [&] { return bool(appraisal::DeleteTable(db(), 999999)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = rows();
        // EXPECT rather than ASSERT, so every case runs even after one fails.
        EXPECT_EQ(c.act(), c.ok);
        EXPECT_EQ(rows(), before);
    }

    // A change whose transaction fails after its row was written takes the row with it.
    const int before = rows();
    // The row is written inside the transaction, then a query on a missing table throws DbError;
    // inTransaction rethrows it, and the rollback must take the row with it.
    EXPECT_THROW(db::inTransaction(db(),
                                   [&] {
                                       // Kind, object id, object name, then three empty values.
                                       audit::record(db(), {Kind::RightsChanged, eId, QStringLiteral("张三"), {}, {}, {}});
                                       db().exec(QStringLiteral("select * from NoSuchTable"));
                                   }),
                 db::DbError);
    EXPECT_EQ(rows(), before);
    // Outside a transaction the row is refused rather than written apart from its change.
    EXPECT_THROW(audit::record(db(), {Kind::RightsChanged, eId, QStringLiteral("张三"), {}, {}, {}}), db::DbError);
    EXPECT_EQ(rows(), before);
}

TEST_F(AuditTrail, RowsCannotBeChangedOrDeleted) {
    // The creation writes the only row, so the count is 1 before and after both refused
    // statements.
    employee(QStringLiteral("E001"), QStringLiteral("张三"));
    ASSERT_EQ(rows(), 1);
    // Both statements must fail at the database, through a trigger such as the auditlog_no_update
    // dropped in the filter test, and leave the administrator's name in place.
    EXPECT_THROW(db().exec(QStringLiteral("update AuditLog set AL_UserName='别人'")), db::DbError);
    EXPECT_THROW(db().exec(QStringLiteral("delete from AuditLog")), db::DbError);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(last().userName, QStringLiteral("管理员"));
}

TEST_F(AuditTrail, TheListFiltersByDayUserAndKind) {
    // The test drops a trigger and rewrites a row's time, which it does only on the embedded
    // database.
    if (t_.isPostgres()) GTEST_SKIP() << "the rows' dates are moved on the embedded database only";
    const qint64 eId = employee(QStringLiteral("E001"), QStringLiteral("张三"));
    // With actor 0 the password reset is expected to be stamped with the name zelta-admin.
    audit::setActor(0);  // the admin tool
    ASSERT_TRUE(org::ResetPasswords(db(), {eId}, QStringLiteral("Secret-9")));
    // The update guard is dropped only so that the creation row can be moved to a past day.
    db().exec(QStringLiteral("drop trigger auditlog_no_update"));
    // The LoginCreated row now dates from 2025-03-04, the PasswordReset row from today.
    db().exec(QStringLiteral("update AuditLog set AL_Time='2025-03-04 10:00:00' where AL_Kind=?"),
              {int(Kind::LoginCreated)});

    struct Case {
        const char* what;
        audit::Filter filter;
        std::vector<Kind> kinds;
    };
    const QDate today = QDate::currentDate();
    // Filters in field order: first day, last day, user name, kind; empty fields do not filter.
    const Case cases[] = {
        {"everything, newest first", {}, {Kind::PasswordReset, Kind::LoginCreated}},
        {"today", {today, today}, {Kind::PasswordReset}},
        {"one day last year", {QDate(2025, 3, 4), QDate(2025, 3, 4)}, {Kind::LoginCreated}},
        {"until the day before", {{}, QDate(2025, 3, 3)}, {}},
        {"the admin tool's", {{}, {}, QStringLiteral("zelta-admin")}, {Kind::PasswordReset}},
        {"the administrator's", {{}, {}, QStringLiteral("管理员")}, {Kind::LoginCreated}},
        {"logins created", {{}, {}, {}, int(Kind::LoginCreated)}, {Kind::LoginCreated}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Kind> got;
        for (const auto& r : audit::list(db(), c.filter)) got.push_back(r.kind);
        EXPECT_EQ(got, c.kinds);
    }
    // The distinct names found in the trail, expected in this order.
    EXPECT_EQ(audit::userNames(db()), (QStringList{QStringLiteral("zelta-admin"), QStringLiteral("管理员")}));
}

TEST_F(AuditTrail, UpgradingAnOlderDatabaseLaysTheTable) {
    // Dropping the table and setting the stored version to 2 makes the database look like one from
    // before the trail.
    db().exec(QStringLiteral("drop table AuditLog"));
    db().exec(QStringLiteral("update ZeltaMeta set MetaValue='2' where MetaKey='SchemaVersion'"));
    // The upgrade is expected to reach kCurrentVersion and lay the table with its delete guard, as
    // the last check shows.
    db::schema::upgrade(db());
    EXPECT_EQ(db::schema::version(db()), db::schema::kCurrentVersion);
    employee(QStringLiteral("E001"), QStringLiteral("张三"));
    EXPECT_EQ(rows(), 1);
    EXPECT_THROW(db().exec(QStringLiteral("delete from AuditLog")), db::DbError);
}
