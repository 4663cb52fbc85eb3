/*
 * Checks the read-only lookups of the app layer against a fresh test database: mapping a score to
 * a band of the active grade template, listing finished assessment projects, and listing the
 * scales of a KPI or of an assessment item. Each test seeds only the rows it needs, through raw
 * SQL or the AppTestData helpers, and then compares names, ids and order. The grade cases also
 * pull in RoundGradeScore, because a final score is rounded to a whole number before its band is
 * looked up.
 */
#include <gtest/gtest.h>

#include "AppTestData.h"
#include "app/Lookups.h"
#include "app/Rounding.h"
#include "support/TestDatabase.h"

using namespace zelta;

TEST(GradeByScore, BoundaryScoresBelongToTheLowerBand) {
    test::TestDatabase t;
    // An inactive template with other bands must not be looked at.
    test::addGradeTemplate(t.db(), QStringLiteral("旧模板"), false,
                           {{"甲", 100, 50}, {"乙", 50, 0}});
    // Only this template is active, so only its three bands (upper, lower) take part: 优秀 100–90,
    // 良好 90–80 and 合格 80–60.
    test::addGradeTemplate(t.db(), QStringLiteral("当前模板"), true,
                           {{"优秀", 100, 90}, {"良好", 90, 80}, {"合格", 80, 60}});
    // Band ids are read back in CMD_ID order, which here matches the insertion order 优秀, 良好, 合格,
    // so ids[0], ids[1] and ids[2] line up with the names below.
    const auto ids =
        t.db().select(QStringLiteral("select CMD_ID,CMD_Name from CMDetail where CMD_Name in "
                                     "('优秀','良好','合格') order by CMD_ID"));
    ASSERT_EQ(ids.size(), 3u);
    const qint64 excellent = ids[0].id(QStringLiteral("CMD_ID"));
    const qint64 good = ids[1].id(QStringLiteral("CMD_ID"));
    const qint64 pass = ids[2].id(QStringLiteral("CMD_ID"));

    struct Case {
        int score;
        const char* name;
        qint64 id;
    };
    // A score belongs to the band whose upper bound it reaches and whose lower bound it passes, so
    // 90 is 良好 and 80 is 合格. 60, the lowest lower bound, still counts as 合格. 59, 101, 0 and -5 all
    // give the name 无 and the id -1.
    const Case cases[] = {
        {100, "优秀", excellent}, {95, "优秀", excellent}, {91, "优秀", excellent},
        {90, "良好", good},       {85, "良好", good},      {81, "良好", good},
        {80, "合格", pass},       {60, "合格", pass},      {59, "无", -1},
        {101, "无", -1},          {0, "无", -1},           {-5, "无", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::GradeNameByScore(t.db(), c.score), QString::fromUtf8(c.name))
            << "score " << c.score;
        EXPECT_EQ(app::GradeIdByScore(t.db(), c.score), c.id) << "score " << c.score;
    }
    // A final score is rounded before the lookup: 89.5 goes up to 90, the boundary.
    EXPECT_EQ(app::GradeNameByScore(t.db(), app::RoundGradeScore(89.5)), QStringLiteral("良好"));
    // 90.5 rounds half to even, down to 90, so it stays in 良好; 90.51 is past the half, rounds to
    // 91 and reaches 优秀.
    EXPECT_EQ(app::GradeNameByScore(t.db(), app::RoundGradeScore(90.5)), QStringLiteral("良好"));
    EXPECT_EQ(app::GradeNameByScore(t.db(), app::RoundGradeScore(90.51)), QStringLiteral("优秀"));
}

TEST(GradeByScore, TwoBandsFromTheExample) {
    test::TestDatabase t;
    test::addGradeTemplate(t.db(), QStringLiteral("模板"), true,
                           {{"90-100", 100, 90}, {"80-90", 90, 80}});
    // 90 sits on the boundary the two bands share and goes to the lower one; 79 is below every
    // band.
    EXPECT_EQ(app::GradeNameByScore(t.db(), 90), QStringLiteral("80-90"));
    EXPECT_EQ(app::GradeNameByScore(t.db(), 91), QStringLiteral("90-100"));
    EXPECT_EQ(app::GradeNameByScore(t.db(), 79), QStringLiteral("无"));
    EXPECT_EQ(app::GradeIdByScore(t.db(), 79), -1);
}

