// The score history written with every scoring change, and the database upgrade that lays
// its table, against a real database (SQLite, or PostgreSQL when ZELTA_TEST_PG names one).
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "appraisal/FinalCorrection.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/ScoreHistory.h"
#include "appraisal/SelfEvaluation.h"
#include "db/Schema.h"
#include "evaluation/EvaluationFixture.h"
#include "setup/HistoryInvariants.h"

using namespace zelta;
using namespace zelta::appraisal;
namespace ev = zelta::test::evaluation;

namespace {

// Each test gets a fresh TestDatabase with one project, three people, an employee object for self
// corrected by corrector, and one table that self and main score, with items a and b weighted 60
// and 40.
class ScoreHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        project = ev::addProject(db(), QStringLiteral("2026年度考核"));
        self = ev::addPerson(db(), QStringLiteral("张三"));
        main = ev::addPerson(db(), QStringLiteral("李四"));
        corrector = ev::addPerson(db(), QStringLiteral("王五"));
        eo = ev::addEmployeeObject(db(), project, self, 100, corrector);
        et = ev::addTable(db(), eo, QStringLiteral("季度表"), 100, 100, self, main);
        a = ev::addItem(db(), et, QStringLiteral("工作业绩"), 60);
        b = ev::addItem(db(), et, QStringLiteral("工作态度"), 40);
    }
    db::Database& db() { return fixture.db(); }
    // Counts every history row in the database, not only this table's.
    int historyCount() {
        return db().scalar(QStringLiteral("select count(*) from ScoreHistory")).toInt();
    }

    test::TestDatabase fixture;
    qint64 project = 0, self = 0, main = 0, corrector = 0, eo = 0, et = 0, a = 0, b = 0;
};

// One expected history row; the user and memo are UTF-8 literals compared with the row's user name
// and memo.
struct Expected {
    ScoreChangeKind kind;
    const char* field;
    qint64 edId;
    std::optional<double> oldValue, newValue;
    const char* user;
    const char* memo;
};

// Rows are compared by position, so the order of the returned history matters. The size check is
// an ASSERT, so a length mismatch returns before indexing past either vector.
void expectRows(const std::vector<ScoreHistoryRow>& rows, const std::vector<Expected>& want) {
    ASSERT_EQ(rows.size(), want.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].kind, want[i].kind);
        EXPECT_EQ(rows[i].field, QLatin1String(want[i].field));
        EXPECT_EQ(rows[i].edId, want[i].edId);
        EXPECT_EQ(rows[i].oldValue, want[i].oldValue);
        EXPECT_EQ(rows[i].newValue, want[i].newValue);
        EXPECT_EQ(rows[i].userName, QString::fromUtf8(want[i].user));
        EXPECT_EQ(rows[i].memo, QString::fromUtf8(want[i].memo));
        // The time varies per run, so it is only checked to be present.
        EXPECT_FALSE(rows[i].time.isEmpty());
    }
}

