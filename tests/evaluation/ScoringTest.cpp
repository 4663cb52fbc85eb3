// Self and main scoring, audit, object scores and the final correction, against a real
// database (SQLite, or PostgreSQL when ZELTA_TEST_PG names a server).
#include <gtest/gtest.h>

#include <QThread>
#include <thread>

#include "EvaluationFixture.h"
#include "TestDatabase.h"
#include "appraisal/EvaluationTables.h"
#include "appraisal/FinalCorrection.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/SelfEvaluation.h"

using namespace zelta;
using namespace zelta::appraisal;
namespace ev = zelta::test::evaluation;

namespace {

// Each test starts from a fresh database with a current project and four people: the self and main
// evaluators of every table, a corrector named on objects, and a stranger who holds no role.
// Objects and tables are made per test.
class Scoring : public ::testing::Test {
  protected:
    void SetUp() override {
        project = ev::addProject(db(), QStringLiteral("2026年度考核"));
        self = ev::addPerson(db(), QStringLiteral("张三"));
        main = ev::addPerson(db(), QStringLiteral("李四"));
        corrector = ev::addPerson(db(), QStringLiteral("王五"));
        stranger = ev::addPerson(db(), QStringLiteral("赵六"));
    }

    db::Database& db() { return fixture.db(); }

    // One table of weight `power` with one item of weight 100 under a new object.
    qint64 singleItemTable(qint64 eoId, int power, qint64* edId) {
        // The table name carries its weight, so two tables of one object get different names; full
        // score is 100 and the evaluators are always self and main.
        const qint64 et =
            ev::addTable(db(), eoId, QStringLiteral("表%1").arg(power), power, 100, self, main);
        *edId = ev::addItem(db(), et, QStringLiteral("工作业绩"), 100);
        return et;
    }

    // tableValue, objectValue and itemValue splice the column name into the SQL text, so only
    // literal column names from the tests belong here.
    double tableValue(const char* column, qint64 etId) {
        return ev::number(
            db(),
            QStringLiteral("select %1 from ExamTable where ET_ID=?").arg(QLatin1String(column)),
            etId);
    }
    double objectValue(const char* column, qint64 eoId) {
        return ev::number(
            db(),
            QStringLiteral("select %1 from ExamObject where EO_ID=?").arg(QLatin1String(column)),
            eoId);
    }
    double itemValue(const char* column, qint64 edId) {
        return ev::number(
            db(),
            QStringLiteral("select %1 from ExamData where ED_ID=?").arg(QLatin1String(column)),
            edId);
    }

    // Scores a single-item table on both sides, sets its correction and audits it.
    void scoreAndAudit(qint64 et, qint64 ed, double selfScore, double mainScore, double modify) {
        // Self scores are saved and submitted, then main scores and the correction are saved
        // together, then the table is audited. An ASSERT failure returns from this helper only;
        // the calling test goes on.
        ASSERT_TRUE(SaveSelf(db(), et, self, false, {{{ed, selfScore}}, {}}));
        ASSERT_TRUE(SubmitSelfEvaluation(db(), et, self, false));
        MainChanges m;
        m.scores = {{ed, mainScore}};
        m.modify = modify;
        ASSERT_TRUE(SaveMain(db(), et, main, false, m));
        const auto audited = AuditTable(db(), et, main, false);
        ASSERT_TRUE(audited) << audited.message.toStdString();
    }

