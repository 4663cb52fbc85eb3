// Pay generation, the pay sheet and the pay card, against a real database.
#include <gtest/gtest.h>

#include <stdexcept>

#include "PayFixture.h"
#include "db/DbError.h"
#include "pay/AccountSets.h"
#include "pay/PayLevels.h"
#include "pay/PayRun.h"
#include "pay/PaySheet.h"
#include "setup/PayInvariants.h"

using namespace zelta;
using namespace zelta::test;

namespace {

// Grades: "甲" holds 90 to 100 (89 and below fall to "乙", a boundary belonging to the lower
// band), "乙" 0 to 89. Units: root 1, top unit 10 (score 95, 甲), its sub-unit 20 (85, 乙),
// post 30 under it. Rules: own 甲 1.5 × 1000, 乙 1 × 800; unit 甲 0.5 × 2000, 乙 0.2 × 1000.
struct PayRunWorld {
    explicit PayRunWorld(db::Database& db) : db(db) {
        const qint64 cm = addGradeTemplate(db, QStringLiteral("百分制"), true);
        gradeA = addGrade(db, cm, QStringLiteral("甲"), 100, 89);
        gradeB = addGrade(db, cm, QStringLiteral("乙"), 89, 0);
        project = addProject(QStringLiteral("2026年度考核"));
        addObject(project, 0, 10, 95);
        addObject(project, 0, 20, 85);
        eat = pay::CreateAccountSet(db, QStringLiteral("月度帐套")).id;
    }

    qint64 addProject(const QString& name) {
        return db.insertReturning(
            QStringLiteral("insert into ExamItemFlow(EIF_Name,EIF_NowFlag,EIF_IsDel) values (?,0,0)"),
            {name}, QStringLiteral("EIF_ID"));
    }
    void addObject(qint64 eif, int cls, qint64 accept, double sum) {
        db.exec(QStringLiteral("insert into ExamObject(EIF_ID,EO_Class,EO_Accept,EO_Sum,EO_EndFlag) "
                               "values (?,?,?,?,-1)"),
                {eif, cls, accept, sum});
    }
    qint64 addLevel(const QString& name, bool isOgn, int ognLevel) {
        const qint64 pl = pay::CreatePayLevel(db, name).id;
        db.exec(QStringLiteral("update PayLevel set PL_IsOgn=?,PL_OgnLevel=? where PL_ID=?"),
                {db::yesNo(isOgn), ognLevel, pl});
        const auto rule = [&](const char* table, const char* p, qint64 grade, double mod, int num) {
            db.exec(QStringLiteral("update %1 set %2_Mod=?,%2_Num=? where PL_ID=? and CMD_ID=?")
                        .arg(QLatin1String(table), QLatin1String(p)),
                    {mod, num, pl, grade});
        };
        rule("EmpPay", "EP", gradeA, 1.5, 1000);
        rule("EmpPay", "EP", gradeB, 1, 800);
        rule("OgnPay", "OP", gradeA, 0.5, 2000);
        rule("OgnPay", "OP", gradeB, 0.2, 1000);
        return pl;
    }
    // An employee placed root 1 > unit 10 > unit 20 > post 30, member of `set` at `level`.
    qint64 addMember(const QString& name, qint64 level, qint64 set) {
        const qint64 e = addStaff(db, name);
        db.exec(QStringLiteral("insert into EmpSys(E_ID,ES_0,ES_1,ES_2,ES_Post) values (?,1,10,20,30)"),
                {e});
        if (level > 0)
            db.exec(QStringLiteral("insert into ExamEmpAccTem(E_ID,EAT_ID,PL_ID) values (?,?,?)"),
                    {e, set, level});
        return e;
    }
    int rowsOf(qint64 e) {
        return rowCount(db, QStringLiteral("select count(*) from ExamEmpPayData where E_ID=?"), {e});
    }
    db::Money performancePay(qint64 e) {
        const auto r = db.selectOne(
            QStringLiteral("select EEPD_Pay from ExamEmpPayData where E_ID=? and EEPD_EAIType=4"), {e});
        return r ? r->money(QStringLiteral("EEPD_Pay")) : db::Money::fromCents(-1);
    }

