// The checker accepts a run scored through the operations and names each corruption of it.
#include <gtest/gtest.h>

#include "EvaluationFixture.h"
#include "TestDatabase.h"
#include "appraisal/FinalCorrection.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/SelfEvaluation.h"
#include "setup/EvaluationInvariants.h"

using namespace zelta;
using namespace zelta::appraisal;
namespace ev = zelta::test::evaluation;

namespace {

// Ids of the run scoredRun builds: the object, its two tables and the first item of each; the
// second item of the first table is not kept.
struct ScoredRun {
    qint64 eo = 0, t1 = 0, t2 = 0, ed1 = 0, ed2 = 0;
};

// Builds one object of weight 100 with tables of weights 60 and 40, scores and submits the self
// side, scores and audits the main side of both, then saves a correction, all through the real
// operations so every derived column is written as the checker expects. Failures are EXPECTs, so a
// broken step still returns the ids.
ScoredRun scoredRun(db::Database& db) {
    ScoredRun r;
    const qint64 project = ev::addProject(db, QStringLiteral("考核"));
    const qint64 self = ev::addPerson(db, QStringLiteral("张三"));
    const qint64 main = ev::addPerson(db, QStringLiteral("李四"));
    r.eo = ev::addEmployeeObject(db, project, self, 100, main);
    r.t1 = ev::addTable(db, r.eo, QStringLiteral("一"), 60, 100, self, main);
    r.t2 = ev::addTable(db, r.eo, QStringLiteral("二"), 40, 100, self, main);
    r.ed1 = ev::addItem(db, r.t1, QStringLiteral("甲"), 35);
    const qint64 extra = ev::addItem(db, r.t1, QStringLiteral("乙"), 65);
    r.ed2 = ev::addItem(db, r.t2, QStringLiteral("丙"), 100);
    // The brace list fills the scores and leaves the summary text empty.
    EXPECT_TRUE(SaveSelf(db, r.t1, self, false, {{{r.ed1, 77}, {extra, 91}}, {}}));
    EXPECT_TRUE(SaveSelf(db, r.t2, self, false, {{{r.ed2, 85}}, {}}));
    for (qint64 t : {r.t1, r.t2}) EXPECT_TRUE(SubmitSelfEvaluation(db, t, self, false));
    MainChanges m1, m2;
    m1.scores = {{r.ed1, 73}, {extra, 88.5}};
    // Only the first table gets a correction, so its final sum differs from its main sum; the case
    // that sets ET_Sum to ET_AdminSum is only detectable because of this.
    m1.modify = 2.5;
    m2.scores = {{r.ed2, 66}};
    EXPECT_TRUE(SaveMain(db, r.t1, main, false, m1));
    EXPECT_TRUE(SaveMain(db, r.t2, main, false, m2));
    EXPECT_TRUE(AuditTable(db, r.t1, main, false));
    // Auditing the second table, the last open one, computes the object and finishes it, which the
    // case that reopens a table relies on.
    EXPECT_TRUE(AuditTable(db, r.t2, main, false));
    // A correction saved but not submitted is no violation.
    EXPECT_TRUE(SaveModify(db, r.eo, main, {4, {}, true, {}, {}}));
    return r;
}

TEST(EvaluationInvariants, AScoredRunIsSoundAndEachCorruptionIsNamed) {
    struct Corruption {
        const char* name;
        const char* sql;  // {ED1}, {T1}, {EO} stand for the run's ids
        const char* expected;
    };
    // Each case breaks one derived rule and names a fragment the checker's output must contain.
    // The main-sum case raises ET_AdminSum and ET_Sum together, so the correction rule still holds
    // and only the item-sum rule fails.
    const Corruption cases[] = {
        {"score above the scale", "update ExamData set ED_SelfRight=120 where ED_ID={ED1}", "超出"},
        {"negative score", "update ExamData set ED_AdminRight=-3 where ED_ID={ED1}", "超出"},
        {"points not the rounded product",
         "update ExamData set ED_SelfPoint=26.9 where ED_ID={ED1}", "舍入值"},
        {"main sum not the items' points",
         "update ExamTable set ET_AdminSum=ET_AdminSum+1, ET_Sum=ET_Sum+1 where ET_ID={T1}",
         "指标主评得分之和"},
        {"final table score without the correction",
         "update ExamTable set ET_Sum=ET_AdminSum where ET_ID={T1}", "加修正分数"},
        {"object self score off",
         "update ExamObject set EO_SelfSum=EO_SelfSum+0.1 where EO_ID={EO}", "最终自评分"},
        {"object main score off", "update ExamObject set EO_AdminSum=1 where EO_ID={EO}",
         "最终主评分"},
        {"finished with a table open", "update ExamTable set ET_AdminFlag=0 where ET_ID={T1}",
         "未审核"},
    };
    // Each case gets a fresh database and run, so no corruption carries over into the next.
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestDatabase fixture;
        const ScoredRun r = scoredRun(fixture.db());
        QStringList out;
        setup::invariants::checkEvaluation(fixture.db(), out);
        // The unchanged run must pass first, so any message after the update comes from the
        // corruption alone.
        ASSERT_TRUE(out.isEmpty()) << out.join(QLatin1Char('\n')).toStdString();
        QString sql = QString::fromUtf8(c.sql);
        // Placeholders are replaced as plain text with the numeric ids; a statement without one
        // runs as written.
        sql.replace(QStringLiteral("{ED1}"), QString::number(r.ed1))
            .replace(QStringLiteral("{T1}"), QString::number(r.t1))
            .replace(QStringLiteral("{EO}"), QString::number(r.eo));
        fixture.db().exec(sql);
        // out is not cleared before this second check; it is empty here only because the assertion
        // above held.
        setup::invariants::checkEvaluation(fixture.db(), out);
        ASSERT_FALSE(out.isEmpty());
        EXPECT_TRUE(out.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.expected)))
            << out.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace
