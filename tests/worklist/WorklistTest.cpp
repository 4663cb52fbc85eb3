// The worklist of the current project for users whose roles overlap.
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "appraisal/FinalCorrection.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/SelfEvaluation.h"
#include "appraisal/Worklist.h"
#include "evaluation/EvaluationFixture.h"

using namespace zelta;
using namespace zelta::appraisal;
namespace ev = zelta::test::evaluation;

namespace {

class WorklistTest : public ::testing::Test {
  protected:
    // 甲 is the object X, scores his own two tables and is main evaluator of 乙's table and
    // final corrector of 乙; 乙 scores 甲's first table and the unit's table; 丙 scores 甲's
    // second table, corrects 甲 and evaluates the unit's table himself.
    void SetUp() override {
        project = ev::addProject(db(), QStringLiteral("2026年度考核"));
        other = ev::addProject(db(), QStringLiteral("往年考核"), false);
        jia = ev::addPerson(db(), QStringLiteral("甲"));
        yi = ev::addPerson(db(), QStringLiteral("乙"));
        bing = ev::addPerson(db(), QStringLiteral("丙"));
        x = ev::addEmployeeObject(db(), project, jia, 100, bing);
        y = ev::addEmployeeObject(db(), project, yi, 100, jia);
        u = ev::addUnitObject(db(), project, QStringLiteral("销售部"), 100, yi);
        t1 = table(x, QStringLiteral("业绩表"), 60, jia, yi);
        t2 = table(x, QStringLiteral("能力表"), 40, jia, bing);
        t3 = table(y, QStringLiteral("乙的表"), 100, yi, jia);
        t4 = table(u, QStringLiteral("部门表"), 100, bing, yi);
        // A past project's table must never show.
        const qint64 old = ev::addEmployeeObject(db(), other, jia, 100, jia);
        table(old, QStringLiteral("旧表"), 100, jia, jia);
    }
    db::Database& db() { return fixture.db(); }
    qint64 table(qint64 eo, const QString& name, int power, qint64 selfMan, qint64 mainMan) {
        const qint64 et = ev::addTable(db(), eo, name, power, 100, selfMan, mainMan);
        items[et] = ev::addItem(db(), et, QStringLiteral("指标"), 100);
        return et;
    }
    void audit(qint64 et, qint64 mainMan) {
        MainChanges m;
        m.scores = {{items[et], 80}};
        ASSERT_TRUE(SaveMain(db(), et, mainMan, false, m));
        ASSERT_TRUE(AuditTable(db(), et, mainMan, false));
    }
    // The ids on one list of a user's worklist.
    std::vector<qint64> ids(qint64 user, WorkKind kind) {
        std::vector<qint64> out;
        const Worklist list = LoadWorklist(db(), user, today);
        for (const WorkItem& w : list.of(kind))
            out.push_back(kind == WorkKind::FinalCorrection ? w.eoId : w.etId);
        return out;
    }
    struct Counts {
        size_t self, main, correction;
        bool operator==(const Counts&) const = default;
    };
    Counts counts(qint64 user) {
        const Worklist w = LoadWorklist(db(), user, today);
        return {w.selfTables.size(), w.mainTables.size(), w.corrections.size()};
    }

    test::TestDatabase fixture;
    const QDate today{2026, 12, 20};
    qint64 project = 0, other = 0, jia = 0, yi = 0, bing = 0, x = 0, y = 0, u = 0;
    qint64 t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    std::map<qint64, qint64> items;
};

TEST_F(WorklistTest, ListsEachUsersWaitingTablesAndObjectsAsTheWorkMovesOn) {
    using W = WorkKind;
    EXPECT_EQ(ids(jia, W::SelfEvaluation), (std::vector<qint64>{t1, t2}));
    EXPECT_EQ(ids(jia, W::MainEvaluation), (std::vector<qint64>{t3}));
    EXPECT_EQ(ids(yi, W::SelfEvaluation), (std::vector<qint64>{t3}));
    EXPECT_EQ(ids(yi, W::MainEvaluation), (std::vector<qint64>{t1, t4}));
    EXPECT_EQ(ids(bing, W::SelfEvaluation), (std::vector<qint64>{t4}));
    EXPECT_EQ(ids(bing, W::MainEvaluation), (std::vector<qint64>{t2}));
    for (qint64 user : {jia, yi, bing}) EXPECT_TRUE(ids(user, W::FinalCorrection).empty());

    const Worklist w = LoadWorklist(db(), jia, today);
    ASSERT_TRUE(w.hasProject);
    EXPECT_EQ(w.projectName, QStringLiteral("2026年度考核"));
    EXPECT_EQ(w.endDate, QDate(2026, 12, 31));
    EXPECT_EQ(w.daysLeft, 11);
    EXPECT_EQ(w.selfTables.front().objectName, QStringLiteral("甲"));
    EXPECT_EQ(LoadWorklist(db(), bing, today).selfTables.front().objectName,
              QStringLiteral("销售部"));
    EXPECT_EQ(LoadWorklist(db(), jia, QDate(2027, 1, 3)).daysLeft, -3);

    // A submitted self evaluation leaves the self list; an audit leaves both lists.
    ASSERT_TRUE(SaveSelf(db(), t1, jia, false, {{{items[t1], 90}}, {}}));
    ASSERT_TRUE(SubmitSelfEvaluation(db(), t1, jia, false));
    audit(t4, yi);
    EXPECT_EQ(counts(jia), (Counts{1, 1, 0}));
    EXPECT_EQ(counts(yi), (Counts{1, 1, 1}));
    EXPECT_EQ(counts(bing), (Counts{0, 1, 0}));
    // The unit's only table audited: its corrector 乙 has it to correct.
    EXPECT_EQ(ids(yi, W::FinalCorrection), (std::vector<qint64>{u}));

    audit(t1, yi);
    EXPECT_TRUE(ids(bing, W::FinalCorrection).empty());  // t2 still waits
    audit(t2, bing);
    EXPECT_EQ(counts(bing), (Counts{0, 0, 1}));
    EXPECT_EQ(counts(jia), (Counts{0, 1, 0}));

    // Saving the correction is not submitting it; submitting is.
    CorrectionInput in;
    in.adminEdit = 1;
    ASSERT_TRUE(SaveModify(db(), x, bing, in));
    EXPECT_EQ(counts(bing), (Counts{0, 0, 1}));
    ASSERT_TRUE(SubmitFinalCorrection(db(), x, bing, in));
    EXPECT_EQ(counts(bing), (Counts{0, 0, 0}));
    // Reopening a table brings the table back and takes the object away; the new audit
    // makes the object wait again.
    ASSERT_TRUE(ReverseAudit(db(), t2, bing, true));
    EXPECT_EQ(counts(bing), (Counts{0, 1, 0}));
    ASSERT_TRUE(AuditTable(db(), t2, bing, false));
    EXPECT_EQ(counts(bing), (Counts{0, 0, 1}));
}

TEST_F(WorklistTest, WithoutCurrentProjectOrUserThereIsNothing) {
    const Worklist nobody = LoadWorklist(db(), 0, today);
    EXPECT_TRUE(nobody.hasProject);
    EXPECT_TRUE(nobody.empty());
    const qint64 idle = ev::addPerson(db(), QStringLiteral("闲人"));
    EXPECT_TRUE(LoadWorklist(db(), idle, today).empty());
    db().exec(QStringLiteral("update ExamItemFlow set EIF_NowFlag=0"));
    const Worklist none = LoadWorklist(db(), jia, today);
    EXPECT_FALSE(none.hasProject);
    EXPECT_TRUE(none.empty());
}

}  // namespace