    test::TestDatabase fixture;
    qint64 project = 0, self = 0, main = 0, corrector = 0, stranger = 0;
};

// Points are weight times score over 100, rounded to one decimal with halves away from zero: 5 x 5
// gives 0.25, so 0.3, and 5 x -5 gives -0.3; 7 x 5 gives 0.35, so 0.4; 33 x 33 gives 10.89, so
// 10.9.
TEST(ItemPointsRule, RoundsTheWeightedScoreToOneDecimalHalvesAwayFromZero) {
    struct Case {
        double weight, score, points;
    };
    const Case cases[] = {
        {5, 5, 0.3},   {7, 5, 0.4},   {30, 85, 25.5},    {30, 90, 27.0}, {40, 77, 30.8},
        {5, -5, -0.3}, {7, -5, -0.4}, {100, 83.5, 83.5}, {33, 33, 10.9}, {0, 90, 0},
    };
    // EXPECT_DOUBLE_EQ allows only a few ulps, so the result must be the double nearest the
    // one-decimal value.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ItemPoints(c.weight, c.score), c.points) << c.weight << " x " << c.score;
}

// Item weights 30, 30 and 40 total 100, so the table's self sum is the plain sum of item points.
TEST_F(Scoring, SelfScoresAndSubmissionSumTheItemPoints) {
    const qint64 eo = ev::addEmployeeObject(db(), project, self, 100, corrector);
    const qint64 et = ev::addTable(db(), eo, QStringLiteral("季度表"), 100, 100, self, main);
    const qint64 a = ev::addItem(db(), et, QStringLiteral("甲"), 30);
    const qint64 b = ev::addItem(db(), et, QStringLiteral("乙"), 30);
    const qint64 c = ev::addItem(db(), et, QStringLiteral("丙"), 40);

    SelfChanges changes;
    changes.scores = {{a, 85}, {b, 90}, {c, 77}};
    changes.selfIdea = QStringLiteral("本季度完成了全部任务");
    ASSERT_TRUE(SaveSelf(db(), et, self, false, changes));
    // Saving writes each item's points at once: 30 x 85 / 100 = 25.5, 30 x 90 / 100 = 27.0, 40 x
    // 77 / 100 = 30.8.
    EXPECT_DOUBLE_EQ(itemValue("ED_SelfPoint", a), 25.5);
    EXPECT_DOUBLE_EQ(itemValue("ED_SelfPoint", b), 27.0);
    EXPECT_DOUBLE_EQ(itemValue("ED_SelfPoint", c), 30.8);
    EXPECT_EQ(ReadEvalTable(db(), et)->selfIdea, QStringLiteral("本季度完成了全部任务"));
    // Saving alone does not submit.
    EXPECT_FALSE(ReadEvalTable(db(), et)->selfFlag);

    ASSERT_TRUE(SubmitSelfEvaluation(db(), et, self, false));
    // Submission fills the table's self sum, 25.5 + 27.0 + 30.8 = 83.3, checked with a tolerance
    // because a sum of doubles need not equal 83.3 exactly.
    EXPECT_NEAR(tableValue("ET_SelfSum", et), 83.3, 1e-9);
    EXPECT_TRUE(ReadEvalTable(db(), et)->selfFlag);
    // The main side is untouched by the self evaluator.
    EXPECT_DOUBLE_EQ(itemValue("ED_AdminPoint", a), 0);
}

// Accepted scores of 60 and 70 are stored first, so the loop can show that every refused save
// leaves them and the texts untouched.
TEST_F(Scoring, OutOfRangeScoresAreRefusedAndNeverStored) {
    const qint64 eo = ev::addEmployeeObject(db(), project, self, 100);
    qint64 ed = 0;
    const qint64 et = singleItemTable(eo, 100, &ed);
    ASSERT_TRUE(SaveSelf(db(), et, self, false, {{{ed, 60}}, {}}));
    MainChanges accepted;
    accepted.scores = {{ed, 70}};
    ASSERT_TRUE(SaveMain(db(), et, main, false, accepted));

    // -0.1 and 100.5 show that the bounds of 0 and 100 allow no margin.
    for (const double bad : {-1.0, 120.0, 100.5, -0.1}) {
        // The text sent in the same change is refused along with the score, as the empty summary
        // checked below shows.
        const auto s = SaveSelf(db(), et, self, false, {{{ed, bad}}, QStringLiteral("不应写入")});
        EXPECT_FALSE(s) << bad;
        EXPECT_EQ(s.message, QStringLiteral("评分必须在 0 到 100 之间！"));
        MainChanges m;
        m.scores = {{ed, bad}};
        m.adminIdea = QStringLiteral("不应写入");
        EXPECT_FALSE(SaveMain(db(), et, main, false, m)) << bad;
    }
    EXPECT_DOUBLE_EQ(itemValue("ED_SelfRight", ed), 60);
    // With weight 100 the points equal the score: 100 x 60 / 100 = 60.
    EXPECT_DOUBLE_EQ(itemValue("ED_SelfPoint", ed), 60);
    EXPECT_DOUBLE_EQ(itemValue("ED_AdminRight", ed), 70);
    EXPECT_TRUE(ReadEvalTable(db(), et)->selfIdea.isEmpty());
    EXPECT_TRUE(ReadEvalTable(db(), et)->adminIdea.isEmpty());
    // Both ends of the scale are scores.
    EXPECT_TRUE(SaveSelf(db(), et, self, false, {{{ed, 0}}, {}}));
    EXPECT_TRUE(SaveSelf(db(), et, self, false, {{{ed, 100}}, {}}));
}

TEST_F(Scoring, SubmissionAndAuditRefuseStoredScoresOutsideTheScaleOrMissing) {
    const qint64 eo = ev::addEmployeeObject(db(), project, self, 100);
    qint64 ed = 0;
    const qint64 et = singleItemTable(eo, 100, &ed);
    // Rows written by an older version may hold anything.
    db().exec(
        QStringLiteral("update ExamData set ED_SelfRight=120, ED_AdminRight=130 where ED_ID=?"),
        {ed});
    EXPECT_EQ(SubmitSelfEvaluation(db(), et, self, false).message,
              QStringLiteral("提交失败！评分必须在 0 到 100 之间！"));
    EXPECT_EQ(AuditTable(db(), et, main, false).message,
              QStringLiteral("审核失败！评分必须在 0 到 100 之间！"));
    db().exec(
        QStringLiteral("update ExamData set ED_SelfRight=null, ED_AdminRight=null where ED_ID=?"),
        {ed});
    // Null scores are refused as well, and after every refusal neither flag is set and the object
    // stays unfinished.
    EXPECT_FALSE(SubmitSelfEvaluation(db(), et, self, false));
    EXPECT_FALSE(AuditTable(db(), et, main, false));
    const auto t = ReadEvalTable(db(), et);
    EXPECT_FALSE(t->selfFlag);
    EXPECT_FALSE(t->adminFlag);
    EXPECT_FALSE(objectValue("EO_EndFlag", eo));
}

// Every attempt is made by someone lacking the role it needs, including the main evaluator posing
// as corrector; each must fail with a non-empty message, and afterwards scores, flags, correction
// and veto are all still at their initial zero values.
TEST_F(Scoring, OnlyTheRightPersonActsAndNothingChangesOtherwise) {
    const qint64 eo = ev::addEmployeeObject(db(), project, self, 100, corrector);
    qint64 ed = 0;
    const qint64 et = singleItemTable(eo, 100, &ed);
    // A main score of 80 is prepared for the self evaluator's attempt on the main side; none of it
    // may land.
    MainChanges scores;
    scores.scores = {{ed, 80}};
    struct Attempt {
        const char* what;
        std::function<db::Outcome()> run;
    };
    const Attempt attempts[] = {
        {"stranger saves self scores",
         [&] {
             return SaveSelf(db(), et, stranger, false, {{{ed, 80}}, {}});
         }},
        {"main evaluator saves self scores",
         [&] {
             return SaveSelf(db(), et, main, false, {{{ed, 80}}, {}});
         }},
        {"stranger submits", [&] { return SubmitSelfEvaluation(db(), et, stranger, false); }},
        {"self evaluator saves main scores",
         [&] { return SaveMain(db(), et, self, false, scores); }},
        {"stranger audits", [&] { return AuditTable(db(), et, stranger, false); }},
        {"self evaluator audits", [&] { return AuditTable(db(), et, self, false); }},
        {"main evaluator corrects the object",
         [&] {
             return SubmitFinalCorrection(db(), eo, main, {5, {}, false, {}, {}});
         }},
        {"stranger saves a correction",
         [&] {
             return SaveModify(db(), eo, stranger, {5, {}, true, {}, {}});
         }},
    };
    for (const Attempt& a : attempts) {
        const db::Outcome o = a.run();
        EXPECT_FALSE(o) << a.what;
        EXPECT_FALSE(o.message.isEmpty()) << a.what;
    }
    EXPECT_DOUBLE_EQ(itemValue("ED_SelfRight", ed), 0);
    EXPECT_DOUBLE_EQ(itemValue("ED_AdminRight", ed), 0);
    const auto t = ReadEvalTable(db(), et);
    EXPECT_FALSE(t->selfFlag);
    EXPECT_FALSE(t->adminFlag);
    EXPECT_DOUBLE_EQ(objectValue("EO_AdminEdit", eo), 0);
    EXPECT_FALSE(objectValue("EO_IfOneNo", eo));

    // A table of a project that is no longer current is closed to everyone.
    db().exec(QStringLiteral("update ExamItemFlow set EIF_NowFlag=0 where EIF_ID=?"), {project});
    // Once the project is no longer current even the rightful self evaluator is refused, and his
    // list offers nothing.
    EXPECT_EQ(SaveSelf(db(), et, self, false, {{{ed, 80}}, {}}).message, NotCurrentTableText());
    EXPECT_FALSE(ListSelfTables(db(), self).any);
}

TEST_F(Scoring, AnAuditedTableRefusesEveryScoreChangeButKeepsTheTextsOpen) {
    const qint64 eo = ev::addEmployeeObject(db(), project, self, 100, corrector);
    qint64 ed = 0;
    const qint64 et = singleItemTable(eo, 100, &ed);
    // Self 80, main 90 and correction 1 leave the table with a final sum of 90 + 1 = 91.
    scoreAndAudit(et, ed, 80, 90, 1);

    // The fourth argument is the audited state the caller believes the table has; here it matches,
    // so the refusals name the audited table rather than a change by another user.
    EXPECT_EQ(SaveSelf(db(), et, self, true, {{{ed, 50}}, {}}).message, AuditedTableText());
    EXPECT_FALSE(SubmitSelfEvaluation(db(), et, self, true));
    // Each field that feeds the score is tried on its own, the item score, the correction and the
    // correction memo, and each is refused.
    for (int field = 0; field < 3; ++field) {
        MainChanges m;
        if (field == 0) m.scores = {{ed, 10}};
        if (field == 1) m.modify = 5;
        if (field == 2) m.modifyMemo = QStringLiteral("改");
        EXPECT_EQ(SaveMain(db(), et, main, true, m).message, AuditedTableText()) << field;
    }
    EXPECT_FALSE(AuditTable(db(), et, main, true));
    EXPECT_DOUBLE_EQ(itemValue("ED_SelfRight", ed), 80);
    EXPECT_DOUBLE_EQ(itemValue("ED_AdminRight", ed), 90);
    EXPECT_DOUBLE_EQ(tableValue("ET_Sum", et), 91);

    // The summary, the opinion and the interview record stay writable.
    EXPECT_TRUE(SaveSelf(db(), et, self, true, {{}, QStringLiteral("总结")}));
    MainChanges texts;
    texts.adminIdea = QStringLiteral("意见");
    texts.interview = QStringLiteral("面谈记录");
    EXPECT_TRUE(SaveMain(db(), et, main, true, texts));
    const auto t = ReadEvalTable(db(), et);
    EXPECT_EQ(t->selfIdea, QStringLiteral("总结"));
    EXPECT_EQ(t->adminIdea, QStringLiteral("意见"));
    EXPECT_EQ(t->interview, QStringLiteral("面谈记录"));
}

// Two tables of one object with the given weights: self sums 80 and 90, main sums 83.5 and
// 70, corrections 2 and 0.
struct ObjectCase {
    const char* name;
    int power1, power2, nowPower;
    // The correction and veto are written into the object before scoring, as the corrector would
    // have set them.
    double adminEdit;
    bool veto;
    // Object values expected once the second table is audited.
    double selfSum, adminSum, finalSum;
};

TEST_F(Scoring, TheLastAuditComputesTheObjectScores) {
    // Object sums weight each table's sum by its power over the object's nowPower and round to one
    // decimal: self (60 x 80 + 40 x 90) / 100 = 84.0; main uses each table's final sum with its
    // correction, (60 x 85.5 + 40 x 70) / 100 = 79.3. With 100 for 40 over 160 these give 86.25,
    // so 86.3, and 75.8125, so 75.8. The final score adds the object's correction, 79.3 + 1.5 =
    // 80.8, and is 0 under the veto.
    const ObjectCase cases[] = {
        {"weights 60 and 40", 60, 40, 100, 0, false, 84.0, 79.3, 79.3},
        {"with a correction of 1.5", 60, 40, 100, 1.5, false, 84.0, 79.3, 80.8},
        {"under the veto", 60, 40, 100, 1.5, true, 84.0, 79.3, 0},
        {"weights 60 and 100 over 160", 60, 100, 160, 0, false, 86.3, 75.8, 75.8},
    };
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 eo = ev::addEmployeeObject(db(), project, self, c.nowPower, corrector);
        db().exec(
            QStringLiteral("update ExamObject set EO_AdminEdit=?, EO_IfOneNo=? where EO_ID=?"),
            {c.adminEdit, c.veto, eo});
        qint64 ed1 = 0, ed2 = 0;
        const qint64 t1 = singleItemTable(eo, c.power1, &ed1);
        const qint64 t2 = singleItemTable(eo, c.power2, &ed2);

        scoreAndAudit(t1, ed1, 80, 83.5, 2);
        EXPECT_DOUBLE_EQ(tableValue("ET_AdminSum", t1), 83.5);
        // The table's final sum adds its correction: 83.5 + 2 = 85.5.
        EXPECT_DOUBLE_EQ(tableValue("ET_Sum", t1), 85.5);
        EXPECT_FALSE(AllTablesAudited(db(), eo));
        // The first audit leaves the object as it was.
        EXPECT_DOUBLE_EQ(objectValue("EO_SelfSum", eo), 0);
        EXPECT_DOUBLE_EQ(objectValue("EO_Sum", eo), 0);
        EXPECT_FALSE(objectValue("EO_EndFlag", eo));

        scoreAndAudit(t2, ed2, 90, 70, 0);
        EXPECT_TRUE(AllTablesAudited(db(), eo));
        EXPECT_DOUBLE_EQ(objectValue("EO_SelfSum", eo), c.selfSum);
        EXPECT_DOUBLE_EQ(objectValue("EO_AdminSum", eo), c.adminSum);
        // EO_Sum gets a tolerance because it is a main sum plus a correction, e.g. 79.3 + 1.5.
        EXPECT_NEAR(objectValue("EO_Sum", eo), c.finalSum, 1e-9);
        EXPECT_TRUE(objectValue("EO_EndFlag", eo));
    }
}

