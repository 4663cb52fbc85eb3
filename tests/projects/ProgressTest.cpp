#include <gtest/gtest.h>

#include "ProjectsFixture.h"
#include "appraisal/ProjectProgress.h"

namespace zelta::test {
namespace {

using namespace appraisal;

// A current project with two unit objects and three employee objects in several states of
// design, self and main evaluation; another project's rows must never be counted.
struct Monitored : ProjectsDb {
    qint64 p = 0;
    // StartProject runs before any flag is set, so it has already made the five blank objects: two
    // units and three employees. The updates below then look those objects up again by class and
    // appraisee.
    Monitored() {
        const qint64 u1 = unit(QStringLiteral("总部")), u2 = unit(QStringLiteral("销售部"));
        const qint64 e1 = employee(QStringLiteral("张三")), e2 = employee(QStringLiteral("李四")),
                     e3 = employee(QStringLiteral("王五"));
        p = project(QStringLiteral("当前"));
        EXPECT_TRUE(appraisal::StartProject(db, p));
        // Finds the object that StartProject made for one appraisee: class 0 for a unit, class 1
        // for an employee.
        auto objectOf = [&](int cls, qint64 accept) {
            return db
                .scalar(QStringLiteral("select EO_ID from ExamObject where EIF_ID=? and EO_Class=? "
                                       "and EO_Accept=?"),
                        {p, cls, accept})
                .toLongLong();
        };
        // Unit 1 designed and finished; employee 1 designed, self-evaluated, not audited.
        db.exec(QStringLiteral("update ExamObject set "
                               "EO_BeginFlag=-1,EO_NowPower=100,EO_EndFlag=-1 where EO_ID=?"),
                {objectOf(0, u1)});
        // Designed (EO_BeginFlag -1, EO_NowPower 100) but EO_EndFlag is left unset, so employee 1
        // still counts as unfinished work.
        db.exec(
            QStringLiteral("update ExamObject set EO_BeginFlag=-1,EO_NowPower=100 where EO_ID=?"),
            {objectOf(1, e1)});
        const qint64 t1 = table(objectOf(0, u1), QStringLiteral("机构表"), 100);
        db.exec(QStringLiteral("update ExamTable set ET_SelfFlag=-1,ET_AdminFlag=-1 where ET_ID=?"),
                {t1});
        // Self-evaluated only: counts as done for kind 4 but still open for kind 5.
        const qint64 t2 = table(objectOf(1, e1), QStringLiteral("业绩表"), 60);
        db.exec(QStringLiteral("update ExamTable set ET_SelfFlag=-1 where ET_ID=?"), {t2});
        // No flags at all: open for both self and main evaluation.
        table(objectOf(1, e1), QStringLiteral("能力表"), 40);
        // Li Si's object stays undesigned, yet his table still counts as issued and as open for
        // both evaluations.
        table(objectOf(1, e2), QStringLiteral("半张表"), 50);
        (void)u2;
        (void)e3;
        // Noise in another project.
        const qint64 other = project(QStringLiteral("其他"));
        // The other project is never started, so its object and table must stay out of every
        // count.
        table(object(other, 1, e1), QStringLiteral("别的"), 100);
    }
};

TEST(Progress, SummariesCountTheCurrentProject) {
    Monitored m;
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    // Worked counts. Kind 2 counts objects not designed: 销售部, 李四 and 王五 make 3. Kind 3 counts
    // issued tables: t1, t2, 能力表 and 半张表 make 4. Kind 4 counts tables without self-evaluation: 能力表
    // and 半张表 make 2. Kind 5 counts tables without main evaluation: t2, 能力表 and 半张表 make 3. Kind 6
    // counts objects not finished: all but 总部 make 4.
    const struct {
        int kind;
        const char* total;
        const char* units;
        const char* employees;
    } cases[] = {
        {1, "本次考核共建立了5个考核对象.", "组织机构考核对象2个.", "员工考核对象3个."},
        {2, "共有3个考核对象未完成考核表的设计.", "组织机构考核对象有1个未完成考核表的设计.",
         "员工考核对象有2个未完成考核表的设计."},
        {3, "目前已下发了4张考核表.", "组织机构考核表已下发1张.", "员工考核表已下发3张."},
        {4, "目前共有2张考核表还未完成自评.", "组织机构考核表有0张未完成自评.",
         "员工考核表有2张未完成自评."},
        {5, "目前共有3张考核表还未完成主评.", "组织机构考核表有0张未完成主评.",
         "员工考核表有3张未完成主评."},
        {6, "共有4个考核对象未完成考核工作.", "组织机构考核对象有1个未完成考核工作.",
         "员工考核对象有3个未完成考核工作."},
    };
    for (const auto& c : cases) {
        const QStringList lines = ProgressSummary(m.db, c.kind, m.p, at);
        // Each report is a frame of 49 '=' characters, the total, "其中:", the unit line and the
        // employee line. It closes with a footer that embeds `at` as yyyy-MM-dd hh:mm:ss.
        ASSERT_EQ(lines.size(), 6) << c.kind;
        EXPECT_EQ(lines[0], QString(49, QLatin1Char('=')));
        EXPECT_EQ(lines[1], QString::fromUtf8(c.total)) << c.kind;
        EXPECT_EQ(lines[2], QStringLiteral("其中:"));
        EXPECT_EQ(lines[3], QString::fromUtf8(c.units)) << c.kind;
        EXPECT_EQ(lines[4], QString::fromUtf8(c.employees)) << c.kind;
        EXPECT_EQ(lines[5], QStringLiteral("=================2026-03-04 05:06:07==============="));
    }
    // Kinds outside 1 to 6 give an empty report instead of a frame with no counts.
    EXPECT_TRUE(ProgressSummary(m.db, 7, m.p, at).isEmpty());
    EXPECT_EQ(ProgressQuestions().size(), 6);
    EXPECT_EQ(ProgressQuestions().front(), QStringLiteral("(1)本次考核共建立了多少个考核对象?"));
}

TEST(Progress, ListsShowWhatIsUnfinished) {
    Monitored m;
    // Kinds 1 and 3 (totals and issued tables) offer no list to pick.
    EXPECT_TRUE(ProgressListChoices(1).isEmpty());
    EXPECT_TRUE(ProgressListChoices(3).isEmpty());
    EXPECT_EQ(ProgressListChoices(2), QStringList({QStringLiteral("未完成考核表设计的组织机构"),
                                                   QStringLiteral("未完成考核表设计的员工")}));
    EXPECT_EQ(ProgressListChoices(6), QStringList({QStringLiteral("未完成考核工作的组织机构"),
                                                   QStringLiteral("未完成考核工作的员工")}));

    // The third argument picks the list: 0 for units and 1 for employees. Undesigned units are 销售部
    // alone.
    const auto units = ProgressList(m.db, 2, 0, m.p);
    EXPECT_EQ(units.columns, QStringList({QStringLiteral("组织机构名称")}));
    ASSERT_EQ(units.rows.size(), 1u);
    EXPECT_EQ(units.rows[0], QStringList({QStringLiteral("销售部")}));

    const auto staff = ProgressList(m.db, 2, 1, m.p);
    EXPECT_EQ(staff.columns, QStringList({QStringLiteral("员工姓名"), QStringLiteral("员工编号"),
                                          QStringLiteral("所在部门"), QStringLiteral("所在岗位")}));
    ASSERT_EQ(staff.rows.size(), 2u);
    // The number, department and post come straight from the fixture's employee rows; P002 is the
    // second employee it created.
    EXPECT_EQ(staff.rows[0], QStringList({QStringLiteral("李四"), QStringLiteral("P002"),
                                          QStringLiteral("部门"), QStringLiteral("岗位")}));
    EXPECT_EQ(staff.rows[1][0], QStringLiteral("王五"));

    // Employee tables without self-evaluation. The assessor names come from the fixed values
    // ProjectsDb::table writes, and the weight is ET_Power shown as text.
    const auto self = ProgressList(m.db, 4, 1, m.p);
    EXPECT_EQ(self.columns, QStringList({QStringLiteral("考核表名称"), QStringLiteral("自评者"),
                                         QStringLiteral("主评者"), QStringLiteral("所占权重")}));
    ASSERT_EQ(self.rows.size(), 2u);
    EXPECT_EQ(self.rows[0], QStringList({QStringLiteral("能力表"), QStringLiteral("自评人"),
                                         QStringLiteral("主评人"), QStringLiteral("40")}));
    EXPECT_EQ(self.rows[1][0], QStringLiteral("半张表"));
    // The only unit table, 机构表, was self-evaluated, so the unit list is empty.
    EXPECT_TRUE(ProgressList(m.db, 4, 0, m.p).rows.empty());
    // Without main evaluation: 业绩表, 能力表 and 半张表.
    EXPECT_EQ(ProgressList(m.db, 5, 1, m.p).rows.size(), 3u);

    const auto open = ProgressList(m.db, 6, 0, m.p);
    ASSERT_EQ(open.rows.size(), 1u);
    EXPECT_EQ(open.rows[0][0], QStringLiteral("销售部"));
    EXPECT_EQ(ProgressList(m.db, 6, 1, m.p).rows.size(), 3u);
    // Kind 1 has no list, so it returns no columns as well as no rows.
    EXPECT_TRUE(ProgressList(m.db, 1, 0, m.p).columns.isEmpty());
}

}  // namespace
}  // namespace zelta::test
