// Pay levels and their per-grade rules, against a real database.
#include <gtest/gtest.h>

#include "PayFixture.h"
#include "pay/AccountMembers.h"
#include "pay/AccountSets.h"
#include "pay/PayLevels.h"
#include "resources/GradeTemplates.h"

using namespace zelta;
using namespace zelta::test;

namespace {

// Gives the grade names of the rules in their given order, so whole lists can be compared.
QStringList gradeNames(const std::vector<pay::PayRule>& rules) {
    QStringList out;
    for (const auto& r : rules) out << r.gradeName;
    return out;
}

// Gives the level names in listing order.
QStringList levelNames(db::Database& db) {
    QStringList out;
    for (const auto& l : pay::ListPayLevels(db)) out << l.name;
    return out;
}

}  // namespace

TEST(PayLevels, NewLevelHasZeroRulesForTheActiveTemplatesGradesOnly) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 active = addGradeTemplate(db, QStringLiteral("百分制"), true);
    addGrade(db, active, QStringLiteral("优秀"), 100, 90);
    addGrade(db, active, QStringLiteral("合格"), 90, 60);
    // An inactive template with its own grade, which must get no rule rows.
    const qint64 other = addGradeTemplate(db, QStringLiteral("五级制"), false);
    addGrade(db, other, QStringLiteral("A"), 100, 80);

    const auto made = pay::CreatePayLevel(db, QStringLiteral("普通员工"));
    ASSERT_TRUE(made) << made.message.toStdString();
    const auto rules = pay::LoadPayRules(db, made.id);
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->level.name, QStringLiteral("普通员工"));
    EXPECT_FALSE(rules->level.isOgn);
    EXPECT_EQ(rules->level.ognLevel, 0);
    // There is one employee rule and one unit rule for each active grade, in grade order, and each
    // starts with coefficient 0 and a zero base.
    EXPECT_EQ(gradeNames(rules->employee),
              (QStringList{QStringLiteral("优秀"), QStringLiteral("合格")}));
    EXPECT_EQ(gradeNames(rules->unit), gradeNames(rules->employee));
    for (const auto* list : {&rules->employee, &rules->unit})
        for (const pay::PayRule& r : *list) {
            EXPECT_EQ(r.coefficient, 0.0);
            EXPECT_EQ(r.base, db::Money());
        }
    // Nothing for the inactive template's grade.
    EXPECT_EQ(rowCount(db, QStringLiteral("select count(*) from EmpPay where PL_ID=?"), {made.id}),
              2);
    EXPECT_EQ(rowCount(db, QStringLiteral("select count(*) from OgnPay where PL_ID=?"), {made.id}),
              2);
    expectSound(db);
}

TEST(PayLevels, AfterTheActiveTemplateIsSwitchedALevelShowsOnlyTheRowsItHas) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 first = addGradeTemplate(db, QStringLiteral("百分制"), true);
    addGrade(db, first, QStringLiteral("优秀"), 100, 90);
    const qint64 second = addGradeTemplate(db, QStringLiteral("五级制"), false);
    addGrade(db, second, QStringLiteral("A"), 100, 80);
    const qint64 early = pay::CreatePayLevel(db, QStringLiteral("早级别")).id;

    // Switching makes the second template active. The level created before the switch has no rows
    // for grade A, so its rules come back empty.
    ASSERT_TRUE(resources::SetActiveGradeTemplate(db, second));
    // "A" existed before the level but in an inactive template: no row. A grade added now to
    // the active template gets a row for every level.
    EXPECT_TRUE(pay::LoadPayRules(db, early)->employee.empty());
    // A grade added to the active template now gives every existing level a row for it, in both
    // the employee and unit lists.
    ASSERT_TRUE(resources::AddGrade(db, second, QStringLiteral("B"), QStringLiteral("60"),
                                    QStringLiteral("完成")));
    EXPECT_EQ(gradeNames(pay::LoadPayRules(db, early)->employee), QStringList{QStringLiteral("B")});
    EXPECT_EQ(gradeNames(pay::LoadPayRules(db, early)->unit), QStringList{QStringLiteral("B")});

    // A level created after the switch gets rows for every grade of the active template, A and B.
    const qint64 late = pay::CreatePayLevel(db, QStringLiteral("晚级别")).id;
    EXPECT_EQ(gradeNames(pay::LoadPayRules(db, late)->employee),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    expectSound(db);
}