TEST_F(Scoring, ReverseAuditClearsTheTableAndTheObjectButKeepsTheCorrection) {
    const qint64 eo = ev::addEmployeeObject(db(), project, self, 100, corrector);
    // The object carries a correction of 1.5 and a set veto before any audit; -1 reads as true
    // below.
    db().exec(QStringLiteral("update ExamObject set EO_AdminEdit=1.5, EO_IfOneNo=-1 where EO_ID=?"),
              {eo});
    qint64 ed1 = 0, ed2 = 0;
    const qint64 t1 = singleItemTable(eo, 60, &ed1);
    const qint64 t2 = singleItemTable(eo, 40, &ed2);
    scoreAndAudit(t1, ed1, 80, 83.5, 2);
    scoreAndAudit(t2, ed2, 90, 70, 0);
    ASSERT_TRUE(objectValue("EO_EndFlag", eo));

    // Only the table's main evaluator may reverse the audit.
    EXPECT_EQ(ReverseAudit(db(), t1, stranger, true).message,
              QStringLiteral("您不是该表的主评人，不能操作！"));
    ASSERT_TRUE(ReverseAudit(db(), t1, main, true));
    // Reversing clears the table's sums, its correction and its audit flag but keeps the self
    // submission and the item scores.
    for (const char* c : {"ET_Sum", "ET_Modify", "ET_AdminSum"})
        EXPECT_DOUBLE_EQ(tableValue(c, t1), 0) << c;
    EXPECT_FALSE(ReadEvalTable(db(), t1)->adminFlag);
    EXPECT_TRUE(ReadEvalTable(db(), t1)->selfFlag);
    EXPECT_DOUBLE_EQ(itemValue("ED_AdminRight", ed1), 83.5);
    // The object's computed scores and its finish flag go back to 0, while the corrector's own
    // correction and veto stay.
    for (const char* c : {"EO_SelfSum", "EO_AdminSum", "EO_Sum", "EO_EndFlag"})
        EXPECT_DOUBLE_EQ(objectValue(c, eo), 0) << c;
    EXPECT_DOUBLE_EQ(objectValue("EO_AdminEdit", eo), 1.5);
    EXPECT_TRUE(objectValue("EO_IfOneNo", eo));
    EXPECT_FALSE(ReverseAudit(db(), t1, main, false));  // not audited any more

    // Scoring is open again, and the next audit computes the object again.
    MainChanges m;
    // The cleared correction is saved again as 2, so the re-audit gives t1 its 85.5 back and the
    // object the same main sum of 79.3.
    m.modify = 2;
    ASSERT_TRUE(SaveMain(db(), t1, main, false, m));
    ASSERT_TRUE(AuditTable(db(), t1, main, false));
    EXPECT_DOUBLE_EQ(objectValue("EO_AdminSum", eo), 79.3);
    EXPECT_DOUBLE_EQ(objectValue("EO_Sum", eo), 0);  // the veto survives
}