TEST_F(ScoreHistoryTest, EveryKindOfChangeWritesItsRowAndUnchangedValuesWriteNone) {
    using K = ScoreChangeKind;
    // Both items go from 0 to their first scores, giving two SelfScore rows.
    ASSERT_TRUE(SaveSelf(db(), et, self, false, {{{a, 80}, {b, 90}}, {}}));
    // Only a changes, 80 to 85: one row.
    ASSERT_TRUE(SaveSelf(db(), et, self, false, {{{a, 85}}, {}}));
    // The same score with only a summary added writes no row, as the expectations below show.
    ASSERT_TRUE(
        SaveSelf(db(), et, self, false, {{{a, 85}}, QStringLiteral("总结")}));  // same score
    MainChanges m;
    m.scores = {{a, 70}, {b, 75}};
    m.modify = 3;
    m.modifyMemo = QStringLiteral("超额完成");
    // Two MainScore rows, and one TableCorrection row because modify goes from 0 to 3, carrying
    // its memo.
    ASSERT_TRUE(SaveMain(db(), et, main, false, m));
    MainChanges idea;
    idea.adminIdea = QStringLiteral("继续保持");  // no score: no row
    ASSERT_TRUE(SaveMain(db(), et, main, false, idea));
    ASSERT_TRUE(AuditTable(db(), et, main, false));  // 42 + 30 + 3
    ASSERT_TRUE(ReverseAudit(db(), et, main, true));
    ASSERT_TRUE(AuditTable(db(), et, main, false));  // 72, the correction gone

    // The first sum 75 is 70 × 60% + 75 × 40% + 3. Reversing with true writes ET_Sum 75 → 0 and
    // clears ET_Modify 3 → 0, so the second audit sums to 72. Both audit rows carry the correction
    // memo, even after ET_Modify went back to 0.
    expectRows(TableHistory(db(), et),
               {
                   {K::SelfScore, "ED_SelfRight", a, 0, 80, "张三", ""},
                   {K::SelfScore, "ED_SelfRight", b, 0, 90, "张三", ""},
                   {K::SelfScore, "ED_SelfRight", a, 80, 85, "张三", ""},
                   {K::MainScore, "ED_AdminRight", a, 0, 70, "李四", ""},
                   {K::MainScore, "ED_AdminRight", b, 0, 75, "李四", ""},
                   {K::TableCorrection, "ET_Modify", 0, 0, 3, "李四", "超额完成"},
                   {K::Audit, "ET_Sum", 0, 0, 75, "李四", "超额完成"},
                   {K::ReverseAudit, "ET_Sum", 0, 75, 0, "李四", ""},
                   {K::ReverseAudit, "ET_Modify", 0, 3, 0, "李四", "超额完成"},
                   {K::Audit, "ET_Sum", 0, 0, 72, "李四", "超额完成"},
               });
    // Rows carry the text of their item; the first row is item a's.
    EXPECT_EQ(TableHistory(db(), et).front().itemText, QStringLiteral("工作业绩"));

    CorrectionInput in;
    in.adminEdit = -2;
    in.adminEditMemo = QStringLiteral("迟到");
    // Writes EO_AdminEdit 0 → -2 with its memo; the repeat with identical input writes nothing.
    ASSERT_TRUE(SaveModify(db(), eo, corrector, in));
    ASSERT_TRUE(SaveModify(db(), eo, corrector, in));  // nothing changed
    in.ifOneNo = true;
    in.oneNoMemo = QStringLiteral("重大事故");
    in.judge = QStringLiteral("不合格");
    // Adds a Veto row for EO_IfOneNo 0 → 1 and a FinalCorrection row taking EO_Sum from 72 to 0,
    // with the judge text as memo.
    ASSERT_TRUE(SubmitFinalCorrection(db(), eo, corrector, in));
    const auto all = ObjectHistory(db(), eo);
    // 13 is the table's 10 rows plus the object's 3: the object's history includes its tables'
    // rows, and the object's own come last.
    ASSERT_EQ(all.size(), 13u);
    const std::vector<ScoreHistoryRow> objectRows(all.end() - 3, all.end());
    expectRows(objectRows, {
                               {K::FinalCorrection, "EO_AdminEdit", 0, 0, -2, "王五", "迟到"},
                               {K::Veto, "EO_IfOneNo", 0, 0, 1, "王五", "重大事故"},
                               {K::FinalCorrection, "EO_Sum", 0, 72, 0, "王五", "不合格"},
                           });
    // Object-level rows belong to no table.
    EXPECT_EQ(objectRows.front().etId, 0);
}

// Every refused call, and every call rolled back after part of it was written, leaves the history
// as it was.
TEST_F(ScoreHistoryTest, RefusedAndRolledBackChangesLeaveNoRow) {
    const qint64 stranger = ev::addPerson(db(), QStringLiteral("赵六"));
    // Not his table.
    EXPECT_FALSE(SaveSelf(db(), et, stranger, false, {{{a, 80}}, {}}));
    MainChanges m;
    m.scores = {{a, 80}};
    // self is not this table's main evaluator.
    EXPECT_FALSE(SaveMain(db(), et, self, false, m));
    // main is not the object's corrector.
    EXPECT_FALSE(SaveModify(db(), eo, main, {}));
    // The first score was recorded before the second was refused; the rollback takes it.
    EXPECT_FALSE(SaveSelf(db(), et, self, false, {{{a, 80}, {b, 120}}, {}}));
    m.scores = {{a, 80}, {b, -1}};
    m.modify = 5;
    // b = -1 is refused after a and the modify were taken; none of them stays.
    EXPECT_FALSE(SaveMain(db(), et, main, false, m));
    MainChanges one;
    one.scores = {{a, 80}};
    ASSERT_TRUE(SaveMain(db(), et, main, false, one));
    // Only the one-item save's row, so every refusal above wrote nothing.
    EXPECT_EQ(historyCount(), 1);
    EXPECT_FALSE(AuditTable(db(), et, stranger, false));
    EXPECT_FALSE(ReverseAudit(db(), et, main, false));  // not audited
    ASSERT_TRUE(AuditTable(db(), et, main, false));
    EXPECT_FALSE(ReverseAudit(db(), et, main, false));  // the window read it unaudited
    EXPECT_FALSE(SubmitFinalCorrection(db(), eo, stranger, {}));
    const int audited = historyCount();
    // That score row plus the audit's ET_Sum row; with no modify there is no correction row.
    EXPECT_EQ(audited, 2);
    // Once the table is audited, a self save is refused.
    EXPECT_FALSE(SaveSelf(db(), et, self, false, {{{a, 10}}, {}}));
    EXPECT_EQ(historyCount(), audited);
    // A database error after the row is written rolls it back as well.
    EXPECT_THROW(db::inTransaction(db(),
                                   [&] {
                                       // The row is written inside the transaction; the failing
                                       // select throws DbError, which inTransaction lets through
                                       // after rolling back, so the count stays put.
                                       RecordScoreChange(db(), {ScoreChangeKind::Veto,
                                                                corrector,
                                                                eo,
                                                                0,
                                                                0,
                                                                QStringLiteral("EO_IfOneNo"),
                                                                0.0,
                                                                1.0,
                                                                {}});
                                       db().exec(QStringLiteral("select * from NoSuchTable"));
                                   }),
                 db::DbError);
    EXPECT_EQ(historyCount(), audited);
}

