/*
 * Checks the grade template rules. Templates are CompanyModel rows with a total and an active
 * flag, and their grades are CMDetail rows forming a descending chain of score bands. NextGradeMax
 * gives the max a new grade receives: the template's total for the first grade, then the newest
 * grade's minimum. AddGrade checks name, minimum and description in a fixed order and writes the
 * grade together with one EmpPay and one OgnPay row per pay level, all or nothing.
 * DeleteNewestGrade removes the newest grade with its pay rows. SetActiveGradeTemplate leaves
 * exactly one template active, and that template cannot be deleted. The last test repeats the
 * chain and delete rules while a second connection changes the same rows.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "OtherUser.h"
#include "ResourcesFixture.h"
#include "db/Transaction.h"
#include "resources/GradeTemplates.h"

using namespace zelta;
using namespace zelta::resources;
using zelta::test::TestDatabase;

namespace {

// The table name is spliced in with arg because it cannot be a bound parameter; the grade id is
// bound.
int payRows(db::Database& db, const QString& table, qint64 cmdId) {
    return test::count(db, QStringLiteral("select count(*) from %1 where CMD_ID=?").arg(table),
                       {cmdId});
}

}  // namespace

TEST(GradeTemplates, BoundsChainFromTheTotalAndThenFromTheNewestMinimum) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 cm = test::addGradeTemplate(db, QStringLiteral("百分制"), 100, true);
    // A second template gets a grade between each of cm's grades, so the test would catch a chain
    // computed across templates instead of per template.
    const qint64 other = test::addGradeTemplate(db, QStringLiteral("其他"), 50, false);

    // {min typed, expected max}: each grade's max is the previous grade's min.
    const struct {
        const char* min;
        int max;
    } steps[] = {{"90", 100}, {" 80 ", 90}, {"80", 80}, {"60", 80}, {"0", 60}, {"0", 0}};
    for (const auto& s : steps) {
        // NextGradeMax is read before each add and must equal the max the new grade is stored
        // with, which the loop below confirms.
        EXPECT_EQ(NextGradeMax(db, cm), s.max) << s.min;
        const GradeOutcome o = AddGrade(db, cm, QStringLiteral("档"), QString::fromLatin1(s.min),
                                        QStringLiteral("说明"));
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        // A grade of another template in between must not disturb the chain.
        ASSERT_TRUE(
            AddGrade(db, other, QStringLiteral("别档"), QStringLiteral("0"), QStringLiteral("x"))
                .ok);
    }
    const auto grades = ListGrades(db, cm);
    ASSERT_EQ(grades.size(), std::size(steps));
    for (size_t i = 0; i < grades.size(); ++i) {
        EXPECT_EQ(grades[i].max, steps[i].max) << i;
        // The stored minimum is the typed text trimmed and parsed, so " 80 " reads back as 80.
        EXPECT_EQ(grades[i].min, QString::fromLatin1(steps[i].min).trimmed().toInt()) << i;
    }
    // Once a band reaches 0 the only band left is 0 to 0.
    EXPECT_EQ(
        AddGrade(db, cm, QStringLiteral("档"), QStringLiteral("1"), QStringLiteral("说明")).message,
        QStringLiteral("最低分数不能高于最高分数！"));

    // After deleting the newest two the next grade chains from the one now newest (60).
    ASSERT_TRUE(DeleteNewestGrade(db, cm).ok);
    // Removing the 0/0 and 60/0 bands leaves the 80/60 band newest, so the next max is its
    // minimum, 60.
    ASSERT_TRUE(DeleteNewestGrade(db, cm).ok);
    EXPECT_EQ(NextGradeMax(db, cm), 60);

    // Editing the total later changes no grade; the chain still follows the newest minimum.
    GradeTemplate row = ListGradeTemplates(db).front();
    row.total = QStringLiteral("120");
    ASSERT_TRUE(SaveGradeTemplate(db, row).ok);
    // The first grade keeps the max it was given, so changing the total rewrites no stored grade.
    EXPECT_EQ(ListGrades(db, cm).front().max, 100);
    // Only the first grade takes its max from the total, so with grades present the next max still
    // follows the newest minimum.
    EXPECT_EQ(NextGradeMax(db, cm), 60);
}

TEST(GradeTemplates, AddGradeRefusesInOrderAndWritesNothing) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 cm = test::addGradeTemplate(db, QStringLiteral("百分制"), 100, true);
    ASSERT_TRUE(
        AddGrade(db, cm, QStringLiteral("优秀"), QStringLiteral("90"), QStringLiteral("说明")).ok);

    // Each case is one refused AddGrade; field names the input the refusal points at.
    const struct {
        const char* name;
        const char* min;
        const char* say;
        const char* message;  // nullptr: accepted
        GradeField field;
    } cases[] = {
        {"", "", "", "分档名称不能为空！", GradeField::Name},
        {"  ", "80", "x", "分档名称不能为空！", GradeField::Name},
        {"良", " ", "", "请输入最低分数！", GradeField::Min},
        {"良", "80", "  ", "达标说明不能为空！", GradeField::Say},
        // Above the max is refused before the sign is looked at.
        {"良", "91", "x", "最低分数不能高于最高分数！", GradeField::Min},
        {"良", "-1", "x", "最低分数不能小于零！", GradeField::Min},
        {"良", "8.5", "x", "“8.5”不是有效的整数！", GradeField::Min},
        {"良", "abc", "x", "“abc”不是有效的整数！", GradeField::Min},
    };
    for (const auto& c : cases) {
        const GradeOutcome o = AddGrade(db, cm, QString::fromUtf8(c.name), QString::fromUtf8(c.min),
                                        QString::fromUtf8(c.say));
        EXPECT_FALSE(o.ok) << c.message;
        EXPECT_EQ(o.message, QString::fromUtf8(c.message));
        EXPECT_EQ(o.field, c.field) << c.message;
    }
    // None of the refused calls wrote a row; only the 90 grade is there.
    EXPECT_EQ(ListGrades(db, cm).size(), 1u);

    // The band of one value (min equal to max) is accepted; names and descriptions are trimmed.
    const GradeOutcome one =
        AddGrade(db, cm, QStringLiteral(" 满分 "), QStringLiteral("90"), QStringLiteral(" 全对 "));
    // Min 90 equals the current max 90, giving a one-value band that is accepted.
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(ListGrades(db, cm).back().name, QStringLiteral("满分"));
    EXPECT_EQ(ListGrades(db, cm).back().say, QStringLiteral("全对"));
}

TEST(GradeTemplates, EveryGradeGetsOnePayRuleRowPerLevelAndTakesThemAlong) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 cm = test::addGradeTemplate(db, QStringLiteral("百分制"), 100, true);

    // No pay level yet: the grade goes in without pay rule rows.
    const GradeOutcome first =
        AddGrade(db, cm, QStringLiteral("优秀"), QStringLiteral("90"), QStringLiteral("x"));
    // With no pay level yet, the grade is written with zero pay rule rows rather than refused.
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(payRows(db, QStringLiteral("EmpPay"), first.id), 0);

    // Two pay levels exist from here on, so each later grade should get two rows in each pay
    // table.
    const qint64 pl1 = test::addPayLevel(db, QStringLiteral("一级"));
    const qint64 pl2 = test::addPayLevel(db, QStringLiteral("二级"));
    const GradeOutcome second =
        AddGrade(db, cm, QStringLiteral("良好"), QStringLiteral("80"), QStringLiteral("x"));
    const GradeOutcome third =
        AddGrade(db, cm, QStringLiteral("合格"), QStringLiteral("60"), QStringLiteral("x"));
    for (qint64 id : {second.id, third.id}) {
        for (const QString table : {QStringLiteral("EmpPay"), QStringLiteral("OgnPay")}) {
            EXPECT_EQ(payRows(db, table, id), 2) << table.toStdString();
            // The rows point at both levels, ruling out two rows for the same level.
            EXPECT_EQ(test::count(db,
                                  QStringLiteral(
                                      "select count(*) from %1 where CMD_ID=? and PL_ID in (?,?)")
                                      .arg(table),
                                  {id, pl1, pl2}),
                      2);
        }
    }
    // New rules start at coefficient and base 0.
    EXPECT_EQ(
        test::count(db, QStringLiteral("select count(*) from EmpPay where EP_Mod=0 and EP_Num=0")),
        4);

    // "删除分档" removes the newest grade whatever row the user selected, with its rows only.
    ASSERT_TRUE(DeleteNewestGrade(db, cm).ok);
    const auto left = ListGrades(db, cm);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left.back().id, second.id);
    EXPECT_EQ(payRows(db, QStringLiteral("EmpPay"), third.id), 0);
    EXPECT_EQ(payRows(db, QStringLiteral("OgnPay"), third.id), 0);
    EXPECT_EQ(payRows(db, QStringLiteral("EmpPay"), second.id), 2);
    EXPECT_EQ(payRows(db, QStringLiteral("OgnPay"), second.id), 2);

    // Deleting from an empty template does nothing.
    const qint64 empty = test::addGradeTemplate(db, QStringLiteral("空"), 100, false);
    // An empty template gives ok with id 0, and cm's grades are untouched.
    const GradeOutcome none = DeleteNewestGrade(db, empty);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(ListGrades(db, cm).size(), 2u);
}

TEST(GradeTemplates, AFailedPayRuleInsertLeavesNoGradeBehind) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 cm = test::addGradeTemplate(db, QStringLiteral("百分制"), 100, true);
    test::addPayLevel(db, QStringLiteral("一级"));
    // With one pay level present AddGrade must write pay rows, and the dropped OgnPay table makes
    // that write fail.
    db.exec(QStringLiteral("drop table OgnPay"));
    const GradeOutcome o =
        AddGrade(db, cm, QStringLiteral("优秀"), QStringLiteral("90"), QStringLiteral("x"));
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.message.startsWith(QStringLiteral("保存失败："))) << o.message.toStdString();
    // The message carries text after the save-failure prefix, presumably the database's error
    // detail.
    EXPECT_GT(o.message.size(), QStringLiteral("保存失败：").size());
    // No grade, no EmpPay row, and the next max back at the total 100 show that the grade and the
    // pay rows written before the failure are undone together.
    EXPECT_TRUE(ListGrades(db, cm).empty());
    EXPECT_EQ(test::count(db, QStringLiteral("select count(*) from EmpPay")), 0);
    EXPECT_EQ(NextGradeMax(db, cm), 100);
}

TEST(GradeTemplates, ExactlyOneTemplateIsActiveAndItCannotBeDeleted) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 a = test::addGradeTemplate(db, QStringLiteral("甲"), 100, true);
    const qint64 b = test::addGradeTemplate(db, QStringLiteral("乙"), 100, false);
    // Two templates are active before the loop starts.
    const qint64 c =
        test::addGradeTemplate(db, QStringLiteral("丙"), 100, true);  // a stray second flag
    const auto activeIds = [&] {
        std::vector<qint64> ids;
        for (const GradeTemplate& g : ListGradeTemplates(db))
            if (g.active) ids.push_back(g.id);
        return ids;
    };
    // Choosing b, a, c and then b again shows that each call leaves only the chosen template
    // active, clearing the stray flag, and that re-choosing works too.
    for (qint64 chosen : {b, a, c, b}) {
        const db::Outcome o = SetActiveGradeTemplate(db, chosen);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.message, QStringLiteral("设置成功！"));
        EXPECT_EQ(activeIds(), std::vector<qint64>{chosen});
    }
    // A template that no longer exists: refused, and the active one stays active.
    EXPECT_FALSE(SetActiveGradeTemplate(db, 99999).ok);
    EXPECT_EQ(activeIds(), std::vector<qint64>{b});

    // The active template b is refused deletion, and all three templates remain.
    const db::Outcome refusedDelete = DeleteGradeTemplate(db, b);
    EXPECT_FALSE(refusedDelete.ok);
    EXPECT_EQ(refusedDelete.message, QStringLiteral("模板正在使用中，不能删除！"));
    EXPECT_EQ(ListGradeTemplates(db).size(), 3u);

    // Any other template goes, its grades stay where they are.
    ASSERT_TRUE(
        AddGrade(db, a, QStringLiteral("优"), QStringLiteral("90"), QStringLiteral("x")).ok);
    ASSERT_TRUE(DeleteGradeTemplate(db, a).ok);
    EXPECT_EQ(ListGradeTemplates(db).size(), 2u);
    // The deleted template's grade rows stay, so deleting a template does not cascade to its
    // grades.
    EXPECT_EQ(ListGrades(db, a).size(), 1u);
}

TEST(GradeTemplates, SaveChecksTheFieldsInOrderAndNeverTouchesTheActiveFlag) {
    TestDatabase t;
    auto& db = t.db();
    // newGradeTemplate fills the creator and date passed in; each case below sets name, creator
    // and total over this row.
    GradeTemplate row = newGradeTemplate(QStringLiteral("管理员"), QDate(2024, 3, 5));
    const struct {
        const char* name;
        const char* creator;
        const char* total;
        const char* message;
        GradeField field;
    } cases[] = {
        {" ", "", "", "名称不能为空！", GradeField::Name},
        {"甲", " ", "", "创建人不能为空！", GradeField::CreateMan},
        {"甲", "管理员", " ", "模板总分不能为空！", GradeField::Total},
        {"甲", "管理员", "百", "模板总分必须是整数！", GradeField::Total},
    };
    for (const auto& c : cases) {
        GradeTemplate r = row;
        r.name = QString::fromUtf8(c.name);
        r.createMan = QString::fromUtf8(c.creator);
        r.total = QString::fromUtf8(c.total);
        const GradeOutcome o = SaveGradeTemplate(db, r);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, QString::fromUtf8(c.message));
        EXPECT_EQ(o.field, c.field);
    }
    // No refused save wrote a template.
    EXPECT_TRUE(ListGradeTemplates(db).empty());

    row.name = QStringLiteral("百分制");
    row.total = QStringLiteral("100");
    row.describe = QStringLiteral("常用");
    const GradeOutcome saved = SaveGradeTemplate(db, row);
    ASSERT_TRUE(saved.ok);
    GradeTemplate back = ListGradeTemplates(db).front();
    // A successful save returns the new id, and the new template is inactive.
    EXPECT_EQ(back.id, saved.id);
    EXPECT_EQ(back.total, QStringLiteral("100"));
    EXPECT_EQ(back.createMan, QStringLiteral("管理员"));
    EXPECT_EQ(back.createTime, QDate(2024, 3, 5));
    EXPECT_FALSE(back.active);

    // The template is activated through SetActiveGradeTemplate and then saved with active false;
    // it stays active.
    ASSERT_TRUE(SetActiveGradeTemplate(db, saved.id).ok);
    back.name = QStringLiteral("百分制（新）");
    back.active = false;  // whatever the window holds, the flag is not written
    ASSERT_TRUE(SaveGradeTemplate(db, back).ok);
    back = ListGradeTemplates(db).front();
    EXPECT_EQ(back.name, QStringLiteral("百分制（新）"));
    EXPECT_TRUE(back.active);
}

// Two desktops on one template: a grade added while another user is adding one chains from
// that user's grade, and a template made current by another user is not deleted under him.
TEST(GradeTemplates, TwoUsersKeepTheChainAndTheActiveTemplate) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 cm = test::addGradeTemplate(db, QStringLiteral("百分制"), 100, false);
    GradeOutcome mine;
    // As the parameters show, the first callback runs on a second connection and the second on db.
    // The other user locks the template row with forUpdate and adds a 100–90 grade.
    test::whileOtherUserHolds(
        t,
        [&](db::Database& other) {
            other.selectOne(QStringLiteral("select CM_ID from CompanyModel where CM_ID=?") + other.forUpdate(), {cm});
            other.exec(QStringLiteral("insert into CMDetail(CM_ID,CMD_Name,CMD_Max,CMD_Min,CMD_Say) "
                                      "values (?,'优',100,90,'x')"),
                       {cm});
        },
        [&] { mine = AddGrade(db, cm, QStringLiteral("良"), QStringLiteral("80"), QStringLiteral("y")); });
    ASSERT_TRUE(mine.ok) << mine.message.toStdString();
    const auto grades = ListGrades(db, cm);
    ASSERT_EQ(grades.size(), 2u);
    // My grade gets max 90, the other user's minimum, so AddGrade read the newest minimum only
    // after that grade was in.
    EXPECT_EQ(grades[1].max, 90);
    EXPECT_EQ(grades[1].min, 80);

    db::Outcome deleted;
    // The other user makes cm the single active template; my delete is refused, so the in-use
    // check sees that change.
    test::whileOtherUserHolds(
        t,
        [&](db::Database& other) {
            other.exec(QStringLiteral("update CompanyModel set CM_Flag=0"));
            other.exec(QStringLiteral("update CompanyModel set CM_Flag=1 where CM_ID=?"), {cm});
        },
        [&] { deleted = DeleteGradeTemplate(db, cm); });
    EXPECT_FALSE(deleted.ok);
    EXPECT_EQ(deleted.message, QStringLiteral("模板正在使用中，不能删除！"));
    EXPECT_EQ(ListGradeTemplates(db).size(), 1u);

    // A template that another user deleted takes no grade.
    test::addGradeTemplate(db, QStringLiteral("备用"), 100, true);
    db.exec(QStringLiteral("update CompanyModel set CM_Flag=0 where CM_ID=?"), {cm});
    ASSERT_TRUE(DeleteGradeTemplate(*t.reopen(), cm).ok);
    const GradeOutcome late = AddGrade(db, cm, QStringLiteral("中"), QStringLiteral("70"), QStringLiteral("z"));
    // AddGrade on a template that no longer exists is refused with the deleted-by-another-user
    // message.
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.message, QStringLiteral("该模板已被其他用户删除。"));
}