TEST_F(Scoring, FinalCorrectionSetsTheFinalScoreOnlyWhenSubmitted) {
    const qint64 eo = ev::addEmployeeObject(db(), project, self, 100, corrector);
    // The object is set up as already finished with a main sum of 79.3, so each step exercises
    // only the correction.
    db().exec(
        QStringLiteral(
            "update ExamObject set EO_AdminSum=79.3, EO_Sum=79.3, EO_EndFlag=-1 where EO_ID=?"),
        {eo});
    struct Step {
        const char* what;
        bool submit;
        CorrectionInput input;
        double finalSum;
    };
    // The final score is the main sum plus the correction unless vetoed: 79.3 + 1.5 = 80.8. A
    // merely saved correction of 3 is stored but leaves 80.8; the veto gives 0; lifting it gives
    // 79.3 + 3 = 82.3; a correction of -80 gives -0.7, not clamped at 0.
    const Step steps[] = {
        {"correction 1.5",
         true,
         {1.5, QStringLiteral("表现突出"), false, {}, QStringLiteral("良好")},
         80.8},
        {"saved but not submitted", false, {3, {}, false, {}, {}}, 80.8},
        {"veto", true, {3, {}, true, QStringLiteral("重大事故"), {}}, 0},
        {"veto lifted", true, {3, {}, false, QStringLiteral("重大事故"), {}}, 82.3},
        {"negative final score", true, {-80, {}, false, {}, {}}, -0.7},
    };
    // Steps run in order on one object, each starting from the state the previous one left.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const db::Outcome o = s.submit ? SubmitFinalCorrection(db(), eo, corrector, s.input)
                                       : SaveModify(db(), eo, corrector, s.input);
        ASSERT_TRUE(o) << o.message.toStdString();
        const auto obj = ReadCorrectionObject(db(), eo);
        EXPECT_NEAR(obj->sum, s.finalSum, 1e-9);
        EXPECT_DOUBLE_EQ(obj->adminEdit, s.input.adminEdit);
        EXPECT_EQ(obj->ifOneNo, s.input.ifOneNo);
        EXPECT_EQ(obj->oneNoMemo, s.input.oneNoMemo);
        EXPECT_DOUBLE_EQ(obj->adminSum, 79.3);
    }
}