TEST(GradeByScore, NoActiveTemplateGivesNone) {
    test::TestDatabase t;
    EXPECT_EQ(app::GradeNameByScore(t.db(), 90), QStringLiteral("无"));
    EXPECT_EQ(app::GradeIdByScore(t.db(), 90), -1);
    // A template that is not enabled is ignored even though its bands cover every score from 0 to
    // 100.
    test::addGradeTemplate(t.db(), QStringLiteral("未启用"), false,
                           {{"优秀", 100, 90}, {"良好", 90, 0}});
    for (int score : {0, 50, 90, 95, 100}) {
        EXPECT_EQ(app::GradeNameByScore(t.db(), score), QStringLiteral("无"));
        EXPECT_EQ(app::GradeIdByScore(t.db(), score), -1);
    }
}

TEST(ListFinishedProjects, LeavesOutCurrentAndDeletedProjects) {
    test::TestDatabase t;
    auto add = [&](const char* name, int now, int del, const char* begin) {
        return t.db().insertReturning(
            QStringLiteral(
                "insert into "
                "ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,EIF_NowFlag,EIF_IfOld,EIF_IsDel) "
                "values (?,?,?,?,0,?)"),
            {QString::fromUtf8(name), QString::fromLatin1(begin), QStringLiteral("2023-12-31"), now,
             del},
            QStringLiteral("EIF_ID"));
    };
    // Of the four projects only a and b are finished: the 2024 one has EIF_NowFlag set and the
    // voided one has EIF_IsDel set. a was inserted first and also begins earlier, so both orders
    // put it at rows[0].
    const qint64 a = add("2022年度考核", 0, 0, "2022-01-01");
    add("2024年度考核", 1, 0, "2024-01-01");
    add("作废的考核", 0, 1, "2023-03-01");
    const qint64 b = add("2023年度考核", 0, 0, "2023-01-01");
    const auto rows = app::ListFinishedProjects(t.db());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].eifId, a);
    EXPECT_EQ(rows[0].name, QStringLiteral("2022年度考核"));
    EXPECT_EQ(rows[0].beginTime, QStringLiteral("2022-01-01"));
    EXPECT_EQ(rows[0].endTime, QStringLiteral("2023-12-31"));
    EXPECT_EQ(rows[1].eifId, b);
}

TEST(ListScales, BelongToTheirOwnerInEntryOrder) {
    test::TestDatabase t;
    // Three scales are added for indicator 7 and one for indicator 8; ListKpiScales(7) must return
    // only the three, in the order they were inserted.
    for (const char* text : {"完成率100%以上", "完成率90%-100%", "完成率90%以下"})
        t.db().exec(
            QStringLiteral("insert into ContentConsult(EC_ID,CCo_Name,CCo_Exp) values (7,?,0)"),
            {QString::fromUtf8(text)});
    t.db().exec(QStringLiteral(
        "insert into ContentConsult(EC_ID,CCo_Name,CCo_Exp) values (8,'别的指标',0)"));
    t.db().exec(QStringLiteral(
        "insert into ExamDataConsult(ED_ID,EDC_Name,EDC_Exp) values (3,'按时完成',2.5)"));
    const auto kpi = app::ListKpiScales(t.db(), 7);
    ASSERT_EQ(kpi.size(), 3u);
    EXPECT_EQ(kpi[0].text, QStringLiteral("完成率100%以上"));
    EXPECT_EQ(kpi[2].text, QStringLiteral("完成率90%以下"));
    const auto item = app::ListItemScales(t.db(), 3);
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(item[0].text, QStringLiteral("按时完成"));
    EXPECT_DOUBLE_EQ(item[0].value, 2.5);
    // An item with no scale rows gives an empty list rather than a failure.
    EXPECT_TRUE(app::ListItemScales(t.db(), 4).empty());
}
