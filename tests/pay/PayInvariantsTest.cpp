// The checker names each way the pay setup can be broken behind the operations' back.
#include <gtest/gtest.h>

#include "PayFixture.h"
#include "pay/AccountMembers.h"
#include "pay/AccountSets.h"
#include "pay/PayLevels.h"
#include "setup/DemoData.h"
#include "setup/Invariants.h"

using namespace zelta;
using namespace zelta::test;

TEST(PayInvariants, EachCorruptionIsNamed) {
    struct Corruption {
        const char* what;
        const char* sql;
        const char* expected;  // a piece of the line that reports it
    };
    // Each SQL statement breaks the setup directly, without going through the pay operations. The
    // expected text is only a fragment of the reported line and is matched with contains.
    const Corruption corruptions[] = {
        {"two levels of one name", "insert into PayLevel(PL_Name) values ('普通员工')",
         "工资级别「普通员工」重名 2 个"},
        {"two sets of one name", "insert into ExamAccTem(EAT_Name) values ('月度帐套')",
         "帐套「月度帐套」重名 2 个"},
        {"two visible items of one name",
         "insert into ExamAccItems(EAT_ID,EAI_Name) select EAT_ID,'绩效工资' from ExamAccTem",
         "的工资项目「绩效工资」重名 2 个"},
        {"a later grade without its rule",
         "delete from EmpPay where CMD_ID=(select max(CMD_ID) from CMDetail)", "缺少分档"},
        {"a unit rule without its employee twin",
         "delete from EmpPay where CMD_ID=(select min(CMD_ID) from CMDetail)",
         "却没有员工绩效工资规则"},
        {"a rule twice", "insert into OgnPay(PL_ID,CMD_ID) select PL_ID,CMD_ID from OgnPay",
         "有 2 行机构绩效工资规则"},
        {"a rule of a deleted level", "delete from PayLevel", "但没有该工资级别"},
        {"a member of a deleted set", "delete from ExamAccTem", "指向不存在的帐套"},
        {"a unit level out of range", "update PayLevel set PL_OgnLevel=11", "不在 0 到 10 之间"},
    };
    // Each corruption gets a fresh database built the same way, so one case's damage never reaches
    // another.
    for (const Corruption& c : corruptions) {
        SCOPED_TRACE(c.what);
        TestDatabase t;
        auto& db = t.db();
        const qint64 cm = addGradeTemplate(db, QStringLiteral("百分制"), true);
        addGrade(db, cm, QStringLiteral("优秀"), 100, 90);
        // Two grades give each level two rule rows, so the max and min CMD_ID deletes hit the
        // latest and the earliest grade separately.
        addGrade(db, cm, QStringLiteral("合格"), 90, 60);
        const qint64 level = pay::CreatePayLevel(db, QStringLiteral("普通员工")).id;
        const qint64 set = pay::CreateAccountSet(db, QStringLiteral("月度帐套")).id;
        ASSERT_TRUE(pay::AddMembers(db, set, level, {addStaff(db, QStringLiteral("张三"))}));
        // The setup must pass the check before any damage, so whatever is found afterwards comes
        // from the SQL alone.
        ASSERT_TRUE(setup::invariants::check(db).isEmpty())
            << setup::invariants::check(db).join('\n').toStdString();

        db.exec(QString::fromUtf8(c.sql));
        const QStringList faults = setup::invariants::check(db);
        // Passes when any reported line contains the fragment, and all faults are printed on
        // failure.
        EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [&](const QString& f) {
            return f.contains(QString::fromUtf8(c.expected));
        })) << faults.join('\n').toStdString();
    }
}

TEST(PayInvariants, TheDemoPayrollReadsBackWhole) {
    // Starts from the schema-only database and fills it with demo data before checking it.
    TestDatabase t(TestDatabase::Schema);
    auto& db = t.db();
    setup::demo::fill(db);
    expectSound(db);

    const auto levels = pay::ListPayLevels(db);
    ASSERT_EQ(levels.size(), 2u);
    // The second listed level is the unit one, and its employee and unit rule lists must be the
    // same length.
    EXPECT_TRUE(levels[1].isOgn);
    const auto rules = pay::LoadPayRules(db, levels[1].id);
    ASSERT_TRUE(rules);
    EXPECT_FALSE(rules->employee.empty());
    EXPECT_EQ(rules->employee.size(), rules->unit.size());
    EXPECT_EQ(rules->employee.front().base.toString(), QStringLiteral("4000.00"));

    const auto sets = pay::ListAccountSets(db);
    ASSERT_EQ(sets.size(), 1u);
    const auto items = pay::ListPayItems(db, sets[0].id);
    ASSERT_FALSE(items.empty());
    // The demo set's first listed item is performance pay.
    EXPECT_EQ(items.front().type, int(pay::PerformancePay));
    const auto members = pay::ListAccountSetMembers(db, sets[0].id);
    EXPECT_FALSE(members.empty());
    // No employee listed as unassigned may also be a member of the demo set.
    for (const auto& candidate : pay::ListUnassignedEmployees(db))
        EXPECT_TRUE(std::none_of(members.begin(), members.end(),
                                 [&](const pay::PayStaff& m) { return m.id == candidate.id; }));
}