TEST_F(Scoring, ListsShowEachPersonHisOwnTablesAndObjectsInTheCurrentProject) {
    // Only tables of the current project are listed, split into unit and employee tables; the
    // table of the old project exists to show that it is left out.
    const qint64 unitObject =
        ev::addUnitObject(db(), project, QStringLiteral("销售部"), 100, corrector);
    const qint64 empObject = ev::addEmployeeObject(db(), project, self, 100, corrector);
    const qint64 ut =
        ev::addTable(db(), unitObject, QStringLiteral("部门表"), 100, 100, self, main);
    const qint64 et = ev::addTable(db(), empObject, QStringLiteral("个人表"), 100, 100, self, main);
    const qint64 old = ev::addProject(db(), QStringLiteral("去年"), false);
    ev::addTable(db(), ev::addEmployeeObject(db(), old, self, 100, corrector),
                 QStringLiteral("旧表"), 100, 100, self, main);

    const EvalTableList mine = ListSelfTables(db(), self);
    ASSERT_TRUE(mine.any);
    ASSERT_EQ(mine.unitTables.size(), 1u);
    EXPECT_EQ(mine.unitTables[0].etId, ut);
    ASSERT_EQ(mine.employeeTables.size(), 1u);
    EXPECT_EQ(mine.employeeTables[0].etId, et);
    EXPECT_EQ(mine.employeeTables[0].name, QStringLiteral("个人表"));
    EXPECT_EQ(ListMainTables(db(), main).unitTables.size(), 1u);
    EXPECT_FALSE(ListMainTables(db(), self).any);
    EXPECT_FALSE(ListSelfTables(db(), stranger).any);

    // Objects are listed for the corrector named on them, a unit object under its unit's name and
    // an employee object under its person's name.
    const CorrectionObjectList objects = ListCorrectionObjects(db(), corrector);
    ASSERT_TRUE(objects.any);
    ASSERT_EQ(objects.unitObjects.size(), 1u);
    EXPECT_EQ(objects.unitObjects[0].name, QStringLiteral("销售部"));
    ASSERT_EQ(objects.employeeObjects.size(), 1u);
    EXPECT_EQ(objects.employeeObjects[0].name, QStringLiteral("张三"));
    // The tables' main evaluator is not named as corrector, so he is offered no objects.
    EXPECT_FALSE(ListCorrectionObjects(db(), main).any);
}