TEST_F(ScoreHistoryTest, UpgradingAnOlderDatabaseLaysTheHistoryTable) {
    // Emulates an older database: the history table is gone and SchemaVersion is 1, so upgrade
    // runs its steps from there.
    db().exec(QStringLiteral("drop table ScoreHistory"));
    db().exec(QStringLiteral("drop table AuditLog"));  // laid by a later step
    db().exec(QStringLiteral("update ZeltaMeta set MetaValue='1' where MetaKey='SchemaVersion'"));
    ASSERT_FALSE(db().tableExists(QStringLiteral("ScoreHistory")));
    db::schema::upgrade(db());
    EXPECT_EQ(db::schema::version(db()), db::schema::kCurrentVersion);
    ASSERT_TRUE(db().tableExists(QStringLiteral("ScoreHistory")));
    // The newly laid table takes the next change's row.
    ASSERT_TRUE(SaveSelf(db(), et, self, false, {{{a, 80}}, {}}));
    EXPECT_EQ(historyCount(), 1);
}

}  // namespace

namespace {

// After a full run of self, main, audit, reverse, re-audit and final correction, every scored
// field matches its latest history row; each single change made behind the history's back then
// gives exactly one finding.
TEST_F(ScoreHistoryTest, CheckerFindsScoredFieldsThatDifferFromTheirLatestHistoryRow) {
    ASSERT_TRUE(SaveSelf(db(), et, self, false, {{{a, 80}, {b, 90}}, {}}));
    MainChanges m;
    m.scores = {{a, 70}, {b, 75}};
    m.modify = 3;
    ASSERT_TRUE(SaveMain(db(), et, main, false, m));
    ASSERT_TRUE(AuditTable(db(), et, main, false));
    ASSERT_TRUE(ReverseAudit(db(), et, main, true));
    ASSERT_TRUE(AuditTable(db(), et, main, false));
    CorrectionInput in;
    in.adminEdit = 2;
    in.ifOneNo = true;
    ASSERT_TRUE(SubmitFinalCorrection(db(), eo, corrector, in));
    QStringList out;
    setup::invariants::checkScoreHistory(db(), out);
    // A clean baseline, so any later finding comes from that case alone.
    ASSERT_TRUE(out.isEmpty()) << out.join(QLatin1Char('\n')).toStdString();

    struct Corruption {
        const char* sql;
        const char* expected;
    };
    // Each case changes one scored field directly; the expected text names the field and its new
    // value, a null written as 空.
    const Corruption cases[] = {
        {"update ExamData set ED_SelfRight=81 where ED_ID=%1", "ED_SelfRight 为 81"},
        {"update ExamData set ED_AdminRight=null where ED_ID=%1", "ED_AdminRight 为 空"},
        {"update ExamTable set ET_Sum=99 where ET_ID=%2", "ET_Sum 为 99"},
        {"update ExamTable set ET_Modify=1 where ET_ID=%2", "ET_Modify 为 1"},
        {"update ExamObject set EO_AdminEdit=0 where EO_ID=%3", "EO_AdminEdit 为 0"},
        {"update ExamObject set EO_IfOneNo=0 where EO_ID=%3", "EO_IfOneNo 为 0"},
    };
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.sql);
        // The rollback after the check undoes the change, so each case starts from the agreeing
        // state.
        db().begin();
        db().exec(QString::fromUtf8(c.sql).arg(a).arg(et).arg(eo));
        out.clear();
        setup::invariants::checkScoreHistory(db(), out);
        db().rollback();
        ASSERT_EQ(out.size(), 1);
        EXPECT_TRUE(out.front().contains(QString::fromUtf8(c.expected)))
            << out.front().toStdString();
    }
    // A field nobody changed through the program has nothing to agree with.
    const qint64 c = ev::addItem(db(), et, QStringLiteral("导入的指标"), 0);
    db().exec(QStringLiteral("update ExamData set ED_SelfRight=55 where ED_ID=?"), {c});
    out.clear();
    setup::invariants::checkScoreHistory(db(), out);
    EXPECT_TRUE(out.isEmpty()) << out.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