    db::Database& db;
    qint64 gradeA = 0, gradeB = 0, project = 0, eat = 0;
};

db::Money yuan(qint64 y) { return db::Money::fromCents(y * 100); }

// The pay rules only: the employees here are placed by hand, without logins.
void expectPaySound(db::Database& db) {
    QStringList faults;
    setup::invariants::checkPaySetup(db, faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

TEST(PayRun, PerformancePayAmountFollowsGradesLevelsAndUnits) {
    TestDatabase t;
    auto& db = t.db();
    PayRunWorld w(db);
    struct Case {
        const char* what;
        bool member;
        bool isOgn;
        int ognLevel;
        double ownScore;  // < 0: no own object
        qint64 expected;
    };
    const Case cases[] = {
        {"own part only", true, false, 0, 95, 1500},
        {"89.5 rounds to 90", true, false, 0, 89.5, 1500},
        {"88.5 rounds to 88", true, false, 0, 88.5, 800},
        {"89.4 rounds to 89, the lower band", true, false, 0, 89.4, 800},
        {"unit at level 1", true, true, 1, 95, 2500},
        {"unit at level 2", true, true, 2, 88.5, 1000},
        {"level 0 names the root, which has no object", true, true, 0, 95, 1500},
        {"level deeper than the placement", true, true, 3, 95, 1500},
        {"no own object: unit part only", true, true, 1, -1, 1000},
        {"no own object, no unit part", true, false, 0, -1, 0},
        {"no pay level", false, false, 0, 95, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 level =
            c.member ? w.addLevel(QStringLiteral("级别%1").arg(++i), c.isOgn, c.ognLevel) : 0;
        const qint64 e = w.addMember(QStringLiteral("员工%1").arg(i), level, w.eat);
        if (c.ownScore >= 0) w.addObject(w.project, 1, e, c.ownScore);
        EXPECT_EQ(pay::PerformancePayAmount(db, e, w.project), yuan(c.expected));
    }
}

TEST(PayRun, NeverStartedProjectPaysNothingAndRunsAreFoundByProject) {
    TestDatabase t;
    auto& db = t.db();
    PayRunWorld w(db);
    const qint64 idle = w.addProject(QStringLiteral("2026年度考核"));  // same name, no objects
    const qint64 e = w.addMember(QStringLiteral("张三"), w.addLevel(QStringLiteral("L"), true, 1), w.eat);
    EXPECT_EQ(pay::PerformancePayAmount(db, e, idle), db::Money());

    const qint64 run1 = pay::GetOrCreatePayRun(db, w.project, QStringLiteral("2026年度考核"));
    const qint64 run2 = pay::GetOrCreatePayRun(db, idle, QStringLiteral("2026年度考核"));
    EXPECT_NE(run1, run2);  // two projects of one name keep two runs
    EXPECT_EQ(pay::GetOrCreatePayRun(db, w.project, QStringLiteral("改名")), run1);
    ASSERT_TRUE(pay::GeneratePay(db, idle, QStringLiteral("2026年度考核"), w.eat));
    EXPECT_EQ(w.performancePay(e), db::Money());
    EXPECT_EQ(rowCount(db, QStringLiteral("select count(*) from ExamEmpPayData where EPN_ID=?"), {run1}), 0);
}

TEST(PayRun, GeneratePayWritesEachMemberOnceWithHisItems) {
    TestDatabase t;
    auto& db = t.db();
    PayRunWorld w(db);
    const qint64 level = w.addLevel(QStringLiteral("普通"), true, 1);
    const qint64 bonus = pay::AddPayItem(db, w.eat, QStringLiteral("奖金")).id;
    ASSERT_TRUE(pay::SavePayItemProperties(db, bonus, yuan(300), pay::Payable));
    const qint64 a = w.addMember(QStringLiteral("张三"), level, w.eat);
    const qint64 b = w.addMember(QStringLiteral("李四"), level, w.eat);
    w.addObject(w.project, 1, a, 92);

    auto out = pay::GeneratePay(db, w.project, QStringLiteral("2026年度考核"), w.eat);
    ASSERT_TRUE(out) << out.message.toStdString();
    EXPECT_EQ(out.paid, 2);
    EXPECT_EQ(out.message, QStringLiteral("2个员工绩效工资下载成功！"));
    EXPECT_EQ(w.rowsOf(a), 5);  // four system items and 奖金
    EXPECT_EQ(w.performancePay(a), yuan(2500));
    EXPECT_EQ(w.performancePay(b), yuan(1000));
    EXPECT_EQ(db.scalar(QStringLiteral("select EEPD_Pay from ExamEmpPayData where E_ID=? and EAI_ID=?"),
                        {a, bonus}).toDouble(), 300.0);

    // Again: nothing to do. An item added since does not reach existing pay.
    pay::AddPayItem(db, w.eat, QStringLiteral("补贴"));
    out = pay::GeneratePay(db, w.project, QStringLiteral("2026年度考核"), w.eat);
    EXPECT_TRUE(out.nobody);
    EXPECT_EQ(out.message, QStringLiteral("该帐套下本次考核没有需要下载工资的员工！"));
    EXPECT_EQ(w.rowsOf(a), 5);

    // A member whose pay was deleted, and one added since, are generated with today's items.
    const qint64 run = pay::GetOrCreatePayRun(db, w.project, {});
    ASSERT_TRUE(pay::DeleteEmployeePay(db, run, w.eat, a));
    const qint64 c = w.addMember(QStringLiteral("王五"), level, w.eat);
    out = pay::GeneratePay(db, w.project, QStringLiteral("2026年度考核"), w.eat);
    EXPECT_EQ(out.paid, 2);
    EXPECT_EQ(w.rowsOf(a), 6);
    EXPECT_EQ(w.rowsOf(b), 5);
    EXPECT_EQ(w.rowsOf(c), 6);
    expectPaySound(db);
}

// Amounts whose binary products fall just below a half cent, and two parts that would each
// round up: stored exactly as the decimals give them.
TEST(PayRun, GeneratedPayIsTheExactDecimalRoundedOnce) {
    TestDatabase t;
    auto& db = t.db();
    PayRunWorld w(db);
    const auto setRules = [&](qint64 pl, double mod, const char* num) {
        db::Money base;
        ASSERT_TRUE(db::Money::parse(QString::fromLatin1(num), &base));
        for (const char* table : {"EmpPay", "OgnPay"}) {
            const QString p = QLatin1String(table) == QLatin1String("EmpPay") ? QStringLiteral("EP")
                                                                             : QStringLiteral("OP");
            db.exec(QStringLiteral("update %1 set %2_Mod=?,%2_Num=? where PL_ID=?")
                        .arg(QLatin1String(table), p),
                    {mod, QVariant::fromValue(base), pl});
        }
    };
    struct Case {
        double mod;
        const char* base;
        bool withUnit;
        const char* expected;
    };
    const Case cases[] = {
        {1.15, "3333.30", false, "3833.30"},
        {0.35, "3333.30", false, "1166.66"},
        {2.05, "3333.30", false, "6833.27"},
        {1.5, "333.33", true, "999.99"},
    };
    int i = 0;
    std::vector<std::pair<qint64, db::Money>> expected;
    for (const Case& c : cases) {
        const qint64 level = w.addLevel(QStringLiteral("级别%1").arg(++i), c.withUnit, 1);
        setRules(level, c.mod, c.base);
        const qint64 e = w.addMember(QStringLiteral("员工%1").arg(i), level, w.eat);
        w.addObject(w.project, 1, e, 95);
        db::Money m;
        ASSERT_TRUE(db::Money::parse(QString::fromLatin1(c.expected), &m));
        expected.emplace_back(e, m);
    }
    ASSERT_TRUE(pay::GeneratePay(db, w.project, QStringLiteral("2026年度考核"), w.eat));
    for (const auto& [e, m] : expected) {
        EXPECT_EQ(w.performancePay(e), m) << m.toString().toStdString();
        EXPECT_EQ(pay::PerformancePayAmount(db, e, w.project), m);
    }
}

TEST(PayRun, FailureOrStopMidRunLeavesWholeMembersAndASecondRunFinishes) {
    TestDatabase t;
    auto& db = t.db();
    PayRunWorld w(db);
    const qint64 level = w.addLevel(QStringLiteral("普通"), false, 0);
    std::vector<qint64> members;
    for (int i = 0; i < 4; ++i) {
        members.push_back(w.addMember(QStringLiteral("员工%1").arg(i), level, w.eat));
        w.addObject(w.project, 1, members.back(), 95);
    }
    pay::GenerateOptions failing;
    failing.memberWritten = [&](qint64 e) {
        if (e == members[1]) throw db::DbError(QStringLiteral("磁盘已满"));
    };
    auto out = pay::GeneratePay(db, w.project, QStringLiteral("考核"), w.eat, failing);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.contains(QStringLiteral("磁盘已满")));
    EXPECT_EQ(out.paid, 1);
    EXPECT_EQ(w.rowsOf(members[0]), 4);
    for (size_t i = 1; i < members.size(); ++i) EXPECT_EQ(w.rowsOf(members[i]), 0) << i;

    pay::GenerateOptions stopping;
    stopping.progress = [](int done, int) { return done < 2; };
    out = pay::GeneratePay(db, w.project, QStringLiteral("考核"), w.eat, stopping);
    EXPECT_TRUE(out.ok);
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.paid, 2);

    out = pay::GeneratePay(db, w.project, QStringLiteral("考核"), w.eat);
    ASSERT_TRUE(out);
    EXPECT_EQ(out.paid, 1);
    for (qint64 e : members) {
        EXPECT_EQ(w.rowsOf(e), 4);
        EXPECT_EQ(w.performancePay(e), yuan(1500));
    }
    expectPaySound(db);
}

TEST(PayRun, AnotherUsersGenerationIsNotDoubled) {
    TestDatabase t;
    auto& db = t.db();
    PayRunWorld w(db);
    const qint64 level = w.addLevel(QStringLiteral("普通"), false, 0);
    const qint64 a = w.addMember(QStringLiteral("张三"), level, w.eat);
    const qint64 b = w.addMember(QStringLiteral("李四"), level, w.eat);
    const qint64 run = pay::GetOrCreatePayRun(db, w.project, QStringLiteral("考核"));
    pay::GenerateOutcome other;
    // This user writes 张三 while the other user's run has already listed him as unpaid.
    raceAgainstOpenTransaction(
        t, [&](db::Database& d) { addPayData(d, run, w.eat, a); },
        [&](db::Database& second) {
            other = pay::GeneratePay(second, w.project, QStringLiteral("考核"), w.eat);
        });
    EXPECT_TRUE(other.ok) << other.message.toStdString();
    EXPECT_EQ(w.rowsOf(a), 4);
    EXPECT_EQ(w.rowsOf(b), 4);
}

TEST(PayRun, PaySheetRewritesTotalsAndPlacesValuesByItem) {
    TestDatabase t;
    auto& db = t.db();
    PayRunWorld w(db);
    const qint64 level = w.addLevel(QStringLiteral("普通"), false, 0);
    const qint64 bonus = pay::AddPayItem(db, w.eat, QStringLiteral("奖金")).id;
    ASSERT_TRUE(pay::SavePayItemProperties(db, bonus, db::Money::fromCents(10010), pay::Payable));
    const qint64 tax = pay::AddPayItem(db, w.eat, QStringLiteral("个税")).id;
    ASSERT_TRUE(pay::SavePayItemProperties(db, tax, db::Money::fromCents(3333), pay::Deductible));
    const qint64 note = pay::AddPayItem(db, w.eat, QStringLiteral("备注项")).id;
    ASSERT_TRUE(pay::SavePayItemProperties(db, note, yuan(7), pay::NotComputed));
    const qint64 a = w.addMember(QStringLiteral("张三"), level, w.eat);
    w.addObject(w.project, 1, a, 95);
    ASSERT_TRUE(pay::GeneratePay(db, w.project, QStringLiteral("考核"), w.eat));
    // A second item of the same name, then 李四 generated with it; 奖金 renamed afterwards.
    const qint64 bonus2 = pay::AddPayItem(db, w.eat, QStringLiteral("奖金2")).id;
    db.exec(QStringLiteral("update ExamAccItems set EAI_Name='奖金',EAI_Initialize=1 where EAI_ID=?"), {bonus2});
    const qint64 b = w.addMember(QStringLiteral("李四"), level, w.eat);
    ASSERT_TRUE(pay::GeneratePay(db, w.project, QStringLiteral("考核"), w.eat));
    EXPECT_EQ(w.rowsOf(b), 8);
    ASSERT_TRUE(pay::RenamePayItem(db, bonus, QStringLiteral("年终奖")));
    const qint64 run = pay::GetOrCreatePayRun(db, w.project, {});

    const pay::PaySheet sheet = pay::LoadPaySheet(db, run, w.eat, {1, 0, 0});
    ASSERT_EQ(sheet.rows.size(), 2u);
    QStringList captions;
    for (const auto& c : sheet.columns) captions << c.name;
    // 奖金2 was made after 张三's pay: its caption comes from 李四's row.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("奖金"), QStringLiteral("备注项"),
                                     QStringLiteral("个税"), QStringLiteral("奖金"),
                                     QStringLiteral("绩效工资"), QStringLiteral("实发合计"),
                                     QStringLiteral("应扣合计"), QStringLiteral("应发合计")}));
    EXPECT_EQ(sheet.columns[0].itemId, bonus2);
    EXPECT_EQ(sheet.columns[3].itemId, bonus);
    const auto& za = sheet.rows[0];
    EXPECT_EQ(za.name, QStringLiteral("张三"));
    EXPECT_FALSE(za.amounts[0].has_value());  // 张三 has no 奖金2
    EXPECT_EQ(*za.amounts[3], db::Money::fromCents(10010));
    EXPECT_EQ(*za.amounts[7], db::Money::fromCents(160010));  // 1500 + 100.10
    EXPECT_EQ(*za.amounts[6], db::Money::fromCents(3333));
    EXPECT_EQ(*za.amounts[5], db::Money::fromCents(156677));
    const auto& li = sheet.rows[1];
    EXPECT_EQ(*li.amounts[0], yuan(1));  // type 0: not summed
    EXPECT_EQ(*li.amounts[7], db::Money::fromCents(10010));  // no object: performance pay 0

    // The card edits one employee; the next load rewrites his totals; a type 0 item changes none.
    auto card = pay::LoadPayCard(db, run, w.eat, a);
    ASSERT_EQ(card.size(), 4u);  // 绩效工资, 奖金, 个税, 备注项
    for (auto& line : card) {
        if (line.itemId == tax) line.amount = db::Money::fromCents(1);
        if (line.itemId == note) line.amount = yuan(99999);
    }
    ASSERT_TRUE(pay::SavePayCard(db, run, w.eat, a, card));
    const auto again = pay::LoadPaySheet(db, run, w.eat, {30, 2, 0});  // by post
    ASSERT_EQ(again.rows.size(), 2u);
    EXPECT_EQ(*again.rows[0].amounts[5], db::Money::fromCents(160009));
    EXPECT_EQ(*again.rows[0].amounts[6], db::Money::fromCents(1));
    EXPECT_TRUE(pay::LoadPaySheet(db, run, w.eat, {99, 1, 1}).empty());
    expectPaySound(db);

    ASSERT_TRUE(pay::DeletePaySheet(db, run, w.eat));
    EXPECT_TRUE(pay::LoadPaySheet(db, run, w.eat, {10, 1, 1}).empty());
}