TEST_F(Scoring, GradeReferenceListsTheActiveTemplate) {
    // Any active template already in the database is switched off first, so that with none active
    // the reference is empty and afterwards only the one inserted here is listed.
    db().exec(QStringLiteral("update CompanyModel set CM_Flag=0"));
    EXPECT_TRUE(LoadGradeReference(db()).empty());
    const qint64 cm = db().insertReturning(
        QStringLiteral("insert into CompanyModel(CM_Name,CM_Total,CM_Flag) values ('五档',100,1)"),
        {}, QStringLiteral("CM_ID"));
    db().exec(QStringLiteral("insert into CMDetail(CM_ID,CMD_Name,CMD_Max,CMD_Min,CMD_Say) values "
                             "(?,'优秀',100,90,'超额')"),
              {cm});
    db().exec(QStringLiteral("insert into CMDetail(CM_ID,CMD_Name,CMD_Max,CMD_Min,CMD_Say) values "
                             "(?,'良好',90,80,'达标')"),
              {cm});
    // The two grades are expected in the order inserted, which here is also from the highest band
    // down.
    const auto grades = LoadGradeReference(db());
    ASSERT_EQ(grades.size(), 2u);
    EXPECT_EQ(grades[0].name, QStringLiteral("优秀"));
    EXPECT_EQ(grades[0].min, 90);
    EXPECT_EQ(grades[1].max, 90);
    EXPECT_EQ(grades[1].say, QStringLiteral("达标"));
}

