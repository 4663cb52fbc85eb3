/*
 * Runs whole appraisal cycles on the demo data and on generated data, then reads the results back
 * with SQL counts. The fixture fills each test database with the demo set; the count and idOf
 * helpers turn single-value queries into numbers. EXPECT_SOUND runs setup::invariants::check and
 * aborts the test at the first step that left the database unsound. One test checks the demo's
 * stored year. Another ends the demo's running project and drives a new one through setup::cycle
 * from creation to a paid and exported pay sheet, checking after each step. The last builds an
 * organization with the generator and checks its finished project.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "TestDatabase.h"
#include "analysis/Statistics.h"
#include "appraisal/EvaluationTables.h"
#include "appraisal/SelfEvaluation.h"
#include "exchange/PayExport.h"
#include "exchange/TableExport.h"
#include "pay/PayRun.h"
#include "pay/PaySheet.h"
#include "setup/DemoCycle.h"
#include "setup/DemoData.h"
#include "setup/Invariants.h"
#include "setup/OrgGenerator.h"

using namespace zelta;
using zelta::test::TestDatabase;

namespace {

// The query's single value read as an int; used for every count(*) below.
int count(db::Database& db, const QString& sql, const db::Params& params = {}) {
    return db.scalar(sql, params).toInt();
}

// The query's single value read as a 64-bit id; staff and rootId are built on it.
qint64 idOf(db::Database& db, const QString& sql, const db::Params& params = {}) {
    return db.scalar(sql, params).toLongLong();
}

// Stops the test with the checker's lines when a step left the database unsound.
#define EXPECT_SOUND(db, step)                                                        \
    do {                                                                              \
        const QStringList problems = setup::invariants::check(db);                   \
        ASSERT_TRUE(problems.isEmpty()) << (step) << ":\n"                            \
                                        << problems.join(QLatin1Char('\n')).toStdString(); \
    } while (0)

class Cycle : public ::testing::Test {
protected:
    // Each test gets a fresh database, created with TestDatabase::Schema and filled with the demo
    // set before the test body runs.
    void SetUp() override { setup::demo::fill(t_.db()); }
    db::Database& db() { return t_.db(); }
    // Looks an employee up by staff number; the corrector below is found this way under the number
    // admin.
    qint64 staff(const char* num) {
        return idOf(db(), QStringLiteral("select E_ID from Employee where E_Num=?"), {QString::fromLatin1(num)});
    }
    // The SysTree row with ST_IDClass 0 serves as the organization's root for the pay sheet and
    // the analysis.
    qint64 rootId() { return idOf(db(), QStringLiteral("select ST_ID from SysTree where ST_IDClass=0")); }

    TestDatabase t_{TestDatabase::Schema};
};

}  // namespace

// The demo's appraisal year as a newcomer meets it, read back from the database.
TEST_F(Cycle, DemoHoldsTwoEndedProjectsAPaidOneAndARunningOne) {
    EXPECT_SOUND(db(), "demo");
    // Non-deleted projects in id order, so indexes 0 and 1 are the two ended ones and 2 the
    // running one, as the flag checks confirm.
    const db::Rows projects =
        db().select(QStringLiteral("select EIF_ID,EIF_Name,EIF_NowFlag from ExamItemFlow where EIF_IsDel=0 order by EIF_ID"));
    ASSERT_EQ(projects.size(), 3u);
    const qint64 first = projects[0].id(QStringLiteral("EIF_ID")), second = projects[1].id(QStringLiteral("EIF_ID")),
                 running = projects[2].id(QStringLiteral("EIF_ID"));
    EXPECT_FALSE(projects[0].flag(QStringLiteral("EIF_NowFlag")));
    EXPECT_FALSE(projects[1].flag(QStringLiteral("EIF_NowFlag")));
    EXPECT_TRUE(projects[2].flag(QStringLiteral("EIF_NowFlag")));

    const QString tables = QStringLiteral("select count(*) from ExamTable t inner join ExamObject o on o.EO_ID=t.EO_ID "
                                          "where o.EIF_ID=?");
    const QString objects = QStringLiteral("select count(*) from ExamObject where EIF_ID=?");
    for (const qint64 ended : {first, second}) {
        SCOPED_TRACE(ended);
        const int n = count(db(), objects, {ended});
        EXPECT_GE(n, 70);
        // Every object designed (weight 100), every table self evaluated and audited, every
        // object scored and graded.
        EXPECT_EQ(count(db(), objects + QStringLiteral(" and EO_NowPower=100 and EO_EndFlag<>0 and EO_CMDName<>''"),
                        {ended}),
                  n);
        const int t = count(db(), tables, {ended});
        // At least one table per object.
        EXPECT_GE(t, n);
        EXPECT_EQ(count(db(), tables + QStringLiteral(" and t.ET_SelfFlag<>0 and t.ET_AdminFlag<>0"), {ended}), t);
        // At least two objects were edited by the administrator in each ended project.
        EXPECT_GE(count(db(), objects + QStringLiteral(" and EO_AdminEdit<>0"), {ended}), 2);
        // Several grades occur, not one for everybody.
        EXPECT_GE(count(db(), QStringLiteral("select count(distinct EO_CMDName) from ExamObject where EIF_ID=?"), {ended}),
                  3);
    }
    // One veto, with its final score 0.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamObject where EO_IfOneNo<>0")), 1);
    // The single veto lies in the second project and brings that object's final score to 0.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamObject where EO_IfOneNo<>0 and EO_Sum=0 and EIF_ID=?"),
                    {second}),
              1);

    // The running project: about half the tables self evaluated, a third audited, notes.
    const int t = count(db(), tables, {running});
    const int self = count(db(), tables + QStringLiteral(" and t.ET_SelfFlag<>0"), {running});
    const int audited = count(db(), tables + QStringLiteral(" and t.ET_AdminFlag<>0"), {running});
    EXPECT_GE(t, 70);
    // Integer ratios: self must be 40 to 60 percent of t and audited 25 to 40 percent; with t =
    // 80, audited*10 must lie between 200 and 320, so audited is 20 to 32.
    EXPECT_GE(self * 10, t * 4);
    EXPECT_LE(self * 10, t * 6);
    EXPECT_GE(audited * 10, t * 25 / 10);
    EXPECT_LE(audited * 10, t * 4);
    EXPECT_GE(count(db(), QStringLiteral("select count(*) from PerNote n inner join ExamTable t on t.ET_ID=n.ET_ID "
                                         "inner join ExamObject o on o.EO_ID=t.EO_ID where o.EIF_ID=?"),
                    {running}),
              10);
    // At least 5 checked notes across all projects.
    EXPECT_GE(count(db(), QStringLiteral("select count(*) from PerNote where PN_Check<>0")), 5);

    // E0002 meets a table waiting for his self evaluation.
    const appraisal::EvalTableList own = appraisal::ListSelfTables(db(), staff("E0002"));
    ASSERT_TRUE(own.any);
    ASSERT_FALSE(own.employeeTables.empty());
    // The first table of E0002's own list is read in full; it must not be self evaluated yet.
    const auto table = appraisal::ReadEvalTable(db(), own.employeeTables.front().etId);
    ASSERT_TRUE(table.has_value());
    EXPECT_FALSE(table->selfFlag);

    // The pay of the second ended project, for every member of the account set.
    const std::vector<pay::PayRun> runs = pay::ListPayRuns(db());
    // Only the second ended project has a pay run.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().projectId, second);
    const qint64 eat = idOf(db(), QStringLiteral("select min(EAT_ID) from ExamAccTem"));
    // The sheet for the first account set, taken from the organization's root.
    const pay::PaySheet sheet = pay::LoadPaySheet(db(), runs.front().id, eat, {rootId(), 0, 0});
    EXPECT_EQ(static_cast<int>(sheet.rows.size()),
              count(db(), QStringLiteral("select count(*) from ExamEmpAccTem where EAT_ID=?"), {eat}));
}

// One project's whole life on the demo organization, through the operations only, the
// checker passing after every step.
TEST_F(Cycle, OneProjectFromCreationToPaySheet) {
    EXPECT_SOUND(db(), "demo");
    // The demo's running project is ended first, because only one project may be current; the
    // audit tests show a second start being refused.
    const qint64 demoRunning = idOf(db(), QStringLiteral("select EIF_ID from ExamItemFlow where EIF_NowFlag<>0"));
    setup::cycle::endProject(db(), demoRunning);
    EXPECT_SOUND(db(), "end the demo's running project");

    const QDate begin(2030, 1, 1);
    // Creates and starts the new project and returns its id; its objects are laid from the demo
    // organization, at least 70 of them.
    const qint64 eif = setup::cycle::startNewProject(db(), QStringLiteral("2030年度考核"), begin, QDate(2030, 12, 31));
    EXPECT_SOUND(db(), "create and start");
    const int objects = count(db(), QStringLiteral("select count(*) from ExamObject where EIF_ID=?"), {eif});
    ASSERT_GE(objects, 70);

    // The demo administrator corrects the results and E0001 is the top manager, with the name read
    // from Employee.
    setup::cycle::DesignPeople people;
    people.corrector = staff("admin");
    people.correctorName = QStringLiteral("系统管理员");
    people.topManager = staff("E0001");
    people.topManagerName = db().scalar(QStringLiteral("select E_Name from Employee where E_ID=?"), {people.topManager}).toString();
    const qint64 mgr = idOf(db(), QStringLiteral("select EM_ID from ExamModel where EM_Name='部门负责人季度考核表'"));
    const qint64 func = idOf(db(), QStringLiteral("select EM_ID from ExamModel where EM_Name='职能人员季度考核表'"));
    // Heads get the unit manager model and everyone else the functional model; the call returns
    // how many objects it designed, one per object.
    const int designed = setup::cycle::designTables(db(), eif, people, mgr,
                                                    [&](bool head, const QString&, const QString&) { return head ? mgr : func; });
    EXPECT_EQ(designed, objects);
    // After design every object has weight 100, its begin flag set and the corrector as its
    // administrator.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamObject where EIF_ID=? and EO_NowPower=100 and "
                                         "EO_BeginFlag<>0 and EO_AdminMan=?"),
                    {eif, people.corrector}),
              objects);
    EXPECT_SOUND(db(), "design unit and employee tables");

    const std::vector<qint64> tables = setup::cycle::tablesOf(db(), eif);
    // A fixed seed, so the drawn scores repeat from run to run.
    setup::cycle::Scorer scorer(7);
    for (const qint64 et : tables) setup::cycle::selfEvaluate(db(), et, scorer);
    EXPECT_SOUND(db(), "self evaluation");
    // Only the first table gets 3 extra points with a reason; the rest get none.
    for (std::size_t i = 0; i < tables.size(); ++i)
        setup::cycle::mainEvaluate(db(), tables[i], scorer, i == 0 ? 3 : 0, QStringLiteral("加分"));
    EXPECT_SOUND(db(), "main evaluation and audit");
    // Main evaluation and audit must leave every object ended.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamObject where EIF_ID=? and EO_EndFlag<>0"), {eif}), objects);

    // Employee-class objects (EO_Class 1) of E0003, who is vetoed below, and E0002, who is
    // corrected by -5.
    const qint64 vetoed = idOf(db(), QStringLiteral("select o.EO_ID from ExamObject o inner join Employee e on "
                                                    "e.E_ID=o.EO_Accept where o.EIF_ID=? and o.EO_Class=1 and e.E_Num='E0003'"),
                               {eif});
    const qint64 corrected = idOf(db(), QStringLiteral("select o.EO_ID from ExamObject o inner join Employee e on "
                                                       "e.E_ID=o.EO_Accept where o.EIF_ID=? and o.EO_Class=1 and e.E_Num='E0002'"),
                                  {eif});
    // Read before the correction; afterwards EO_Sum must equal this minus 5.
    const double before = db().scalar(QStringLiteral("select EO_AdminSum from ExamObject where EO_ID=?"), {corrected}).toDouble();
    setup::cycle::correct(db(), corrected, -5, QStringLiteral("扣分"));
    // No adjustment and no reason text, with the veto flag set.
    setup::cycle::correct(db(), vetoed, 0, {}, true, QStringLiteral("否决"));
    EXPECT_SOUND(db(), "final correction and veto");
    EXPECT_NEAR(db().scalar(QStringLiteral("select EO_Sum from ExamObject where EO_ID=?"), {corrected}).toDouble(), before - 5,
                1e-9);

    setup::cycle::endProject(db(), eif);
    EXPECT_SOUND(db(), "end");
    // Ending grades every object and leaves no current project.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamObject where EIF_ID=? and EO_CMDName<>''"), {eif}), objects);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamItemFlow where EIF_NowFlag<>0")), 0);

    // Analysis sees the project's results: the vetoed employee at 0 with the lowest grade.
    const analysis::Viewer admin{people.corrector, 3};
    // Ascending order puts the lowest score first, which must be the vetoed E0003 at 0.
    const auto spread = analysis::EmployeeResultDistribution(db(), admin, rootId(), eif, analysis::SortOrder::Ascending);
    ASSERT_TRUE(spread.ok()) << spread.message.toStdString();
    EXPECT_EQ(static_cast<int>(spread.value.rows.size()),
              count(db(), QStringLiteral("select count(*) from ExamObject where EIF_ID=? and EO_Class=1"), {eif}));
    ASSERT_FALSE(spread.value.rows.empty());
    EXPECT_EQ(spread.value.rows.front().score, 0);
    EXPECT_EQ(spread.value.rows.front().accept, staff("E0003"));

    // Pay from the grades, then the pay sheet and an exported table.
    const qint64 eat = idOf(db(), QStringLiteral("select min(EAT_ID) from ExamAccTem"));
    // Pay comes from the ended project's grades for the first account set; paid must equal that
    // set's member count.
    const pay::GenerateOutcome paid = pay::GeneratePay(db(), eif, QStringLiteral("2030年度考核"), eat);
    ASSERT_TRUE(paid.ok) << paid.message.toStdString();
    const int members = count(db(), QStringLiteral("select count(*) from ExamEmpAccTem where EAT_ID=?"), {eat});
    EXPECT_EQ(paid.paid, members);
    EXPECT_SOUND(db(), "generate pay");
    // The run that GeneratePay filled is looked up again by project, so the sheet shows one row
    // per member.
    const qint64 epn = pay::GetOrCreatePayRun(db(), eif, QStringLiteral("2030年度考核"));
    const pay::PaySheet sheet = pay::LoadPaySheet(db(), epn, eat, {rootId(), 0, 0});
    EXPECT_EQ(static_cast<int>(sheet.rows.size()), members);
    EXPECT_SOUND(db(), "pay sheet");
    // The vetoed employee's performance pay is 0 on a rule whose coefficient is 0 at the
    // lowest grade; someone else's is not.
    EXPECT_EQ(pay::PerformancePayAmount(db(), staff("E0003"), eif).cents(), 0);
    EXPECT_GT(pay::PerformancePayAmount(db(), staff("E0002"), eif).cents(), 0);

    // The last table's main evaluation exported to xlsx; a size over 1000 bytes shows content was
    // written, not just an empty file.
    const QString path = t_.tempDir() + QStringLiteral("/table.xlsx");
    const exchange::SaveOutcome saved = exchange::ExportTable(db(), exchange::TableExportKind::MainEvaluation,
                                                              tables.back(), path);
    EXPECT_EQ(saved.status, exchange::SaveOutcome::Status::Saved) << saved.detail.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 1000);

    // The pay sheet as the pay window shows it, exported.
    exchange::PayListTable shown{pay::paySheetCaptions(sheet), {}};
    for (const pay::PaySheetRow& row : sheet.rows) shown.rows.push_back(pay::paySheetRowTexts(row));
    const QString payPath = t_.tempDir() + QStringLiteral("/pay.xlsx");
    // Account set, project, company and date for the sheet's heading.
    const exchange::SaveOutcome paySaved = exchange::ExportPaySheet(
        shown, {QStringLiteral("帐套"), QStringLiteral("2030年度考核"), QStringLiteral("公司"), QDate(2030, 12, 31)},
        payPath);
    EXPECT_EQ(paySaved.status, exchange::SaveOutcome::Status::Saved) << paySaved.detail.toStdString();
    EXPECT_GT(QFileInfo(payPath).size(), 1000);
}

// The generator's finished project: every object graded from scores drawn with the seed.
TEST(GeneratedCycle, FinishedProjectOfAGeneratedOrganization) {
    // A fresh schema with no demo data, so counts over the whole database concern the generated
    // project alone.
    TestDatabase t(TestDatabase::Schema);
    setup::OrgGeneratorParams params;
    params.employees = 80;
    params.units = 8;
    params.levels = 3;
    const setup::GeneratedOrg org = setup::generateOrganization(t.db(), params);
    const setup::FinishedProject done = setup::generateFinishedProject(t.db(), org);
    EXPECT_SOUND(t.db(), "finished project");
    const int objects = count(t.db(), QStringLiteral("select count(*) from ExamObject where EIF_ID=?"), {done.eifId});
    // One object per employee and one per unit: 80 + 8 = 88.
    EXPECT_EQ(objects, 80 + 8);
    EXPECT_EQ(done.tables, objects);
    EXPECT_EQ(count(t.db(), QStringLiteral("select count(*) from ExamObject where EIF_ID=? and EO_EndFlag<>0 and "
                                           "EO_CMDName<>''"),
                    {done.eifId}),
              objects);
    // Exactly one veto, with final score 0, in the finished project.
    EXPECT_EQ(count(t.db(), QStringLiteral("select count(*) from ExamObject where EO_IfOneNo<>0 and EO_Sum=0")), 1);
    EXPECT_GE(count(t.db(), QStringLiteral("select count(distinct EO_CMDName) from ExamObject")), 3);
    // The finished project is ended, so none stays current.
    EXPECT_EQ(count(t.db(), QStringLiteral("select count(*) from ExamItemFlow where EIF_NowFlag<>0")), 0);
}
