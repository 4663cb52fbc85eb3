/*
 * Checks the demo data builder on a TestDatabase made in Schema mode, and runs the same invariant
 * checks on the shipped database. gtest makes a new fixture for each test, so the data is filled
 * afresh every time, and the logins the builder returns are kept for the login test. The tests pin
 * down the organization tree and its unit heads, staff details and their dictionaries, and the two
 * demo logins with their rights. They also pin down the grade template, the KPI library, the
 * appraisal templates, the pay levels and the account set. Most checks are counts taken over SQL
 * queries.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QSet>

#include "TestDatabase.h"
#include "setup/DemoData.h"
#include "setup/Invariants.h"
#include "db/PasswordHash.h"
#include "db/SqlValue.h"

using namespace zelta;
using zelta::test::TestDatabase;

namespace {

// Runs a single-value query and reads the result as an int. The tests below compare these counts.
int count(db::Database& db, const QString& sql, const db::Params& params = {}) {
    return db.scalar(sql, params).toInt();
}

// Puts the problems one per line for a failure message.
QString joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

class DemoData : public ::testing::Test {
protected:
    // fill runs before every test on a fresh database and returns the demo login lines.
    void SetUp() override { logins_ = setup::demo::fill(t_.db()); }
    db::Database& db() { return t_.db(); }

    TestDatabase t_{TestDatabase::Schema};
    setup::demo::DemoLogins logins_;
};

}  // namespace

TEST(ShippedDatabase, PassesTheChecks) {
    TestDatabase t(TestDatabase::Shipped);
    // An empty problem list means the shipped database passes every invariant.
    const QStringList problems = setup::invariants::check(t.db());
    EXPECT_TRUE(problems.isEmpty()) << joined(problems).toStdString();
}

TEST_F(DemoData, PassesTheChecks) {
    const QStringList problems = setup::invariants::check(db());
    EXPECT_TRUE(problems.isEmpty()) << joined(problems).toStdString();
}

TEST_F(DemoData, OrganizationHasUnitsOverThreeLevelsEachWithOneHead) {
    const db::Rows units = db().select(QStringLiteral("select ST_ID,ST_Info,ST_NowLevel from SysTree where ST_IDClass=1 order by ST_ID"));
    EXPECT_GE(units.size(), 6u);
    QSet<int> levels;
    for (const db::Row& u : units) {
        const int level = u.integer(QStringLiteral("ST_NowLevel"));
        levels.insert(level);
        // The unit head as the evaluator lookup finds it: exactly one active head whose post
        // lies directly under the unit.
        const QString sql = QStringLiteral("select count(*) from Employee where E_State=0 and E_Admin=-1 and E_ID in "
                                           "(select E_ID from EmpSys where ES_%1=? and ES_%2=0)")
                                .arg(level)
                                .arg(level + 1);
        // For a level-2 unit the query becomes ES_2=<unit id> and ES_3=0. It counts the active
        // heads (E_Admin=-1) placed directly under that unit.
        EXPECT_EQ(count(db(), sql, {u.id(QStringLiteral("ST_ID"))}), 1) << u.text(QStringLiteral("ST_Info")).toStdString();
    }
    // Units span exactly the levels 1 to 3.
    EXPECT_EQ(levels, (QSet<int>{1, 2, 3}));
    EXPECT_GE(count(db(), QStringLiteral("select count(*) from SysTree where ST_IDClass=2")), 15);
    // The single class-0 entry is the company root and carries the demo company's name.
    EXPECT_EQ(db().scalar(QStringLiteral("select ST_Info from SysTree where ST_IDClass=0")).toString(),
              QStringLiteral("华宇科技有限公司"));
}

TEST_F(DemoData, StaffAreRealisticAndUseTheDictionaries) {
    EXPECT_GE(count(db(), QStringLiteral("select count(*) from Employee where E_State=0")), 60);
    EXPECT_GE(count(db(), QStringLiteral("select count(*) from Employee where E_State=1")), 1);
    // Every active employee except the administrator carries the full set of details, each
    // offered by its dictionary.
    struct Dict {
        const char* column;
        const char* table;
    };
    // Each column is checked against the Text column of its dictionary table. E_NativePlace is the
    // only pair whose table, E_JG, has a different name.
    const Dict dicts[] = {{"E_Political", "E_Political"}, {"E_Nation", "E_Nation"},       {"E_EduLevel", "E_EduLevel"},
                          {"E_NativePlace", "E_JG"},      {"E_HKSZD", "E_HKSZD"},         {"E_PaperType", "E_PaperType"},
                          {"E_MarriageState", "E_MarriageState"}, {"E_HealthState", "E_HealthState"},
                          {"E_BloodType", "E_BloodType"}, {"EP_Sort", "EP_Sort"},         {"EP_EngageType", "EP_EngageType"}};
    for (const Dict& d : dicts) {
        // A null value, or one missing from the dictionary, counts as a failure. The admin row is
        // exempt.
        const QString sql = QStringLiteral("select count(*) from Employee where E_Num<>'admin' and (%1 is null or %1 not in "
                                           "(select Text from %2))")
                                .arg(QLatin1String(d.column), QLatin1String(d.table));
        EXPECT_EQ(count(db(), sql), 0) << d.column;
    }
    // Checks the remaining fields: sex must be one of the two values, birthday, start date and
    // handset must be present, the email must contain an @, and the contract number and start date
    // must be set.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from Employee where E_Num<>'admin' and (E_Sex not in ('男','女') "
                                         "or E_Birthday is null or E_ComeTime is null or E_Email not like '%@%' "
                                         "or E_HandSet is null or EP_Num is null or EP_BeginTime is null)")),
              0);
    // Staff numbers E0001.. and names in Chinese.
    EXPECT_EQ(db().scalar(QStringLiteral("select E_Name from Employee where E_Num='E0001'")).toString(), QStringLiteral("张建国"));
    const db::Rows names = db().select(QStringLiteral("select E_Name from Employee order by E_ID"));
    // Every name's first character lies above U+2E80, the start of the CJK radicals block, so no
    // name begins with a Latin letter or a digit.
    for (const db::Row& r : names) EXPECT_GT(r.text(QStringLiteral("E_Name")).at(0).unicode(), 0x2E80);
    // Some contracts run out within the next half year, so the contract search finds them.
    const QDate today = QDate::currentDate();
    // The window is counted from today's date, so at least three contract end dates must fall
    // inside it whenever the test runs.
    EXPECT_GE(count(db(), QStringLiteral("select count(*) from Employee where EP_EndTime>=? and EP_EndTime<=?"),
                    {db::dateValue(today), db::dateValue(today.addMonths(6))}),
              3);
    // Suspended staff: blank unit and post, nothing attached.
    const db::Rows suspended = db().select(QStringLiteral("select E_ID,E_Dpt,E_Post from Employee where E_State=1 order by E_ID"));
    for (const db::Row& s : suspended) {
        // Blank here means a single space, not an empty string.
        EXPECT_EQ(s.text(QStringLiteral("E_Dpt")), QStringLiteral(" "));
        EXPECT_EQ(s.text(QStringLiteral("E_Post")), QStringLiteral(" "));
        // None of the four tables holds a row for a suspended employee.
        for (const char* table : {"EmpSys", "UserTable", "UserRight", "ExamEmpAccTem"})
            EXPECT_EQ(count(db(), QStringLiteral("select count(*) from %1 where E_ID=?").arg(QLatin1String(table)),
                            {s.id(QStringLiteral("E_ID"))}),
                      0)
                << table;
    }
}

TEST_F(DemoData, DemoLoginsWorkAndOthersHaveNoPassword) {
    // The administrator comes first, then E0002. startsWith allows more text after each pair.
    ASSERT_EQ(logins_.lines.size(), 2);
    EXPECT_TRUE(logins_.lines[0].startsWith(QStringLiteral("admin / admin123")));
    EXPECT_TRUE(logins_.lines[1].startsWith(QStringLiteral("E0002 / 123456")));

    const auto admin = db().selectOne(QStringLiteral("select * from UserTable where U_Name='admin'"));
    ASSERT_TRUE(admin);
    EXPECT_TRUE(db::verifyPassword(admin->text(QStringLiteral("U_Pwd")), QStringLiteral("admin123")));
    // The administrator has database right 3 and 26 granted rights (UR_IsRight=-1).
    EXPECT_EQ(admin->integer(QStringLiteral("UR_DBRight")), 3);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from UserRight where E_ID=? and UR_IsRight=-1"),
                    {admin->id(QStringLiteral("E_ID"))}),
              26);

    const auto ordinary = db().selectOne(QStringLiteral("select * from UserTable where U_Name='E0002'"));
    ASSERT_TRUE(ordinary);
    EXPECT_TRUE(db::verifyPassword(ordinary->text(QStringLiteral("U_Pwd")), QStringLiteral("123456")));
    EXPECT_FALSE(db::verifyPassword(ordinary->text(QStringLiteral("U_Pwd")), QString()));
    // The ordinary login has right 1 and exactly three non-zero rights, ordered by action. Only
    // the first (11) and the last (13) are pinned.
    EXPECT_EQ(ordinary->integer(QStringLiteral("UR_DBRight")), 1);
    const db::Rows granted = db().select(
        QStringLiteral("select F_Actions from UserRight where E_ID=? and UR_IsRight<>0 order by F_Actions"),
        {ordinary->id(QStringLiteral("E_ID"))});
    ASSERT_EQ(granted.size(), 3u);
    EXPECT_EQ(granted[0].integer(QStringLiteral("F_Actions")), 11);
    EXPECT_EQ(granted[2].integer(QStringLiteral("F_Actions")), 13);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from Employee e inner join EmpSys s on s.E_ID=e.E_ID "
                                         "where e.E_Num='E0002' and e.E_Admin=0")),
              1)
        << "the everyday login is an ordinary, placed employee";

    // Only the two demo logins carry a password.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from UserTable where U_Pwd is not null and U_Pwd<>''")), 2);
}

TEST_F(DemoData, ActiveGradeTemplateHasFiveChainedGrades) {
    // Exactly one grade template is active (CM_Flag=1), and at least one inactive one exists.
    const db::Rows active = db().select(QStringLiteral("select CM_ID,CM_Total from CompanyModel where CM_Flag=1 order by CM_ID"));
    ASSERT_EQ(active.size(), 1u);
    EXPECT_GE(count(db(), QStringLiteral("select count(*) from CompanyModel where CM_Flag=0")), 1);
    const db::Rows grades = db().select(QStringLiteral("select * from CMDetail where CM_ID=? order by CMD_ID"),
                                        {active[0].id(QStringLiteral("CM_ID"))});
    ASSERT_EQ(grades.size(), 5u);
    const QStringList names = {QStringLiteral("优秀"), QStringLiteral("良好"), QStringLiteral("合格"),
                               QStringLiteral("基本合格"), QStringLiteral("不合格")};
    // Grades chain downward: each CMD_Max must equal the previous grade's CMD_Min, starting from
    // the template total of 100. For example, a first grade of 90 to 100 requires the second grade
    // to top out at 90.
    int expectedMax = active[0].integer(QStringLiteral("CM_Total"));
    EXPECT_EQ(expectedMax, 100);
    for (std::size_t i = 0; i < grades.size(); ++i) {
        EXPECT_EQ(grades[i].text(QStringLiteral("CMD_Name")), names[int(i)]);
        EXPECT_EQ(grades[i].integer(QStringLiteral("CMD_Max")), expectedMax) << i;
        EXPECT_LE(grades[i].integer(QStringLiteral("CMD_Min")), grades[i].integer(QStringLiteral("CMD_Max")));
        EXPECT_FALSE(grades[i].text(QStringLiteral("CMD_Say")).trimmed().isEmpty());
        expectedMax = grades[i].integer(QStringLiteral("CMD_Min"));
    }
    // The last grade ends at 0, so the five grades cover 100 down to 0 with no gap.
    EXPECT_EQ(expectedMax, 0);
}

TEST_F(DemoData, KpiLibraryAndUsableTemplates) {
    // Both class trees hold KPI classes, and at least 20 KPIs exist, at least 20 of them published
    // (EC_IfPub=1).
    EXPECT_GE(count(db(), QStringLiteral("select count(*) from ContentClass where ST_IDClass=1")), 3);
    EXPECT_GE(count(db(), QStringLiteral("select count(*) from ContentClass2 where ST_IDClass=1")), 3);
    EXPECT_GE(count(db(), QStringLiteral("select count(*) from ExamContent")), 20);
    EXPECT_GE(count(db(), QStringLiteral("select count(*) from ExamContent where EC_IfPub=1")), 20);
    // Every KPI is filed under a class of at least one tree and has three to five scales.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamContent where ST_ID is null and Con_ST_ID is null")), 0);
    // A KPI's ST_ID, when set, must name a ContentClass entry of class 1. Con_ST_ID must likewise
    // name one in ContentClass2.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamContent c where ST_ID is not null and not exists "
                                         "(select 1 from ContentClass k where k.ST_ID=c.ST_ID and k.ST_IDClass=1)")),
              0);
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamContent c where Con_ST_ID is not null and not exists "
                                         "(select 1 from ContentClass2 k where k.ST_ID=c.Con_ST_ID and k.ST_IDClass=1)")),
              0);
    // Each KPI has between three and five ContentConsult rows.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamContent c where (select count(*) from ContentConsult s "
                                         "where s.EC_ID=c.EC_ID) not between 3 and 5")),
              0);

    // Usable templates are those with EM_Flag=-1.
    const db::Rows usable = db().select(QStringLiteral("select EM_ID,EM_Name,EM_Total,EM_NowTotal,ST_ID from ExamModel "
                                                       "where EM_Flag=-1 order by EM_ID"));
    EXPECT_GE(usable.size(), 3u);
    for (const db::Row& t : usable) {
        const qint64 em = t.id(QStringLiteral("EM_ID"));
        EXPECT_EQ(t.integer(QStringLiteral("EM_Total")), 100);
        EXPECT_EQ(t.integer(QStringLiteral("EM_NowTotal")), 100);
        // The line points add up to the template total of 100.
        EXPECT_EQ(count(db(), QStringLiteral("select sum(EMD_Point) from ExamModelData where EM_ID=?"), {em}), 100)
            << t.text(QStringLiteral("EM_Name")).toStdString();
        // Lines carry the KPI's name as copied.
        EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamModelData d inner join ExamContent c on c.EC_ID=d.EC_ID "
                                             "where d.EM_ID=? and d.EMD_ExamContent=c.EC_Name"),
                        {em}),
                  count(db(), QStringLiteral("select count(*) from ExamModelData where EM_ID=?"), {em}));
        // Each usable template's ST_ID has exactly one ExamModelGroup row of class 1.
        EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamModelGroup where ST_ID=? and ST_IDClass=1"),
                        {t.id(QStringLiteral("ST_ID"))}),
                  1);
    }
    // The draft shows the unusable case: its weights do not reach 100.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamModel where EM_Flag=0 and EM_NowTotal<>100")), 1);
}

TEST_F(DemoData, PayLevelsRulesAndAccountSet) {
    const db::Rows levels = db().select(QStringLiteral("select * from PayLevel order by PL_ID"));
    ASSERT_EQ(levels.size(), 2u);
    // Of the two levels, exactly one is an organization level (PL_IsOgn=-1) at level 1.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from PayLevel where PL_IsOgn=-1 and PL_OgnLevel=1")), 1);
    // A subquery for the grades of the active template, reused below.
    const QString activeGrades = QStringLiteral("select CMD_ID from CMDetail where CM_ID in (select CM_ID from CompanyModel where CM_Flag=1)");
    for (const db::Row& l : levels) {
        const qint64 pl = l.id(QStringLiteral("PL_ID"));
        for (const char* table : {"EmpPay", "OgnPay"}) {
            // Each level has one row per active grade in both EmpPay and OgnPay, five in each.
            EXPECT_EQ(count(db(), QStringLiteral("select count(*) from %1 where PL_ID=? and CMD_ID in (%2)")
                                      .arg(QLatin1String(table), activeGrades),
                            {pl}),
                      5)
                << table;
        }
        // The best grade pays something on the employee side.
        const auto best = db().selectOne(QStringLiteral("select EP_Mod,EP_Num from EmpPay where PL_ID=? and CMD_ID=(%1 order by CMD_ID limit 1)")
                                             .arg(activeGrades),
                                         {pl});
        // The best grade is the active template's lowest CMD_ID, first in the order the grade test
        // names 优秀. Its factor must exceed 1.0 and its amount must be positive.
        ASSERT_TRUE(best);
        EXPECT_GT(best->number(QStringLiteral("EP_Mod")), 1.0);
        EXPECT_GT(best->money(QStringLiteral("EP_Num")).cents(), 0);
    }

    const db::Rows sets = db().select(QStringLiteral("select EAT_ID from ExamAccTem order by EAT_ID"));
    ASSERT_EQ(sets.size(), 1u);
    const db::Rows items = db().select(QStringLiteral("select * from ExamAccItems where EAT_ID=? order by EAI_ID"),
                                       {sets[0].id(QStringLiteral("EAT_ID"))});
    ASSERT_GE(items.size(), 8u);
    // The first four items by EAI_ID are fixed: the three totals with negative types, then the
    // performance pay item of type 4.
    const int types[] = {-1, -2, -3, 4};
    const QStringList names = {QStringLiteral("应发合计"), QStringLiteral("应扣合计"), QStringLiteral("实发合计"),
                               QStringLiteral("绩效工资")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].integer(QStringLiteral("EAI_Type")), types[i]);
        EXPECT_EQ(items[i].text(QStringLiteral("EAI_Name")), names[i]);
    }
    const auto base = db().selectOne(QStringLiteral("select * from ExamAccItems where EAI_Name='基本工资'"));
    ASSERT_TRUE(base);
    EXPECT_EQ(base->integer(QStringLiteral("EAI_Type")), 1);
    // The base pay item starts at 500000 cents, that is 5000.00.
    EXPECT_EQ(base->money(QStringLiteral("EAI_Initialize")), db::Money::fromCents(500000));
    // This count covers all account items, not only this set's items.
    EXPECT_EQ(count(db(), QStringLiteral("select count(*) from ExamAccItems where EAI_Type=2")), 2);

    // Most active staff are members, each at one of the two levels.
    const int active = count(db(), QStringLiteral("select count(*) from Employee where E_State=0"));
    const int members = count(db(), QStringLiteral("select count(*) from ExamEmpAccTem m inner join Employee e on e.E_ID=m.E_ID "
                                                   "where e.E_State=0 and m.PL_ID in (select PL_ID from PayLevel)"));
    // More than three quarters of active staff must be members. With 60 active, 45 members fail
    // (180 is not above 180) and 46 pass.
    EXPECT_GT(members * 4, active * 3);
    // The filtered count equals the whole table, so every membership row belongs to an active
    // employee at an existing level.
    EXPECT_EQ(members, count(db(), QStringLiteral("select count(*) from ExamEmpAccTem")));
}
