/*
 * Checks that the invariant checker reports specific corruptions of the demo database. Each
 * Corruption entry becomes one parameterized case: a fresh schema database is filled with demo
 * data and must first pass check cleanly. The entry's SQL statements are then applied, and at
 * least one reported line must contain the entry's expected fragment. A separate test applies one
 * corruption and demands exactly one reported line, naming the staff number and column.
 * withOrdinary expands the {E0002} token in statements into a subquery for that employee's id.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <vector>

#include "TestDatabase.h"
#include "setup/DemoData.h"
#include "setup/Invariants.h"

// Each corruption is applied to a fresh demo database; the checker must name it.

using namespace zelta;
using zelta::test::TestDatabase;

namespace {

// The name becomes the gtest case name, so it must be a valid identifier and unique among the
// entries; the statements run in order against the same database.
struct Corruption {
    const char* name;
    std::vector<const char*> statements;
    const char* expected;  // a piece of the line that reports it
};

// Scalar subquery that resolves staff number E0002 to its E_ID, so statements need not know the id
// the demo fill assigned.
const char* const kOrdinary = "(select E_ID from Employee where E_Num='E0002')";

// Replaces every {E0002} token; for example, "where E_ID={E0002}" becomes "where E_ID=(select E_ID
// from Employee where E_Num='E0002')". SQL without the token passes through unchanged.
QString withOrdinary(const char* sql) { return QString::fromUtf8(sql).replace(QStringLiteral("{E0002}"), QString::fromLatin1(kOrdinary)); }

// Some entries need several statements; the E0003 case suspends the employee and also deletes its
// placement, rights and login rows before the account-set fragment is expected. Two entries run
// the same rename but expect different fragments, one for each column it leaves stale.
const Corruption kCorruptions[] = {
    {"PlacementDisagreesWithTree",
     {"update EmpSys set ES_1=(select min(ST_ID) from SysTree where ST_IDClass=1 and ST_NowLevel=1) where E_ID={E0002}"},
     "安置与岗位"},
    {"PlacementOnAUnitInsteadOfAPost", {"update EmpSys set ES_Post=ES_1 where E_ID={E0002}"}, "不是岗位节点"},
    {"SuspendedEmployeeWithLogin",
     {"insert into UserTable(E_ID,U_Name) select E_ID,E_Num from Employee where E_State=1"},
     "待岗员工仍有登录"},
    {"SuspendedEmployeeStillPlaced", {"update Employee set E_State=1 where E_Num='E0002'"}, "待岗员工仍有岗位安置"},
    {"SuspendedEmployeeStillInAccountSet",
     {"update Employee set E_State=1, E_Dpt=' ', E_Post=' ' where E_Num='E0003'",
      "delete from EmpSys where E_ID=(select E_ID from Employee where E_Num='E0003')",
      "delete from UserRight where E_ID=(select E_ID from Employee where E_Num='E0003')",
      "delete from UserTable where E_ID=(select E_ID from Employee where E_Num='E0003')"},
     "待岗员工仍在帐套中"},
    {"UnitWithChildrenFlaggedAsLeaf", {"update SysTree set ST_UseFlag=0 where ST_Info='市场营销部'"}, "ST_UseFlag 为 0"},
    {"KpiClassWithoutChildrenFlaggedAsParent", {"update ContentClass set ST_UseFlag=1 where ST_Info='财务类'"},
     "ST_UseFlag 为 1"},
    {"PathIsNotParentPlusId", {"update ExamModelGroup set ST_Path=ST_Path || '7_' where ST_Info='销售类'"}, "ST_Path"},
    {"LevelDisagreesWithPath", {"update SysTree set ST_NowLevel=5 where ST_Info='测试组'"}, "ST_NowLevel"},
    {"SecondRoot",
     {"insert into ContentClass2(ST_Parent,ST_Info,ST_IDClass,ST_Path,ST_Order,ST_UseFlag) "
      "values ('','另一个根',0,'X_999_',999,0)"},
     "只有一个根节点"},
    {"MissingPostRow", {"delete from Post where P_Name='测试组长'"}, "缺少 Post 行"},
    {"OrphanOrganizeRow", {"insert into Organize(ST_ID,O_Name) values (99999,'撤销的部门')"}, "没有对应的机构节点"},
    {"UnitRenamedWithoutItsStaff", {"update SysTree set ST_Info='研发中心' where ST_Info='技术研发部'"}, "E_Dpt"},
    {"UnitRenamedWithoutItsSideRow", {"update SysTree set ST_Info='研发中心' where ST_Info='技术研发部'"}, "O_Name"},
    {"StalePostNameOfEmployee", {"update Employee set E_Post='架构师' where E_Num='E0002'"}, "E_Post"},
    {"ActiveEmployeeMissingARightsRow", {"delete from UserRight where F_Actions=12 and E_ID={E0002}"}, "权限行应为"},
    {"ActiveEmployeeMissingAllRights", {"delete from UserRight where E_ID={E0002}"}, "缺少权限行"},
    {"ActiveEmployeeMissingLogin", {"delete from UserTable where E_ID={E0002}"}, "缺少登录"},
    {"LoginNameDiffersFromStaffNumber", {"update UserTable set U_Name='wangfang' where E_ID={E0002}"}, "U_Name"},
    {"AccountSetWithoutNetPay", {"delete from ExamAccItems where EAI_Type=-3"}, "实发合计"},
    {"AccountSetWithTwoPerformancePayItems",
     {"insert into ExamAccItems(EAT_ID,EAI_Type,EAI_Name) select EAT_ID,4,'绩效工资' from ExamAccTem"},
     "「绩效工资」项（类型 4）应有一个，实有 2 个"},
};

class CheckFinds : public ::testing::TestWithParam<Corruption> {};

}  // namespace

TEST_P(CheckFinds, Corruption) {
    const Corruption& c = GetParam();
    TestDatabase t(TestDatabase::Schema);
    setup::demo::fill(t.db());
    // Without this baseline, a match below could come from a fault already present in the demo
    // fill rather than from the applied statements.
    ASSERT_TRUE(setup::invariants::check(t.db()).isEmpty());
    // Each statement has its placeholder expanded just before it runs.
    for (const char* sql : c.statements) t.db().exec(withOrdinary(sql));

    const QStringList problems = setup::invariants::check(t.db());
    const QString expected = QString::fromUtf8(c.expected);
    // Only one matching line is required, and any other lines the corruption triggers are
    // tolerated; on failure the message lists everything check returned.
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const QString& l) { return l.contains(expected); }))
        << "expected a line with 「" << expected.toStdString() << "」, got:\n"
        << problems.join(QLatin1Char('\n')).toStdString();
}

// The name generator gives each instance its entry's name, for example
// Demo/CheckFinds.Corruption/SecondRoot.
INSTANTIATE_TEST_SUITE_P(Demo, CheckFinds, ::testing::ValuesIn(kCorruptions),
                         [](const ::testing::TestParamInfo<Corruption>& info) { return std::string(info.param.name); });

// Uses the same statement as PlacementDisagreesWithTree but demands exactly one reported line.
// This proves the problem is not spread onto unrelated employees, and that the line carries both
// the staff number and the ES_1= value.
TEST(Check, NamesTheEmployeeAndStaysQuietAboutOthers) {
    TestDatabase t(TestDatabase::Schema);
    setup::demo::fill(t.db());
    t.db().exec(withOrdinary("update EmpSys set ES_1=(select min(ST_ID) from SysTree where ST_IDClass=1 and ST_NowLevel=1) "
                             "where E_ID={E0002}"));
    const QStringList problems = setup::invariants::check(t.db());
    ASSERT_EQ(problems.size(), 1) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("E0002"))) << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("ES_1="))) << problems[0].toStdString();
}
