/*
 * Checks that setup::invariants reports nothing for a database the project operations have worked
 * on, and reports each broken project rule it is shown. The first test runs start, end, copy,
 * restart and delete on the shipped contents and checks the whole database between steps. The
 * second writes broken rows directly through ProjectsDb and expects exactly four faults, in a
 * fixed order.
 */
#include <gtest/gtest.h>

#include "ProjectsFixture.h"
#include "appraisal/Projects.h"
#include "setup/Invariants.h"
#include "setup/ProjectInvariants.h"

namespace zelta::test {
namespace {

using namespace appraisal;

// Start, end, copy, restart and delete keep the whole database sound.
TEST(ProjectInvariants, TheOperationsKeepTheRules) {
    // Shipped contents must already pass every invariant, so any later fault can only come from
    // the operations.
    ProjectsDb o(TestDatabase::Shipped);
    ASSERT_EQ(setup::invariants::check(o.db), QStringList());
    const qint64 a = o.project(QStringLiteral("甲"));
    ASSERT_TRUE(StartProject(o.db, a));
    EXPECT_EQ(setup::invariants::check(o.db), QStringList());
    ASSERT_TRUE(EndProject(o.db, a));
    const ProjectOutcome copy =
        CopyProject(o.db, a, QStringLiteral("乙"), QDate(2027, 1, 1), QDate(2027, 2, 1));
    ASSERT_TRUE(copy);
    // The copy is old, so only a restart can make it current.
    ASSERT_TRUE(RestartProject(o.db, copy.id));
    ASSERT_TRUE(DeleteProject(o.db, a));
    EXPECT_EQ(setup::invariants::check(o.db), QStringList());
}

TEST(ProjectInvariants, EachBrokenRuleIsReported) {
    ProjectsDb o;
    const qint64 u = o.unit(QStringLiteral("总部"));
    const qint64 e = o.employee(QStringLiteral("张三"));
    const qint64 a = o.project(QStringLiteral("甲"));
    const qint64 b = o.project(QStringLiteral("乙"));
    const qint64 ended = o.project(QStringLiteral("丙"), true);
    // Two projects made current by hand, without StartProject, to break the single-current-project
    // rule.
    o.db.exec(QStringLiteral("update ExamItemFlow set EIF_NowFlag=1 where EIF_ID in (?,?)"),
              {a, b});
    o.object(a, 0, u);
    o.object(a, 1, e);
    // The same employee appears twice in project a; this gives the "有 2 个考核对象" fault.
    o.object(a, 1, e);         // twice the same appraisee
    o.object(a, 0, e + 5000);  // no such unit
    // The unit's id (101 or above in ProjectsDb) is used as an employee id, and no employee has
    // that id here.
    o.object(a, 1, u);         // a unit id is no employee
    o.object(ended, 1, 777);   // history of a finished project: not a fault
    QStringList out;
    setup::invariants::checkProjects(o.db, out);
    // The four faults are: two current projects, a missing unit, a missing employee, and a
    // duplicate appraisee. The object of the ended project 丙 adds none.
    ASSERT_EQ(out.size(), 4) << out.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(out[0].contains(QStringLiteral("同时处于进行中")));
    EXPECT_TRUE(out[1].contains(QStringLiteral("被考核机构（EO_Accept=%1）不存在").arg(e + 5000)));
    EXPECT_TRUE(out[2].contains(QStringLiteral("被考核员工（EO_Accept=%1）不存在").arg(u)));
    EXPECT_TRUE(out[3].contains(QStringLiteral("有 2 个考核对象")));
}

}  // namespace
}  // namespace zelta::test