TEST(PayRun, CheckFindsDoubledRowsAndMissingPerformancePay) {
    TestDatabase t;
    auto& db = t.db();
    PayRunWorld w(db);
    const qint64 level = w.addLevel(QStringLiteral("普通"), false, 0);
    const qint64 a = w.addMember(QStringLiteral("张三"), level, w.eat);
    const qint64 b = w.addMember(QStringLiteral("李四"), level, w.eat);
    ASSERT_TRUE(pay::GeneratePay(db, w.project, QStringLiteral("考核"), w.eat));
    expectPaySound(db);
    const qint64 run = pay::GetOrCreatePayRun(db, w.project, {});
    EXPECT_EQ(w.rowsOf(b), 4);
    addPayData(db, run, w.eat, a);  // 张三 twice
    EXPECT_EQ(db.exec(QStringLiteral("delete from ExamEmpPayData where E_ID=? and EEPD_EAIType=4"), {b}), 1);
    QStringList faults;
    setup::invariants::checkPaySetup(db, faults);
    SCOPED_TRACE(faults.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(faults.filter(QStringLiteral("员工 %1 的工资项目").arg(a)).size(), 4);
    EXPECT_EQ(faults.filter(QStringLiteral("员工 %1 的工资缺少或重复绩效工资行").arg(b)).size(), 1);
    EXPECT_EQ(faults.filter(QStringLiteral("员工 %1 的工资缺少或重复绩效工资行").arg(a)).size(), 1);
}
