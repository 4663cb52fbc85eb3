/*
 * Checks the analysis statistics queries against the ThreeProjects data: unit and employee average
 * comparisons, score and grade counts of one unit or employee, one-project distributions, and the
 * detail of a single object with its tables and items. Each answer is flattened into Named
 * name/value pairs, so a whole result list is checked with one EXPECT_EQ. Grade counts are sorted
 * by name on both sides first. Every test gets a fresh TestDatabase seeded by ThreeProjects, plus
 * a global Viewer of scope 3. Further tests cover refusal by data scope, an engine failure turned
 * into an error notice, and two connections that must not see each other's project choices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "AnalysisFixture.h"
#include "TestDatabase.h"
#include "analysis/ResultDetail.h"
#include "analysis/Statistics.h"
#include "appraisal/PerformanceNotes.h"

using namespace zelta;
using namespace zelta::analysis;
using zelta::test::TestDatabase;
using zelta::test::ThreeProjects;

namespace {

// Defaulted equality compares both fields, so two vectors of Named are equal only when every row's
// name and value match in the same order.
struct Named {
    QString name;
    double value;
    bool operator==(const Named&) const = default;
};

// Lets gtest print a mismatched Named as name=value instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Named& n) {
    return os << n.name.toStdString() << '=' << n.value;
}

// Takes each row's name and average in row order, so the returned vector keeps the query's sort
// order. A failed answer records a nonfatal failure with its message, and the function still
// returns whatever rows the answer holds.
std::vector<Named> averages(const Answer<Comparison>& a) {
    EXPECT_TRUE(a.ok()) << a.message.toStdString();
    std::vector<Named> out;
    for (const AverageRow& r : a.value.rows) out.push_back({r.name, r.average});
    return out;
}

// Same flattening for a distribution, using each member's own score in row order.
std::vector<Named> members(const Answer<Distribution>& a) {
    EXPECT_TRUE(a.ok()) << a.message.toStdString();
    std::vector<Named> out;
    for (const MemberResult& r : a.value.rows) out.push_back({r.name, r.score});
    return out;
}

// Same flattening for score statistics, naming each row by its project's name.
std::vector<Named> scores(const Answer<ScoreStatistics>& a) {
    EXPECT_TRUE(a.ok()) << a.message.toStdString();
    std::vector<Named> out;
    for (const ProjectScore& r : a.value.rows) out.push_back({r.projectName, r.score});
    return out;
}

// Grade counts as a sorted list (the engines sort Chinese text differently).
std::vector<Named> grades(const std::vector<GradeCount>& counts) {
    std::vector<Named> out;
    for (const GradeCount& g : counts) out.push_back({g.grade, double(g.count)});
    // QString's operator< compares UTF-16 code units, so the order no longer depends on the
    // database's collation. sortedGrades applies the same comparison to the expected side.
    std::sort(out.begin(), out.end(),
              [](const Named& a, const Named& b) { return a.name < b.name; });
    return out;
}

// Takes the expected list by value and sorts it like grades, so expectations can be written in any
// order.
std::vector<Named> sortedGrades(std::vector<Named> v) {
    std::sort(v.begin(), v.end(), [](const Named& a, const Named& b) { return a.name < b.name; });
    return v;
}

// Two different employees (zhang1 and zhang2) carry kZhang, so two rows with the same name can
// appear in one answer.
const QString kZhang = QStringLiteral("张三");
const QString kLi = QStringLiteral("李四");
const QString kZhao = QStringLiteral("赵六");
const QString kQian = QStringLiteral("钱七");
const QString kExcellent = QStringLiteral("优秀");
const QString kGood = QStringLiteral("良好");
const QString kPass = QStringLiteral("合格");

// Members are initialised in declaration order: the database, then the reference to it, then the
// seeded data, then the viewers. Moving t or global above database would use the connection before
// it exists.
class StatisticsTest : public ::testing::Test {
  protected:
    TestDatabase database;
    db::Database& db = database.db();
    ThreeProjects t{db};
    // Scope 3 is the widest of the three scopes that DataScopesLimitEveryQuery checks; every other
    // test runs as this administrator.
    Viewer global{database.adminId(), 3};
    // The three projects in p1, p2, p3 order; most cases pass this full list.
    QList<qint64> all{t.p1, t.p2, t.p3};
};

TEST_F(StatisticsTest, UnitAveragesPerChildUnitCountOnlyFinishedObjects) {
    struct Case {
        const char* what;
        qint64 node;
        QList<qint64> projects;
        SortOrder order;
        std::vector<Named> expected;
    };
    // Only finished objects are averaged. Sales scores 80 in p1 and 90 in p2, so its average is
    // (80 + 90) / 2 = 85 with p3 left out. Tech scores 60, 70 and 80, so its average is 70.
    const std::vector<Case> cases = {
        // sales is unfinished in p3, so its average is over two projects; the renamed unit is
        // one row under its current name.
        {"children of hq",
         t.hq.id,
         all,
         SortOrder::Ascending,
         {{QStringLiteral("研发部"), 70}, {QStringLiteral("销售部"), 85}}},
        {"descending",
         t.hq.id,
         all,
         SortOrder::Descending,
         {{QStringLiteral("销售部"), 85}, {QStringLiteral("研发部"), 70}}},
        {"one project",
         t.hq.id,
         {t.p1},
         SortOrder::Ascending,
         {{QStringLiteral("研发部"), 60}, {QStringLiteral("销售部"), 80}}},
        {"root: the top-level units",
         t.f.root().id,
         all,
         SortOrder::Ascending,
         {{QStringLiteral("总部"), 85}, {QStringLiteral("分公司"), 90}}},
        {"a unit without child units", t.tech.id, all, SortOrder::Ascending, {}},
        {"no project chosen", t.hq.id, {}, SortOrder::Ascending, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The node may be the root, a unit or a leaf; the projects list is passed through
        // unchanged.
        const auto a = CompareUnitAverages(db, global, c.node, c.projects, c.order);
        EXPECT_EQ(averages(a), c.expected);
        // projectCount is the number of projects chosen, not the number with finished objects: 3
        // for the leaf unit with no rows, and 0 when no project is chosen.
        EXPECT_EQ(a.value.projectCount, c.projects.size());
    }
}

TEST_F(StatisticsTest, EmployeeAveragesPerEmployeeIdUnderUnitsAndPosts) {
    struct Case {
        const char* what;
        qint64 node;
        QList<qint64> projects;
        SortOrder order;
        std::vector<Named> expected;
    };
    // 李四's 72.5 is (70 + 75) / 2 from p1 and p2. Rows are kept per employee id, so the two kZhang
    // entries stay separate.
    const std::vector<Case> cases = {
        // Two employees named 张三 in one department and post stay two rows; 李四 is
        // unfinished in p3; 李四 sits under a sub-unit of hq and counts for hq.
        {"under hq",
         t.hq.id,
         all,
         SortOrder::Ascending,
         {{kZhang, 60}, {kLi, 72.5}, {kZhang, 80}, {kZhao, 85}}},
        {"descending",
         t.hq.id,
         all,
         SortOrder::Descending,
         {{kZhao, 85}, {kZhang, 80}, {kLi, 72.5}, {kZhang, 60}}},
        {"on one post", t.salesPost.id, all, SortOrder::Ascending, {{kZhang, 60}, {kZhang, 80}}},
        {"the post of hq itself", t.hqPost.id, all, SortOrder::Ascending, {{kZhao, 85}}},
        {"root: everybody",
         t.f.root().id,
         {t.p1},
         SortOrder::Ascending,
         {{kZhang, 60}, {kLi, 70}, {kZhao, 85}, {kZhang, 90}, {kQian, 95}}},
        {"no project chosen", t.hq.id, {}, SortOrder::Ascending, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(averages(CompareEmployeeAverages(db, global, c.node, c.projects, c.order)),
                  c.expected);
    }
    // On the sales post, ascending order puts zhang2 (average 60) before zhang1 (average 80). The
    // accept field is the only thing that tells the two same-named rows apart.
    const auto rows =
        CompareEmployeeAverages(db, global, t.salesPost.id, all, SortOrder::Ascending);
    ASSERT_EQ(rows.value.rows.size(), 2u);
    EXPECT_EQ(rows.value.rows[0].accept, t.zhang2);
    EXPECT_EQ(rows.value.rows[1].accept, t.zhang1);
    // Each employee row also carries its department and post names.
    EXPECT_EQ(rows.value.rows[0].dpt, QStringLiteral("销售部"));
    EXPECT_EQ(rows.value.rows[0].post, QStringLiteral("销售员"));
}

TEST_F(StatisticsTest, ScoresAndGradeCountsOfOneUnitOrEmployee) {
    const QString q1 = QStringLiteral("2025年一季度考核"), q2 = QStringLiteral("2025年二季度考核"),
                  q3 = QStringLiteral("2025年三季度考核");
    // Sales has only two score rows, because p3 is unfinished, but projectCount still counts all
    // three chosen projects.
    auto sales = CountUnitResults(db, global, t.sales.id, all);
    EXPECT_EQ(scores(sales), (std::vector<Named>{{q1, 80}, {q2, 90}}));
    EXPECT_EQ(grades(sales.value.grades), sortedGrades({{kGood, 1}, {kExcellent, 1}}));
    EXPECT_EQ(sales.value.projectCount, 3);
    ASSERT_EQ(sales.value.rows.size(), 2u);
    // The first row is p1's, where the score of 80 carries kGood.
    EXPECT_EQ(sales.value.rows[0].grade, kGood);

    auto tech = CountUnitResults(db, global, t.tech.id, all);
    // All three projects are finished for tech, so each one gives a row, and the grade counts add
    // up to three.
    EXPECT_EQ(scores(tech), (std::vector<Named>{{q1, 60}, {q2, 70}, {q3, 80}}));
    EXPECT_EQ(grades(tech.value.grades), sortedGrades({{kPass, 2}, {kGood, 1}}));

    // The root and posts have no unit objects: the user is asked to choose a unit.
    for (qint64 notAUnit : {t.f.root().id, t.salesPost.id}) {
        // The root and a post id are not units. The answer is an Info notice asking for a unit,
        // not an error or a warning.
        const auto none = CountUnitResults(db, global, notAUnit, all);
        EXPECT_TRUE(none.value.rows.empty());
        EXPECT_EQ(none.notice, org::Notice::Info);
        EXPECT_EQ(none.message, org::chooseUnitMessage());
    }

    auto li = CountEmployeeResults(db, global, t.li, all);
    EXPECT_EQ(scores(li), (std::vector<Named>{{q1, 70}, {q2, 75}}));
    EXPECT_EQ(grades(li.value.grades), (std::vector<Named>{{kPass, 2}}));

    // The projects are passed as p3 then p1, yet the rows come back q1 then q3, so rows do not
    // follow the order of the list.
    auto zhang = CountEmployeeResults(db, global, t.zhang1, {t.p3, t.p1});
    EXPECT_EQ(scores(zhang), (std::vector<Named>{{q1, 90}, {q3, 70}}));
    EXPECT_EQ(zhang.value.projectCount, 2);

    // No projects chosen gives an ok answer with no rows, no grades and a count of 0.
    auto none = CountEmployeeResults(db, global, t.zhang1, {});
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none.value.rows.empty());
    EXPECT_TRUE(none.value.grades.empty());
    EXPECT_EQ(none.value.projectCount, 0);
}

TEST_F(StatisticsTest, DistributionOfOneProjectInBothOrders) {
    // The distribution covers one project only; rows are hq's child units with their p1 scores.
    auto units = UnitResultDistribution(db, global, t.hq.id, t.p1, SortOrder::Ascending);
    EXPECT_EQ(members(units),
              (std::vector<Named>{{QStringLiteral("研发部"), 60}, {QStringLiteral("销售部"), 80}}));
    // Grade counts are taken over the same rows, one per unit.
    EXPECT_EQ(grades(units.value.grades), sortedGrades({{kPass, 1}, {kGood, 1}}));
    EXPECT_EQ(members(UnitResultDistribution(db, global, t.hq.id, t.p1, SortOrder::Descending)),
              (std::vector<Named>{{QStringLiteral("销售部"), 80}, {QStringLiteral("研发部"), 60}}));
    // In p3 sales is unfinished and left out of the rows and of the counts.
    auto p3 = UnitResultDistribution(db, global, t.hq.id, t.p3, SortOrder::Ascending);
    EXPECT_EQ(members(p3), (std::vector<Named>{{QStringLiteral("研发部"), 80}}));
    EXPECT_EQ(grades(p3.value.grades), (std::vector<Named>{{kGood, 1}}));

    // Everyone under hq, including sub-units, is covered; 钱七 appears only under the root and is
    // absent here.
    auto people = EmployeeResultDistribution(db, global, t.hq.id, t.p1, SortOrder::Ascending);
    EXPECT_EQ(members(people),
              (std::vector<Named>{{kZhang, 60}, {kLi, 70}, {kZhao, 85}, {kZhang, 90}}));
    EXPECT_EQ(grades(people.value.grades), sortedGrades({{kPass, 2}, {kGood, 1}, {kExcellent, 1}}));
    ASSERT_FALSE(people.value.rows.empty());
    // In ascending order the first row is the lowest score, 60, graded kPass. The second row is
    // 李四, whose department is 研发部.
    EXPECT_EQ(people.value.rows[0].grade, kPass);
    EXPECT_EQ(people.value.rows[1].dpt, QStringLiteral("研发部"));

    // Descending on the sales post in p2 puts zhang1's 80 before zhang2's 60.
    EXPECT_EQ(members(EmployeeResultDistribution(db, global, t.salesPost.id, t.p2,
                                                 SortOrder::Descending)),
              (std::vector<Named>{{kZhang, 80}, {kZhang, 60}}));
    // A project where nobody under the node is finished gives nothing, without an error.
    auto empty = EmployeeResultDistribution(db, global, t.techPost.id, t.p3, SortOrder::Ascending);
    // Nobody is finished on this post in p3: the answer is still ok, with empty rows and empty
    // grade counts.
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value.rows.empty());
    EXPECT_TRUE(empty.value.grades.empty());
}

TEST_F(StatisticsTest, DataScopesLimitEveryQuery) {
    // 李四 works in 研发部 (tech); with own-organization scope he sees tech and nothing else.
    t.f.setScope(t.li, 2);
    using Run = std::function<org::Notice(const Viewer&)>;
    // run hides which query is called and returns only its notice. The three flags say whether
    // that call is allowed under scope 1, 2 and 3.
    struct Case {
        const char* what;
        Run run;
        bool personal, own, global;  // allowed under scope 1, 2, 3
    };
    // Generic, so the same helper reads the notice of every answer type used below.
    auto notice = [](const auto& answer) { return answer.notice; };
    const qint64 root = t.f.root().id;
    // No case is allowed under scope 1, not even 李四's own statistics or detail. Scope 2 allows
    // only tech, its post and 李四 himself. Scope 3 allows everything.
    const std::vector<Case> cases = {
        {"unit compare on the root",
         [&](const Viewer& v) {
             return notice(CompareUnitAverages(db, v, root, all, SortOrder::Ascending));
         },
         false, false, true},
        {"unit compare on hq",
         [&](const Viewer& v) {
             return notice(CompareUnitAverages(db, v, t.hq.id, all, SortOrder::Ascending));
         },
         false, false, true},
        {"unit compare on own unit",
         [&](const Viewer& v) {
             return notice(CompareUnitAverages(db, v, t.tech.id, all, SortOrder::Ascending));
         },
         false, true, true},
        {"employee compare on the root",
         [&](const Viewer& v) {
             return notice(CompareEmployeeAverages(db, v, root, all, SortOrder::Ascending));
         },
         false, false, true},
        {"employee compare on own post",
         [&](const Viewer& v) {
             return notice(
                 CompareEmployeeAverages(db, v, t.techPost.id, all, SortOrder::Ascending));
         },
         false, true, true},
        {"employee compare on another unit",
         [&](const Viewer& v) {
             return notice(CompareEmployeeAverages(db, v, t.branch.id, all, SortOrder::Ascending));
         },
         false, false, true},
        {"unit statistics of own unit",
         [&](const Viewer& v) { return notice(CountUnitResults(db, v, t.tech.id, all)); }, false,
         true, true},
        {"unit statistics of sales",
         [&](const Viewer& v) { return notice(CountUnitResults(db, v, t.sales.id, all)); }, false,
         false, true},
        {"employee statistics of himself",
         [&](const Viewer& v) { return notice(CountEmployeeResults(db, v, t.li, all)); }, false,
         true, true},
        {"employee statistics of 张三",
         [&](const Viewer& v) { return notice(CountEmployeeResults(db, v, t.zhang1, all)); }, false,
         false, true},
        {"unit distribution on the root",
         [&](const Viewer& v) {
             return notice(UnitResultDistribution(db, v, root, t.p1, SortOrder::Ascending));
         },
         false, false, true},
        {"employee distribution on own unit",
         [&](const Viewer& v) {
             return notice(
                 EmployeeResultDistribution(db, v, t.tech.id, t.p1, SortOrder::Ascending));
         },
         false, true, true},
        {"employee distribution on hq",
         [&](const Viewer& v) {
             return notice(EmployeeResultDistribution(db, v, t.hq.id, t.p1, SortOrder::Ascending));
         },
         false, false, true},
        {"unit detail of own unit",
         [&](const Viewer& v) { return notice(LoadUnitResult(db, v, t.p1, t.tech.id)); }, false,
         true, true},
        {"unit detail of the root",
         [&](const Viewer& v) { return notice(LoadUnitResult(db, v, t.p1, root)); }, false, false,
         true},
        {"employee detail of 张三",
         [&](const Viewer& v) { return notice(LoadEmployeeResult(db, v, t.p1, t.zhang1)); }, false,
         false, true},
        {"employee detail of himself",
         [&](const Viewer& v) { return notice(LoadEmployeeResult(db, v, t.p1, t.li)); }, false,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Indexed by scope - 1, so scope 1 reads personal and scope 3 reads global.
        const bool allowed[3] = {c.personal, c.own, c.global};
        for (int scope = 1; scope <= 3; ++scope) {
            SCOPED_TRACE(scope);
            // Allowed: an answer, or a hint (the root is no unit); refused: the warning.
            const org::Notice n = c.run(Viewer{t.li, scope});
            // An allowed root query answers Info (choose a unit) rather than None, so both count
            // as allowed. A refusal must be exactly Warning.
            if (allowed[scope - 1])
                EXPECT_TRUE(n == org::Notice::None || n == org::Notice::Info) << int(n);
            else
                EXPECT_EQ(n, org::Notice::Warning);
        }
    }
    // A refusal carries the no-permission message and no rows.
    const auto refused = CompareUnitAverages(db, Viewer{t.li, 2}, root, all, SortOrder::Ascending);
    EXPECT_EQ(refused.message, QStringLiteral("您没有权限！"));
    EXPECT_TRUE(refused.value.rows.empty());
    // What own-organization scope lets through is limited to the own unit.
    EXPECT_EQ(averages(CompareEmployeeAverages(db, Viewer{t.li, 2}, t.tech.id, all,
                                               SortOrder::Ascending)),
              (std::vector<Named>{{kLi, 72.5}}));
    // A user without a post has no own unit and sees nothing under scope 2.
    EXPECT_EQ(CountUnitResults(db, Viewer{database.adminId() + 9999, 2}, t.tech.id, all).notice,
              org::Notice::Warning);
}

TEST_F(StatisticsTest, DetailOfOneObjectTablesAndItems) {
    // Loads 张三's p1 object as the administrator; the value is an optional row.
    const auto obj = LoadEmployeeResult(db, global, t.p1, t.zhang1);
    ASSERT_TRUE(obj.ok());
    ASSERT_TRUE(obj.value.has_value());
    // text, number, flag and id read columns of the loaded row by name. EO_ID must be the object
    // id the fixture recorded as zhang1P1.
    EXPECT_EQ(obj.value->text(QStringLiteral("E_Name")), kZhang);
    EXPECT_EQ(obj.value->number(QStringLiteral("EO_Sum")), 90);
    EXPECT_EQ(obj.value->text(QStringLiteral("EO_CMDName")), kExcellent);
    EXPECT_TRUE(obj.value->flag(QStringLiteral("EO_EndFlag")));
    EXPECT_EQ(obj.value->id(QStringLiteral("EO_ID")), t.zhang1P1);

    // Tech's p2 result is 70, matching its second score in
    // ScoresAndGradeCountsOfOneUnitOrEmployee.
    const auto unit = LoadUnitResult(db, global, t.p2, t.tech.id);
    ASSERT_TRUE(unit.value.has_value());
    EXPECT_EQ(unit.value->text(QStringLiteral("O_Name")), QStringLiteral("研发部"));
    EXPECT_EQ(unit.value->number(QStringLiteral("EO_Sum")), 70);
    // The root has no result of its own: no row, not an error, and the user is asked to
    // choose a unit.
    const auto rootRow = LoadUnitResult(db, global, t.p1, t.f.root().id);
    EXPECT_EQ(rootRow.notice, org::Notice::Info);
    EXPECT_EQ(rootRow.message, org::chooseUnitMessage());
    EXPECT_FALSE(rootRow.value.has_value());
    // An employee in a project without his object: no row.
    EXPECT_FALSE(LoadEmployeeResult(db, global, t.p2, t.qian).value.has_value());

    // Lists the evaluation tables of one object: two here, with the first table's name and power
    // and the second table's etId checked.
    const auto tables = ListObjectTables(db, t.zhang1P1);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].name, QStringLiteral("业绩考核表"));
    EXPECT_EQ(tables[0].power, 60);
    EXPECT_EQ(tables[1].etId, t.table2);

    // TableResult holds an optional table row and its item rows, read by column name like the
    // object rows.
    const TableResult first = LoadTableResult(db, global, t.table1);
    ASSERT_TRUE(first.table.has_value());
    EXPECT_EQ(first.table->number(QStringLiteral("ET_Sum")), 92);
    EXPECT_EQ(first.table->text(QStringLiteral("ET_Interview")), QStringLiteral("面谈记录"));
    ASSERT_EQ(first.items.size(), 2u);
    EXPECT_EQ(first.items[0].text(QStringLiteral("ED_ExamContent")),
              QStringLiteral("销售额完成率"));
    // EXPECT_DOUBLE_EQ because this point is fractional, 66.5.
    EXPECT_DOUBLE_EQ(first.items[0].number(QStringLiteral("ED_AdminPoint")), 66.5);
    EXPECT_EQ(first.items[1].number(QStringLiteral("ED_Point")), 30);

    // The result windows show a table's notes through the evaluation windows' notes list.
    EXPECT_EQ(appraisal::ListPerformanceNotes(db, t.table2).size(), 1u);
    EXPECT_TRUE(appraisal::ListPerformanceNotes(db, t.table1).empty());

    // Out of scope: nothing, as if the table did not exist.
    t.f.setScope(t.li, 2);
    // TableResult carries no notice, so a refusal by scope shows only as an empty table.
    EXPECT_FALSE(LoadTableResult(db, Viewer{t.li, 2}, t.table1).table.has_value());
    // A table deleted meanwhile: no row and no items.
    db.exec(QStringLiteral("delete from ExamTable where ET_ID=?"), {t.table1});
    // Once the ExamTable row is deleted, the load gives an empty optional and no items, not an
    // error.
    const TableResult gone = LoadTableResult(db, global, t.table1);
    EXPECT_FALSE(gone.table.has_value());
    EXPECT_TRUE(gone.items.empty());
}

TEST_F(StatisticsTest, EngineFailureIsReportedAsStatisticsFailed) {
    // Dropping the view the employee queries read makes the next statement fail in the engine.
    db.exec(QStringLiteral("drop view V_EmpObject"));
    const auto a = CompareEmployeeAverages(db, global, t.hq.id, all, SortOrder::Ascending);
    EXPECT_EQ(a.notice, org::Notice::Error);
    // The prefix 统计失败： is 5 characters (four characters and a full-width colon). A size above 5
    // shows the engine's own text follows it.
    EXPECT_TRUE(a.message.startsWith(QStringLiteral("统计失败："))) << a.message.toStdString();
    EXPECT_GT(a.message.size(), 5);
    // A failed query still returns an answer object, with no rows.
    EXPECT_TRUE(a.value.rows.empty());
}

TEST_F(StatisticsTest, TwoConnectionsWithDifferentProjectChoicesGetTheirOwnAnswers) {
    // A second connection to the same database, used below with its own project choices.
    auto other = database.reopen();
    const std::vector<Named> firstOnly{{kZhang, 60}, {kLi, 70}, {kZhao, 85}, {kZhang, 90}};
    // Equal averages keep the order of the employees' ids.
    const std::vector<Named> laterTwo{{kZhang, 60}, {kZhang, 75}, {kLi, 75}, {kZhao, 85}};
    // Interleaved runs of two users with different choices: no shared scratch table, so
    // neither sees the other's projects and neither fails on the other's leftovers.
    for (int round = 0; round < 5; ++round) {
        // Five rounds interleave calls on both connections, so leftovers from one call would show
        // up in the other's next answer.
        SCOPED_TRACE(round);
        auto a = CompareEmployeeAverages(db, global, t.hq.id, {t.p1}, SortOrder::Ascending);
        auto b =
            CompareEmployeeAverages(*other, global, t.hq.id, {t.p2, t.p3}, SortOrder::Ascending);
        // zhang1 has one finished object in p2 alone and three over all projects.
        auto c = CountEmployeeResults(*other, global, t.zhang1, {t.p2});
        auto d = CountEmployeeResults(db, global, t.zhang1, all);
        EXPECT_EQ(averages(a), firstOnly);
        EXPECT_EQ(averages(b), laterTwo);
        EXPECT_EQ(c.value.rows.size(), 1u);
        EXPECT_EQ(d.value.rows.size(), 3u);
        EXPECT_EQ(a.value.projectCount, 1);
        EXPECT_EQ(b.value.projectCount, 2);
    }
    // Statistics leave nothing behind in the database.
    EXPECT_FALSE(db.tableExists(QStringLiteral("Temp")));
    // Neither connection leaves a table named Temp behind.
    EXPECT_FALSE(other->tableExists(QStringLiteral("Temp")));
}

}  // namespace