// Evaluator A audits on one connection while B's window, opened before, still holds the table
// as not audited: B's save is refused and nothing of B's lands.
TEST_F(Scoring, ASaveFromAWindowHoldingATableAuditedMeanwhileIsRefused) {
    const qint64 eo = ev::addEmployeeObject(db(), project, self, 100, corrector);
    qint64 ed = 0;
    const qint64 et = singleItemTable(eo, 100, &ed);
    ASSERT_TRUE(SaveSelf(db(), et, self, false, {{{ed, 80}}, {}}));
    MainChanges first;
    first.scores = {{ed, 90}};
    ASSERT_TRUE(SaveMain(db(), et, main, false, first));

    // A second connection stands for B's window.
    auto other = fixture.reopen();
    // Both windows read the table before A audits.
    const bool heldByB = ReadEvalTable(*other, et)->adminFlag;
    ASSERT_TRUE(AuditTable(db(), et, main, false));

    MainChanges late;
    late.scores = {{ed, 10}};
    late.adminIdea = QStringLiteral("晚到的意见");
    // Each of B's calls is refused as changed by another user, because B claims the table is not
    // audited while it now is.
    EXPECT_EQ(SaveMain(*other, et, main, heldByB, late).message, ChangedByOtherText());
    EXPECT_EQ(
        SaveSelf(*other, et, self, heldByB, {{{ed, 20}}, QStringLiteral("晚到的总结")}).message,
        ChangedByOtherText());
    EXPECT_EQ(AuditTable(*other, et, main, heldByB).message, ChangedByOtherText());
    // Nothing of B's lands: scores stay 90 and 80, both texts stay empty, and the final sum is
    // still 90.
    EXPECT_DOUBLE_EQ(itemValue("ED_AdminRight", ed), 90);
    EXPECT_DOUBLE_EQ(itemValue("ED_SelfRight", ed), 80);
    EXPECT_TRUE(ReadEvalTable(db(), et)->adminIdea.isEmpty());
    EXPECT_TRUE(ReadEvalTable(db(), et)->selfIdea.isEmpty());
    EXPECT_DOUBLE_EQ(tableValue("ET_Sum", et), 90);
}

