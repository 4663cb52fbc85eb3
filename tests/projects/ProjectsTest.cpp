/*
 * Tests the appraisal project lifecycle against a real database: save, start, end, restart, copy,
 * delete and list, plus the question asked before ending. Fixtures derive from ProjectsDb.
 * SmallOrg gives start and restart people to create objects for, and ScoredProject gives copy a
 * fully scored project to strip. Tests of concurrent starts open extra connections with
 * t.reopen(), in other threads, to check that at most one project is ever current. Failure tests
 * throw from progress callbacks, then check that nothing was written and no transaction is left
 * open.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <thread>

#include "ProjectsFixture.h"
#include "appraisal/CurrentProject.h"
#include "appraisal/Projects.h"
#include "db/Transaction.h"

namespace zelta::test {
namespace {

using namespace appraisal;

// An organization of 3 units and 5 employees, one of them suspended.
struct SmallOrg : ProjectsDb {
    SmallOrg() {
        // Units get ids 101 to 103. Employees 员工1 to 员工4 are active (state 0); 员工5 has state 1 and
        // gets no object on start.
        for (const char* u : {"总部", "销售部", "技术部"}) unit(QString::fromUtf8(u));
        for (int i = 1; i <= 5; ++i) employee(QStringLiteral("员工%1").arg(i), i == 5 ? 1 : 0);
    }
};

TEST(Projects, StartCreatesAnObjectPerActiveEmployeeAndPerUnit) {
    SmallOrg o;
    const qint64 p = o.project(QStringLiteral("2026年度考核"));
    const ProjectOutcome out = StartProject(o.db, p);
    ASSERT_TRUE(out) << out.message.toStdString();
    // 3 units and 4 active employees; the suspended fifth employee is skipped.
    EXPECT_EQ(out.units, 3);
    EXPECT_EQ(out.employees, 4);
    EXPECT_EQ(out.message,
              QStringLiteral("考核启动成功!\n创建4个员工考核对象.\n创建3个机构考核对象."));
    EXPECT_EQ(o.objects(p, 0), 3);
    EXPECT_EQ(o.objects(p, 1), 4);
    // New objects carry only project, class and appraisee: design not complete.
    EXPECT_EQ(o.count(QStringLiteral(
                          "select count(*) from ExamObject where EIF_ID=? and EO_BeginFlag=0 and "
                          "EO_NowPower=0 and EO_Sum=0 and EO_EndFlag=0"),
                      {p}),
              7);
    // Starting makes the project current, so LoadCurrentProject returns it.
    const auto current = LoadCurrentProject(o.db);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->id, p);
    EXPECT_EQ(current->name, QStringLiteral("2026年度考核"));
}

TEST(Projects, EndThenRestartAddsOnlyWhatIsMissing) {
    SmallOrg o;
    const qint64 p = o.project(QStringLiteral("上半年"));
    ASSERT_TRUE(StartProject(o.db, p));
    ASSERT_TRUE(EndProject(o.db, p));
    auto ended = OpenProject(o.db, p);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(ended->now);
    // Ending clears the current flag and marks the project old, so afterwards no project is
    // current.
    EXPECT_TRUE(ended->ifOld);
    EXPECT_FALSE(LoadCurrentProject(o.db));

    // An old project is started by a restart only.
    const ProjectOutcome refused = StartProject(o.db, p);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message, QStringLiteral("当前项目为旧考核项目!"));

    // An employee who joined after the first start; the restart should add his object alone.
    o.employee(QStringLiteral("新员工"));
    const ProjectOutcome out = RestartProject(o.db, p);
    ASSERT_TRUE(out) << out.message.toStdString();
    EXPECT_EQ(out.units, 0);
    EXPECT_EQ(out.employees, 1);
    // Units already have objects, so 0 are added; only the new employee's object is, making 4 + 1
    // = 5.
    EXPECT_EQ(out.message, QStringLiteral("考核启动成功！ 补建机构对象 0 个，补建员工对象 1 个！"));
    EXPECT_EQ(o.objects(p, 1), 5);
    EXPECT_EQ(o.objects(p, 0), 3);
    EXPECT_TRUE(OpenProject(o.db, p)->now);
}

TEST(Projects, OnlyOneProjectIsCurrent) {
    SmallOrg o;
    const qint64 a = o.project(QStringLiteral("甲"));
    const qint64 b = o.project(QStringLiteral("乙"));
    const qint64 old = o.project(QStringLiteral("丙"), true);
    ASSERT_TRUE(StartProject(o.db, a));
    for (const ProjectOutcome& out :
         {StartProject(o.db, b), RestartProject(o.db, old), StartProject(o.db, a)}) {
        EXPECT_FALSE(out);
        EXPECT_EQ(out.message, anotherProjectRunsText());
    }
    EXPECT_EQ(o.currentProjects(), 1);
    // The refused starts created no objects.
    EXPECT_EQ(o.objects(b, 1) + o.objects(old, 1), 0);
    // A deleted or missing project is never started.
    ASSERT_TRUE(EndProject(o.db, a));
    ASSERT_TRUE(DeleteProject(o.db, b));
    EXPECT_FALSE(StartProject(o.db, b));
    // Id 9999 names no project, and `b` was deleted after `a` ended, so neither starts even though
    // no project is current.
    EXPECT_FALSE(StartProject(o.db, 9999));
    EXPECT_EQ(o.currentProjects(), 0);
}

// Another user's start is in flight (its project row updated, not yet committed) when this
// user presses start for a different project: the check waits for the other commit and then
// refuses, instead of reading the old state and making a second project current.
TEST(Projects, StartWaitsForAnotherUsersStartAndRefuses) {
    SmallOrg o;
    const qint64 a = o.project(QStringLiteral("甲"));
    const qint64 b = o.project(QStringLiteral("乙"));
    // A second connection opens a transaction and marks `a` current without committing; the
    // thread's StartProject must wait on that write.
    auto other = o.t.reopen();
    other->begin();
    other->exec(QStringLiteral("update ExamItemFlow set EIF_NowFlag=1 where EIF_ID=?"), {a});

    std::atomic<bool> finished{false};
    ProjectOutcome second;
    std::thread user([&] {
        auto mine = o.t.reopen();
        second = StartProject(*mine, b);
        // The connection is closed before `finished` is set, so the main thread cannot see the
        // thread as done while it still holds its connection.
        mine.reset();
        finished = true;
    });
    // Waits 300 ms and then expects the thread still blocked. A start that read the uncommitted
    // state instead would have returned by then.
    QThread::msleep(300);
    EXPECT_FALSE(finished.load()) << "the second start did not wait for the first";
    other->commit();
    // `second` is read only after join, which orders the thread's write before this read.
    user.join();
    EXPECT_FALSE(second);
    EXPECT_EQ(second.message, anotherProjectRunsText());
    EXPECT_EQ(o.currentProjects(), 1);
    EXPECT_EQ(o.objects(b, 0) + o.objects(b, 1), 0);
}

// Two users press start for two projects at the same moment: exactly one project is current.
TEST(Projects, TwoSimultaneousStartsLeaveOneCurrentProject) {
    SmallOrg o;
    const qint64 ids[2] = {o.project(QStringLiteral("甲")), o.project(QStringLiteral("乙"))};
    std::atomic<int> ready{0};
    bool ok[2] = {false, false};
    std::vector<std::thread> users;
    for (int i = 0; i < 2; ++i) {
        // Each thread opens its own connection, then spins until both are open, so the two
        // StartProject calls are issued as close together as possible.
        users.emplace_back([&, i] {
            auto mine = o.t.reopen();
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
            // Each thread writes only its own slot of `ok`, and both are read only after join.
            ok[i] = static_cast<bool>(StartProject(*mine, ids[i]));
        });
    }
    for (auto& u : users) u.join();
    EXPECT_EQ(int(ok[0]) + int(ok[1]), 1);
    EXPECT_EQ(o.currentProjects(), 1);
    const qint64 started = ok[0] ? ids[0] : ids[1];
    const qint64 idle = ok[0] ? ids[1] : ids[0];
    // The winner has all 3 unit objects; the loser has none of either class.
    EXPECT_EQ(o.objects(started, 0), 3);
    EXPECT_EQ(o.objects(idle, 0) + o.objects(idle, 1), 0);
}

TEST(Projects, EndWritesTheGradeOfEachRoundedScore) {
    ProjectsDb o;
    // Bands: 优秀 90 to 100, 良好 80 to 89, 一般 0 to 79. Scores are rounded before the band lookup, and
    // a rounded score outside every band gets 无.
    o.grades();
    const qint64 p = o.project(QStringLiteral("年度"));
    ASSERT_TRUE(StartProject(o.db, p));
    const struct {
        double sum;
        const char* grade;
    } cases[] = {
        {88.5, "良好"},   // halves to even: 88
        {89.5, "优秀"},   // 90
        {0, "一般"},      // the band that holds 0
        {79.5, "良好"},   // 80
        {80.5, "良好"},   // 80
        {79.49, "一般"},  // 79
        {100, "优秀"},    // upper bound
        {100.5, "优秀"},  // 100
        {101, "无"},      // above every band
        {-3, "无"},       // a veto's correction may go below zero
    };
    std::vector<qint64> objects;
    for (const auto& c : cases) {
        // This fixture has no units or employees, so the start created no objects and these ten
        // are the only ones. Their appraisees (1000 and up) need no employee rows.
        const qint64 id = o.object(p, 1, 1000 + qint64(objects.size()));
        // Seeding EO_CMDName with 旧 makes an object the end skipped show up as a wrong grade.
        o.db.exec(QStringLiteral("update ExamObject set EO_Sum=?,EO_CMDName='旧' where EO_ID=?"),
                  {c.sum, id});
        objects.push_back(id);
    }
    std::vector<std::pair<int, int>> steps;
    const db::Outcome out =
        EndProject(o.db, p, [&](int done, int total) { steps.emplace_back(done, total); });
    ASSERT_TRUE(out) << out.message.toStdString();
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(o.db.scalar(QStringLiteral("select EO_CMDName from ExamObject where EO_ID=?"),
                              {objects[i]})
                      .toString(),
                  QString::fromUtf8(cases[i].grade))
            << cases[i].sum;
    ASSERT_FALSE(steps.empty());
    // Progress is reported first as (0, total) and last as (total, total), with total the object
    // count, here 10.
    EXPECT_EQ(steps.front(), std::make_pair(0, int(objects.size())));
    EXPECT_EQ(steps.back(), std::make_pair(int(objects.size()), int(objects.size())));

    // Only the current project can be ended.
    const db::Outcome again = EndProject(o.db, p);
    // The first end cleared the current flag, so a second end is refused.
    EXPECT_FALSE(again);
    EXPECT_EQ(again.message, notCurrentProjectText());
}

// The question before ending counts the objects of this project whose tables are not all
// audited, and says nothing more when there are none.
TEST(Projects, TheEndQuestionCountsTheUnfinishedObjects) {
    ProjectsDb o;
    const qint64 p = o.project(QStringLiteral("年度"));
    const qint64 other = o.project(QStringLiteral("上年"));
    std::vector<qint64> objects;
    for (int i = 0; i < 4; ++i) objects.push_back(o.object(p, 1, 2000 + i));
    o.object(other, 1, 2100);  // another project's object never counts
    // Each of the four objects has EO_EndFlag unset, so all count; the other project's object is
    // excluded.
    EXPECT_EQ(CountUnfinishedObjects(o.db, p), 4);
    // EO_EndFlag -1 marks an object finished and removes it from the count: 4 − 2 = 2.
    o.db.exec(QStringLiteral("update ExamObject set EO_EndFlag=-1 where EO_ID in (?,?)"),
              {objects[0], objects[1]});
    EXPECT_EQ(CountUnfinishedObjects(o.db, p), 2);

    const QString plain = QStringLiteral("请确定所有的考核对象已完成考核工作！\n确实要结束当前考核吗？");
    // With no unfinished objects the question is the plain text; otherwise it is prefixed with the
    // count.
    EXPECT_EQ(endProjectQuestion(0), plain);
    EXPECT_TRUE(endProjectQuestion(2).startsWith(QStringLiteral("还有 2 个考核对象未完成考核工作")));
    EXPECT_TRUE(endProjectQuestion(2).endsWith(plain));
}

TEST(Projects, EndWithoutActiveGradeTemplateWritesNone) {
    SmallOrg o;
    const qint64 p = o.project(QStringLiteral("年度"));
    ASSERT_TRUE(StartProject(o.db, p));
    ASSERT_TRUE(EndProject(o.db, p));
    // SmallOrg has no grade template, so every one of its 3 + 4 objects gets 无.
    EXPECT_EQ(o.count(QStringLiteral(
                          "select count(*) from ExamObject where EIF_ID=? and EO_CMDName='无'"),
                      {p}),
              7);
}

TEST(Projects, EndFailingHalfWayChangesNothingAndCanRunAgain) {
    ProjectsDb o;
    o.grades();
    const qint64 p = o.project(QStringLiteral("年度"));
    ASSERT_TRUE(StartProject(o.db, p));
    for (int i = 0; i < 30; ++i) {
        // Thirty employee objects with sums 60 to 89. After a full end, the ten from 80 to 89 read
        // 良好.
        const qint64 id = o.object(p, 1, 500 + i);
        o.db.exec(QStringLiteral("update ExamObject set EO_Sum=?,EO_CMDName='旧' where EO_ID=?"),
                  {60.0 + i, id});
    }
    int calls = 0;
    // Throws on the second progress report, after some grades are written, to show the whole end
    // is undone, not just the rest.
    const db::Outcome failed = EndProject(o.db, p, [&](int done, int) {
        if (++calls == 2) {
            EXPECT_GT(done, 0) << "the failure should come after some grades were written";
            throw db::DbError(QStringLiteral("断电"));
        }
    });
    EXPECT_FALSE(failed);
    EXPECT_TRUE(failed.message.contains(QStringLiteral("断电")));
    // The failure leaves no transaction open on the connection, so later calls on it start clean.
    EXPECT_FALSE(o.db.inTransaction());
    EXPECT_TRUE(OpenProject(o.db, p)->now);
    EXPECT_FALSE(OpenProject(o.db, p)->ifOld);
    // All thirty grades written before the throw are rolled back to 旧.
    EXPECT_EQ(o.count(QStringLiteral(
                          "select count(*) from ExamObject where EIF_ID=? and EO_CMDName='旧'"),
                      {p}),
              30);

    // The same project can be ended again after the failure, and this time everything is written.
    ASSERT_TRUE(EndProject(o.db, p));
    EXPECT_FALSE(OpenProject(o.db, p)->now);
    EXPECT_EQ(o.count(QStringLiteral(
                          "select count(*) from ExamObject where EIF_ID=? and EO_CMDName='旧'"),
                      {p}),
              0);
    EXPECT_EQ(o.count(QStringLiteral(
                          "select count(*) from ExamObject where EIF_ID=? and EO_CMDName='良好'"),
                      {p}),
              10);
}

// A project with 2 objects, 3 tables and 10 items, each item with two scale descriptions,
// everything scored and audited.
struct ScoredProject : ProjectsDb {
    qint64 project_ = 0;
    ScoredProject() {
        const qint64 u = unit(QStringLiteral("总部"));
        const qint64 e = employee(QStringLiteral("张三"));
        // 李四 gets no object in 2025年度; after the copy is restarted he is the one employee added.
        employee(QStringLiteral("李四"));  // joined later: has no object in the old project
        project_ = project(QStringLiteral("2025年度"));
        const qint64 o1 = object(project_, 0, u);
        const qint64 o2 = object(project_, 1, e);
        // Another project's objects in between, so a copy cannot pick them up by id range.
        const qint64 other = project(QStringLiteral("其他"));
        const qint64 stray = object(other, 1, e);
        table(stray, QStringLiteral("别人的表"), 100);
        const qint64 t1 = table(o1, QStringLiteral("机构表"), 100);
        const qint64 t2 = table(o2, QStringLiteral("业绩表"), 60);
        const qint64 t3 = table(o2, QStringLiteral("能力表"), 40);
        int n = 0;
        // Tables get 4, 3 and 3 items, 10 in all. Each item gets two scale descriptions, 20 in
        // all; the first item of each table carries 40 points and the rest 20.
        for (const auto& [t, items] : {std::pair{t1, 4}, std::pair{t2, 3}, std::pair{t3, 3}})
            for (int i = 0; i < items; ++i)
                item(t, QStringLiteral("指标%1").arg(++n), i == 0 ? 40 : 20, 2);
        // Fills the design columns the copy must keep, and the score columns it must clear, for
        // both objects of the project.
        db.exec(
            QStringLiteral(
                "update ExamObject set "
                "EO_BeginFlag=-1,EO_NowPower=100,EO_AdminMan=2,EO_AdminName='修正人',"
                "EO_SelfSum=80,EO_AdminSum=85,EO_EndFlag=-1,EO_IfOneNo=-1,EO_AdminEdit=3,EO_Sum=88,"
                "EO_CMDName='良好',EO_Judge='好',EO_AdminEditMemo='加分' where EIF_ID=?"),
            {project_});
        // No where clause: every table is marked scored, the stray one included.
        db.exec(QStringLiteral(
            "update ExamTable set ET_SelfFlag=-1,ET_SelfSum=80,ET_SelfIdea='总结',ET_AdminFlag=-1,"
            "ET_AdminSum=85,ET_Modify=2,ET_Sum=87,ET_AdminIdea='意见',ET_Interview='面谈'"));
        db.exec(
            QStringLiteral("update ExamData set "
                           "ED_SelfRight=80,ED_SelfPoint=16,ED_AdminRight=90,ED_AdminPoint=18"));
        // One personal note on a table. The copy must not duplicate it: PerNote still has one row
        // afterwards.
        db.exec(QStringLiteral("insert into PerNote(ET_ID,PN_Info) values (?,'记录')"), {t2});
    }
};

TEST(Projects, CopyTakesTheDesignAndNothingScored) {
    ScoredProject o;
    const int before = o.count(QStringLiteral("select count(*) from ExamDataConsult"));
    std::vector<CopyProgress> steps;
    // The name carries leading and trailing blanks; the copy's saved name is trimmed.
    const ProjectOutcome out =
        CopyProject(o.db, o.project_, QStringLiteral("  (新)2025年度 "), QDate(2027, 1, 1),
                    QDate(2027, 12, 31), [&](const CopyProgress& p) { steps.push_back(p); });
    ASSERT_TRUE(out) << out.message.toStdString();
    EXPECT_EQ(out.message, QStringLiteral("创建成功！"));
    const qint64 n = out.id;
    const auto copy = OpenProject(o.db, n);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, QStringLiteral("(新)2025年度"));
    EXPECT_EQ(copy->beginTime, QDate(2027, 1, 1));
    EXPECT_EQ(copy->endTime, QDate(2027, 12, 31));
    // A copy is born old and not current, so it can only be started by a restart.
    EXPECT_TRUE(copy->ifOld);
    EXPECT_FALSE(copy->now);

    const QString inCopy =
        QStringLiteral(" from ExamObject o inner join ExamTable t on t.EO_ID=o.EO_ID ");
    EXPECT_EQ(o.count(QStringLiteral("select count(*) from ExamObject where EIF_ID=?"), {n}), 2);
    EXPECT_EQ(
        o.count(QStringLiteral("select count(*)") + inCopy + QStringLiteral("where o.EIF_ID=?"),
                {n}),
        3);
    EXPECT_EQ(
        o.count(QStringLiteral("select count(*)") + inCopy +
                    QStringLiteral("inner join ExamData d on d.ET_ID=t.ET_ID where o.EIF_ID=?"),
                {n}),
        10);
    // Two descriptions for each of the ten copied items; counting all rows works because the copy
    // is the only writer.
    EXPECT_EQ(o.count(QStringLiteral("select count(*) from ExamDataConsult")), before + 20);
    // Each copied item has the scale descriptions of its own original, by text.
    EXPECT_EQ(
        o.count(QStringLiteral("select count(*)") + inCopy +
                    QStringLiteral(
                        "inner join ExamData d on d.ET_ID=t.ET_ID inner join ExamDataConsult c on "
                        "c.ED_ID=d.ED_ID where o.EIF_ID=? and c.EDC_Name like d.ED_ExamContent || "
                        "' %'"),
                {n}),
        20);
    // Tables went to the copy of their own object.
    EXPECT_EQ(
        o.count(QStringLiteral("select count(*)") + inCopy +
                    QStringLiteral(
                        "where o.EIF_ID=? and o.EO_Class=1 and t.ET_Name in ('业绩表','能力表')"),
                {n}),
        2);
    // The design is kept...
    EXPECT_EQ(o.count(QStringLiteral(
                          "select count(*) from ExamObject where EIF_ID=? and EO_BeginFlag=-1 and "
                          "EO_NowPower=100 and EO_AdminMan=2 and EO_AdminName='修正人'"),
                      {n}),
              2);
    EXPECT_EQ(
        o.count(QStringLiteral("select count(*)") + inCopy +
                    QStringLiteral(
                        "inner join ExamData d on d.ET_ID=t.ET_ID where o.EIF_ID=? and d.EC_ID=3 "
                        "and d.ED_Aim='目标' and d.ED_Sum=5 and d.ED_DownEDC=-1 and t.EM_ID=7 and "
                        "t.ET_NowTotal=100 and t.ET_AcceptMan=1 and t.ET_AdminName='主评人'"),
                {n}),
        10);
    // ...and nothing scored is.
    EXPECT_EQ(o.count(QStringLiteral(
                          "select count(*) from ExamObject where EIF_ID=? and EO_SelfSum=0 and "
                          "EO_AdminSum=0 and EO_EndFlag=0 and EO_IfOneNo=0 and EO_AdminEdit=0 and "
                          "EO_Sum=0 and EO_CMDName is null and EO_Judge is null"),
                      {n}),
              2);
    EXPECT_EQ(
        o.count(
            QStringLiteral("select count(*)") + inCopy +
                QStringLiteral(
                    "where o.EIF_ID=? and t.ET_SelfFlag=0 and t.ET_AdminFlag=0 and t.ET_SelfSum=0 "
                    "and t.ET_AdminSum=0 and t.ET_Modify=0 and t.ET_Sum=0 and t.ET_SelfIdea is "
                    "null "
                    "and t.ET_Interview is null"),
            {n}),
        3);
    EXPECT_EQ(
        o.count(QStringLiteral("select count(*)") + inCopy +
                    QStringLiteral("inner join ExamData d on d.ET_ID=t.ET_ID where o.EIF_ID=? and "
                                   "d.ED_SelfRight=0 and d.ED_SelfPoint=0 and d.ED_AdminRight=0 "
                                   "and d.ED_AdminPoint=0"),
                {n}),
        10);
    // The PerNote row still numbers one: notes are not copied.
    EXPECT_EQ(o.count(QStringLiteral("select count(*) from PerNote")), 1);
    // The original is untouched.
    EXPECT_EQ(
        o.count(QStringLiteral("select count(*) from ExamObject where EIF_ID=? and EO_SelfSum=80"),
                {o.project_}),
        2);
    EXPECT_EQ(o.count(QStringLiteral("select count(*) from ExamData where ED_SelfRight=80")), 10);
    ASSERT_FALSE(steps.empty());
    // The last progress report carries full totals: 2 of 2 objects and 3 of 3 tables.
    EXPECT_EQ(steps.back().objectsDone, 2);
    EXPECT_EQ(steps.back().objectsTotal, 2);
    EXPECT_EQ(steps.back().tablesDone, 3);
    EXPECT_EQ(steps.back().tablesTotal, 3);

    // Starting the copy restarts it: only the employee it lacks is added.
    EXPECT_EQ(StartProject(o.db, n).message, QStringLiteral("当前项目为旧考核项目!"));
    const ProjectOutcome started = RestartProject(o.db, n);
    ASSERT_TRUE(started);
    EXPECT_EQ(started.units, 0);
    EXPECT_EQ(started.employees, 1);
}

TEST(Projects, CopySpanningManySlicesKeepsEveryTableWithItsObject) {
    ProjectsDb o;
    const qint64 p = o.project(QStringLiteral("大项目"));
    const qint64 other = o.project(QStringLiteral("其他"));
    // Far more objects than the ScoredProject copy handles, each table and item made unique by its
    // appraisee number n. Rows of another project are interleaved between them.
    constexpr int kObjects = 1203;
    // All 1203 chains are written in a single transaction.
    db::inTransaction(o.db, [&] {
        for (int i = 0; i < kObjects; ++i) {
            const qint64 obj = o.object(p, 1, i + 1);
            o.object(other, 1, i + 1);
            o.item(o.table(obj, QStringLiteral("T%1").arg(i + 1), 100),
                   QStringLiteral("I%1").arg(i + 1), 100, 1);
        }
    });
    const ProjectOutcome out =
        CopyProject(o.db, p, QStringLiteral("副本"), QDate(2027, 1, 1), QDate(2027, 2, 1));
    ASSERT_TRUE(out) << out.message.toStdString();
    // Table Tn belongs to the object of appraisee n, item In to table Tn, scale "In 标度1" to item
    // In.
    EXPECT_EQ(
        o.count(
            QStringLiteral(
                "select count(*) from ExamObject o inner join ExamTable t on t.EO_ID=o.EO_ID "
                "inner join ExamData d on d.ET_ID=t.ET_ID inner join ExamDataConsult c on "
                "c.ED_ID=d.ED_ID where o.EIF_ID=? and t.ET_Name='T' || o.EO_Accept and "
                "d.ED_ExamContent='I' || o.EO_Accept and c.EDC_Name=d.ED_ExamContent || ' 标度1'"),
            {out.id}),
        kObjects);
    // These fixture rows carry no scores, so nothing anywhere, in the original, the other project
    // or the copy, may be non-zero.
    EXPECT_EQ(o.count(QStringLiteral("select count(*) from ExamObject where EO_SelfSum<>0")), 0);
    EXPECT_EQ(o.count(QStringLiteral("select count(*) from ExamTable where ET_SelfSum<>0")), 0);
    EXPECT_EQ(o.count(QStringLiteral("select count(*) from ExamData where ED_SelfRight<>0")), 0);
}

// A copy that fails after it has written rows leaves no trace.
TEST(Projects, CopyFailingHalfWayLeavesNothing) {
    ScoredProject o;
    // One string of the five table counts, so a single comparison catches a row left behind in any
    // table.
    const QString counts = QStringLiteral(
        "select (select count(*) from ExamItemFlow) || '/' || (select count(*) from ExamObject) || "
        "'/' || "
        "(select count(*) from ExamTable) || '/' || (select count(*) from ExamData) || '/' || "
        "(select count(*) from ExamDataConsult)");
    const QString before = o.db.scalar(counts).toString();
    int calls = 0;
    const ProjectOutcome out =
        CopyProject(o.db, o.project_, QStringLiteral("副本"), QDate(2027, 1, 1), QDate(2027, 2, 1),
                    [&](const CopyProgress& p) {
                        if (++calls == 2) {
                            // The second progress report comes after all 3 tables are copied, so
                            // the throw happens once rows are already written.
                            EXPECT_EQ(p.tablesDone, 3);
                            throw db::DbError(QStringLiteral("磁盘已满"));
                        }
                    });
    EXPECT_FALSE(out);
    // Any failure reports the generic message, whatever the cause.
    EXPECT_EQ(out.message, QStringLiteral("创建失败，请重新尝试！"));
    EXPECT_FALSE(o.db.inTransaction());
    // Every count is as before: the project row and everything under it are rolled back.
    EXPECT_EQ(o.db.scalar(counts).toString(), before);
}

TEST(Projects, CopyRefusals) {
    ScoredProject o;
    const int projects = o.count(QStringLiteral("select count(*) from ExamItemFlow"));
    const struct {
        const char* name;
        QDate begin, end;
        qint64 old;
        const char* message;
        ProjectField field;
    } cases[] = {
        {"  ", QDate(2027, 1, 1), QDate(2027, 2, 1), o.project_, "请输入考核名称！",
         ProjectField::Name},
        {"新", QDate(2027, 1, 1), QDate(), o.project_, "请确定结束时间!", ProjectField::EndTime},
        {"新", QDate(2027, 2, 1), QDate(2027, 1, 1), o.project_, "结束时间不能早于起始时间!",
         ProjectField::EndTime},
        {"新", QDate(), QDate(2027, 1, 1), o.project_, "创建失败，请重新尝试！",
         ProjectField::None},
        {"新", QDate(2027, 1, 1), QDate(2027, 2, 1), 9999, "创建失败，请重新尝试！",
         ProjectField::None},
    };
    for (const auto& c : cases) {
        const ProjectOutcome out =
            CopyProject(o.db, c.old, QString::fromUtf8(c.name), c.begin, c.end);
        EXPECT_FALSE(out) << c.message;
        EXPECT_EQ(out.message, QString::fromUtf8(c.message));
        EXPECT_EQ(out.field, c.field) << c.message;
    }
    // No refusal leaves a project row behind.
    EXPECT_EQ(o.count(QStringLiteral("select count(*) from ExamItemFlow")), projects);
}

TEST(Projects, SaveChecksNameAndPeriod) {
    ProjectsDb o;
    const struct {
        const char* name;
        QDate begin, end;
        const char* message;  // "" when saved
        ProjectField field;
    } cases[] = {
        {" ", QDate(2026, 1, 1), QDate(2026, 2, 1), "名称不能为空!", ProjectField::Name},
        {"年度", QDate(2026, 1, 1), QDate(), "请确定结束时间!", ProjectField::EndTime},
        {"年度", QDate(2026, 3, 1), QDate(2026, 2, 1), "结束时间不能早于起始时间!",
         ProjectField::EndTime},
        {"年度", QDate(2026, 3, 1), QDate(2026, 3, 1), "", ProjectField::None},
        {"年度", QDate(), QDate(2026, 3, 1), "", ProjectField::None},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh NewProject row and only its name and dates are changed.
        ProjectRow row = NewProject(QDate(2026, 1, 1));
        row.name = QString::fromUtf8(c.name);
        row.beginTime = c.begin;
        row.endTime = c.end;
        const ProjectOutcome out = SaveProject(o.db, row);
        EXPECT_EQ(out.ok, QByteArray(c.message).isEmpty()) << c.message;
        EXPECT_EQ(out.message, QString::fromUtf8(c.message));
        EXPECT_EQ(out.field, c.field);
    }
    // Only the last two cases save: a one-day period, and a missing begin date.
    EXPECT_EQ(ListProjects(o.db).size(), 2u);

    // Editing keeps the flags and trims the name.
    const qint64 id = o.project(QStringLiteral("旧名"), true);
    ProjectRow row = *OpenProject(o.db, id);
    row.name = QStringLiteral(" 新名 ");
    row.endTime = QDate(2027, 6, 30);
    ASSERT_TRUE(SaveProject(o.db, row));
    const ProjectRow saved = *OpenProject(o.db, id);
    EXPECT_EQ(saved.name, QStringLiteral("新名"));
    EXPECT_EQ(saved.endTime, QDate(2027, 6, 30));
    EXPECT_TRUE(saved.ifOld);
    // NewProject takes its begin date from the argument.
    EXPECT_EQ(NewProject(QDate(2026, 5, 4)).beginTime, QDate(2026, 5, 4));
}

TEST(Projects, DeleteRefusesTheCurrentProjectAndHidesOthers) {
    SmallOrg o;
    const qint64 a = o.project(QStringLiteral("甲"));
    const qint64 b = o.project(QStringLiteral("乙"));
    ASSERT_TRUE(StartProject(o.db, a));
    const db::Outcome refused = DeleteProject(o.db, a);
    EXPECT_FALSE(refused);
    // The current project cannot be deleted; it must be ended first.
    EXPECT_EQ(refused.message, QStringLiteral("当前项目正在考核中,不能删除!"));
    ASSERT_TRUE(EndProject(o.db, a));
    ASSERT_TRUE(DeleteProject(o.db, a));
    ASSERT_TRUE(DeleteProject(o.db, b));
    EXPECT_TRUE(ListProjects(o.db).empty());
    // The rows stay in the database.
    EXPECT_TRUE(OpenProject(o.db, a)->isDel);
    EXPECT_EQ(o.objects(a, 1), 4);
}

TEST(Projects, ListShowsLiveProjectsOldestFirstWithTheirFlags) {
    SmallOrg o;
    const qint64 a = o.project(QStringLiteral("甲"));
    const qint64 b = o.project(QStringLiteral("乙"), true);
    const qint64 c = o.project(QStringLiteral("丙"));
    // 丙 is deleted before anything is listed, so only 甲 and 乙 remain.
    ASSERT_TRUE(DeleteProject(o.db, c));
    ASSERT_TRUE(StartProject(o.db, a));
    const auto rows = ListProjects(o.db);
    ASSERT_EQ(rows.size(), 2u);
    // 甲 was created before 乙 and comes first; each row carries its own current and old flags and
    // dates.
    EXPECT_EQ(rows[0].id, a);
    EXPECT_TRUE(rows[0].now);
    EXPECT_EQ(rows[1].id, b);
    EXPECT_TRUE(rows[1].ifOld);
    EXPECT_FALSE(rows[1].now);
    EXPECT_EQ(rows[0].beginTime, QDate(2026, 1, 1));
    EXPECT_EQ(rows[0].endTime, QDate(2026, 12, 31));
}

}  // namespace
}  // namespace zelta::test