TEST(PayLevels, TwoActiveTemplatesDoNotStopANewLevel) {
    // A database left with two active templates (an interrupted switch of an older version)
    // still takes new levels: the active grades are matched as a set, not as one value.
    TestDatabase t;
    auto& db = t.db();
    // Both templates are active here, so the new level takes one employee rule per grade across
    // both.
    addGrade(db, addGradeTemplate(db, QStringLiteral("甲"), true), QStringLiteral("优"), 100, 80);
    addGrade(db, addGradeTemplate(db, QStringLiteral("乙"), true), QStringLiteral("良"), 100, 80);
    const auto made = pay::CreatePayLevel(db, QStringLiteral("普通员工"));
    ASSERT_TRUE(made) << made.message.toStdString();
    EXPECT_EQ(pay::LoadPayRules(db, made.id)->employee.size(), 2u);
}

TEST(PayLevels, NamesStayUniqueOnAddAndRename) {
    TestDatabase t;
    auto& db = t.db();
    addGrade(db, addGradeTemplate(db, QStringLiteral("百分制"), true), QStringLiteral("优秀"), 100,
             90);
    const qint64 staff = pay::CreatePayLevel(db, QStringLiteral("普通员工")).id;
    const qint64 heads = pay::CreatePayLevel(db, QStringLiteral("管理人员")).id;

    struct Case {
        const char* what;
        bool rename;
        qint64 id;
        const char* name;
        const char* refusal;  // nullptr: accepted
    };
    // The cases run in order on one database, so the second Staff add clashes with the first.
    // Names are compared with letter case, renaming a level to its own name is accepted, and id
    // 9999 names no level.
    const Case cases[] = {
        {"add a name in use", false, 0, "普通员工", "新建失败：级别有重复！"},
        {"add differing only in letter case is a new name", false, 0, "Staff", nullptr},
        {"add the same again", false, 0, "Staff", "新建失败：级别有重复！"},
        {"add an empty name", false, 0, "", "级别名称不能为空！"},
        {"rename to another level's name", true, heads, "普通员工", "修改失败：级别有重复！"},
        {"rename to its own name", true, staff, "普通员工", nullptr},
        {"rename to a free name", true, heads, "经理", nullptr},
        {"rename a deleted level", true, 9999, "无此级别", "该级别已不存在！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromUtf8(c.name);
        bool ok = false;
        QString message;
        // Rename and create return different outcome types, so ok and message are copied out of
        // each.
        if (c.rename) {
            const db::Outcome o = pay::RenamePayLevel(db, c.id, name);
            ok = o.ok;
            message = o.message;
        } else {
            const pay::PayOutcome o = pay::CreatePayLevel(db, name);
            ok = o.ok;
            message = o.message;
        }
        if (c.refusal) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(message, QString::fromUtf8(c.refusal));
        } else {
            EXPECT_TRUE(ok) << message.toStdString();
        }
    }
    // The listing follows creation order: the first level, then heads under its new free name,
    // then the accepted Staff.
    EXPECT_EQ(levelNames(db), (QStringList{QStringLiteral("普通员工"), QStringLiteral("经理"),
                                           QStringLiteral("Staff")}));
}

TEST(PayLevels, DeletingALevelTakesItsRulesAndMembershipsOnly) {
    TestDatabase t;
    auto& db = t.db();
    addGrade(db, addGradeTemplate(db, QStringLiteral("百分制"), true), QStringLiteral("优秀"), 100,
             90);
    // Two levels in one set with one member each, so the effects of deleting one level can be told
    // apart from the other.
    const qint64 gone = pay::CreatePayLevel(db, QStringLiteral("临时级别")).id;
    const qint64 kept = pay::CreatePayLevel(db, QStringLiteral("普通员工")).id;
    const qint64 set = pay::CreateAccountSet(db, QStringLiteral("月度帐套")).id;
    const qint64 a = addStaff(db, QStringLiteral("张三"));
    const qint64 b = addStaff(db, QStringLiteral("李四"));
    ASSERT_TRUE(pay::AddMembers(db, set, gone, {a}));
    ASSERT_TRUE(pay::AddMembers(db, set, kept, {b}));

    ASSERT_TRUE(pay::DeletePayLevel(db, gone));
    EXPECT_EQ(levelNames(db), QStringList{QStringLiteral("普通员工")});
    // For each table, the deleted level has no rows left and the kept level has exactly one. That
    // one row is the rule for its single grade in EmpPay and OgnPay, and its one membership in
    // ExamEmpAccTem.
    for (const char* table : {"EmpPay", "OgnPay", "ExamEmpAccTem"}) {
        SCOPED_TRACE(table);
        // table is one of the literals above
        EXPECT_EQ(
            rowCount(
                db,
                QStringLiteral("select count(*) from %1 where PL_ID=?").arg(QLatin1String(table)),
                {gone}),
            0);
        EXPECT_EQ(
            rowCount(
                db,
                QStringLiteral("select count(*) from %1 where PL_ID=?").arg(QLatin1String(table)),
                {kept}),
            1);
    }
    // Its member is a candidate again.
    const auto free = pay::ListUnassignedEmployees(db);
    // The employee whose membership went with the deleted level is listed as unassigned again.
    EXPECT_TRUE(
        std::any_of(free.begin(), free.end(), [&](const pay::PayStaff& s) { return s.id == a; }));
    expectSound(db);
}