// Two main evaluators audit the last two tables of one object at the same moment: the second
// audit waits for the first and computes the object, so the object never stays unfinished.
TEST_F(Scoring, TwoAuditsOfOneObjectAtOnceStillFinishTheObject) {
    const qint64 eo = ev::addEmployeeObject(db(), project, self, 100, corrector);
    qint64 ed1 = 0, ed2 = 0;
    const qint64 t1 = singleItemTable(eo, 60, &ed1);
    const qint64 t2 = singleItemTable(eo, 40, &ed2);
    // Only main scores are saved; neither table gets a self side.
    for (auto [et, ed, score] : {std::tuple{t1, ed1, 80.0}, std::tuple{t2, ed2, 70.0}}) {
        MainChanges m;
        m.scores = {{ed, score}};
        ASSERT_TRUE(SaveMain(db(), et, main, false, m));
    }

    // B is half-way through auditing t2: it holds the locks and has not committed.
    db().begin();
    const LockedTable held = LockEvalTable(db(), t2, EvaluatorRole::Main, main, false);
    ASSERT_TRUE(held.refusal.isEmpty());
    db().exec(QStringLiteral(
                  "update ExamTable set ET_AdminSum=70, ET_Sum=70, ET_AdminFlag=-1 where ET_ID=?"),
              {t2});
    ComputeObjectScores(db(), eo);  // t1 still waits, as B sees it

    db::Outcome a;
    // A audits t1 on another connection and waits on B's locks until the commit 300 ms later; it
    // then sees t2 audited and computes the finished object.
    std::thread auditor([&] {
        auto conn = fixture.reopen();
        a = AuditTable(*conn, t1, main, false);
    });
    QThread::msleep(300);
    db().commit();
    auditor.join();
    ASSERT_TRUE(a) << a.message.toStdString();
    EXPECT_TRUE(objectValue("EO_EndFlag", eo));
    // (60 x 80 + 40 x 70) / 100 = 48 + 28 = 76.0.
    EXPECT_DOUBLE_EQ(objectValue("EO_AdminSum", eo), 76.0);
}

}  // namespace