TEST(PayLevels, RulesAndUnitSettingsAreSavedExactly) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 cm = addGradeTemplate(db, QStringLiteral("百分制"), true);
    addGrade(db, cm, QStringLiteral("优秀"), 100, 90);
    addGrade(db, cm, QStringLiteral("合格"), 90, 60);
    const qint64 id = pay::CreatePayLevel(db, QStringLiteral("管理人员")).id;

    // Loads the zero rules, changes the level settings and a few rule values, saves them, then
    // reads everything back.
    auto rules = *pay::LoadPayRules(db, id);
    rules.level.isOgn = true;
    rules.level.ognLevel = 2;
    rules.employee[0].coefficient = 1.25;
    rules.employee[0].base = db::Money::fromCents(123456);  // 1234.56
    rules.employee[1].base = db::Money::fromCents(10);      // 0.10
    rules.unit[1].coefficient = 0.8;
    rules.unit[1].base = db::Money::fromCents(99999999);  // 999999.99
    ASSERT_TRUE(pay::SavePayRules(db, rules));

    const auto again = *pay::LoadPayRules(db, id);
    EXPECT_TRUE(again.level.isOgn);
    EXPECT_EQ(again.level.ognLevel, 2);
    EXPECT_EQ(again.employee[0].coefficient, 1.25);
    EXPECT_EQ(again.employee[0].base.cents(), 123456);
    EXPECT_EQ(again.employee[1].base.cents(), 10);
    EXPECT_EQ(again.unit[1].coefficient, 0.8);
    EXPECT_EQ(again.unit[1].base.cents(), 99999999);
    // A true isOgn is stored as -1 in PL_IsOgn.
    EXPECT_EQ(
        db.scalar(QStringLiteral("select PL_IsOgn from PayLevel where PL_ID=?"), {id}).toInt(), -1);
    // The bases add up to the cent, as pay sums will.
    db::Money sum;
    for (const auto& r : again.employee) sum += r.base;
    // 1234.56 plus 0.10 must give 1234.66 with no drift.
    EXPECT_EQ(sum.toString(), QStringLiteral("1234.66"));

    // A unit level outside 0 to 10 is refused. The bad copy also changes a base to 1 cent, yet the
    // stored base stays 123456, so a refused save writes nothing.
    for (const int level : {-1, 11}) {
        SCOPED_TRACE(level);
        auto bad = again;
        bad.level.ognLevel = level;
        bad.employee[0].base = db::Money::fromCents(1);
        EXPECT_EQ(pay::SavePayRules(db, bad).message,
                  QStringLiteral("机构层次必须在 0 到 10 之间！"));
        EXPECT_EQ(pay::LoadPayRules(db, id)->employee[0].base.cents(), 123456);
    }
}

TEST(PayLevels, TwoUsersAddingOneNameAtOnceLeaveOneLevel) {
    TestDatabase t;
    pay::PayOutcome second;
    // The first connection takes the name-check lock on PayLevel and inserts the name without
    // committing. The second connection's CreatePayLevel must then report the duplicate, leaving
    // exactly one row with that name.
    raceAgainstOpenTransaction(
        t,
        [](db::Database& db) {
            // The first user's creation, not yet committed.
            pay::lockForNameCheck(db, "PayLevel");
            db.exec(QStringLiteral("insert into PayLevel(PL_Name) values ('主管级')"));
        },
        [&](db::Database& db) { second = pay::CreatePayLevel(db, QStringLiteral("主管级")); });
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.message, QStringLiteral("新建失败：级别有重复！"));
    EXPECT_EQ(
        rowCount(t.db(), QStringLiteral("select count(*) from PayLevel where PL_Name='主管级'")),
        1);
}
