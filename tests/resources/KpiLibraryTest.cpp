/*
 * Tests the KPI library against a fresh test database per test. The functions under test create
 * KPIs under a class node, validate and save them, file them in the two classification trees, and
 * list them by tree, node, viewer and scope. They also keep scales per KPI, build list filters
 * from the filter window's choices, and search by keyword. Each test builds the rows it needs,
 * then reads them back through the same library.
 */
#include <gtest/gtest.h>

#include "ResourcesFixture.h"
#include "resources/KpiLibrary.h"

using namespace zelta;
using namespace zelta::resources;
using zelta::test::TestDatabase;

TEST(KpiLibrary, NewKpisAreFiledUnderTheLoadedClassOfTheirTree) {
    TestDatabase t;
    auto& db = t.db();
    const org::TreeNode rootA = test::classRoot(db, org::TreeKind::KpiClassA);
    const org::TreeNode rootB = test::classRoot(db, org::TreeKind::KpiClassB);
    const org::TreeNode a =
        test::addClass(db, org::TreeKind::KpiClassA, rootA, QStringLiteral("A"));
    const org::TreeNode b =
        test::addClass(db, org::TreeKind::KpiClassB, rootB, QStringLiteral("B"));

    // A tree's root is not a class: NewKPI refuses it with a message naming that tree, and only a
    // node below the root yields a KPI.
    EXPECT_EQ(NewKPI(org::TreeKind::KpiClassA, rootA, t.adminId()).refusal,
              QStringLiteral("新增失败,无法确定指标分类A!"));
    EXPECT_EQ(NewKPI(org::TreeKind::KpiClassB, rootB, t.adminId()).refusal,
              QStringLiteral("新增失败,无法确定指标分类B!"));

    // Dereferencing `.kpi` relies on `b` being a real class of tree B, so NewKPI returned a KPI
    // rather than a refusal.
    Kpi k = *NewKPI(org::TreeKind::KpiClassB, b, t.adminId()).kpi;
    k.name = QStringLiteral("  ");
    // A name of blanks only counts as empty: the save is refused and `k.id` stays 0, so no row was
    // written.
    EXPECT_EQ(SaveKPI(db, k).message, QStringLiteral("名称不能为空!"));
    EXPECT_EQ(k.id, 0);
    k.name = QStringLiteral("客户满意度");
    k.memo = QStringLiteral("季度调查的平均分");
    ASSERT_TRUE(SaveKPI(db, k).ok);
    // A successful first save writes the new row's id back into `k`, which the later
    // AssignKPIClass and edit calls depend on.
    ASSERT_NE(k.id, 0);

    // Filed in tree B only; the class selection then files it in tree A too.
    auto listed = LoadKPIList(db, org::TreeKind::KpiClassB, b.id, t.adminId(), 1);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].creator, t.adminId());
    // NewKPI filed it only under `b`, so its class in tree A is still unset.
    EXPECT_FALSE(listed[0].classA.has_value());
    EXPECT_FALSE(listed[0].isPublic);
    // Even the widest scope, 3, finds nothing under `a`, because the KPI is not filed in tree A
    // yet.
    EXPECT_TRUE(LoadKPIList(db, org::TreeKind::KpiClassA, a.id, t.adminId(), 3).empty());

    // Assigning to tree A's root fails, as NewKPI did above: only a class below it is accepted.
    EXPECT_FALSE(AssignKPIClass(db, k.id, org::TreeKind::KpiClassA, rootA).ok);
    ASSERT_TRUE(AssignKPIClass(db, k.id, org::TreeKind::KpiClassA, a).ok);
    EXPECT_EQ(LoadKPIList(db, org::TreeKind::KpiClassA, a.id, t.adminId(), 1).size(), 1u);
    listed = LoadKPIList(db, org::TreeKind::KpiClassB, b.id, t.adminId(), 1);
    ASSERT_EQ(listed.size(), 1u);
    // The row listed from tree B now reports the class of tree A as well.
    EXPECT_EQ(listed[0].classA, a.id);

    // Moving it to another class of tree B drops it from the one loaded.
    const org::TreeNode b2 =
        test::addClass(db, org::TreeKind::KpiClassB, rootB, QStringLiteral("B2"));
    // Reassigning within tree B replaces `b` with `b2`, so listing `b` comes back empty.
    ASSERT_TRUE(AssignKPIClass(db, k.id, org::TreeKind::KpiClassB, b2).ok);
    EXPECT_TRUE(LoadKPIList(db, org::TreeKind::KpiClassB, b.id, t.adminId(), 1).empty());

    // Edits keep class and creator.
    k.name = QStringLiteral("客户满意度（季度）");
    k.isPublic = true;
    ASSERT_TRUE(SaveKPI(db, k).ok);
    // Viewer 0 with scope 1 still sees the row, since it is now public.
    listed = LoadKPIList(db, org::TreeKind::KpiClassA, a.id, 0, 1);  // public: visible to anybody
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, QStringLiteral("客户满意度（季度）"));
    // SaveKPI wrote the new name but left the class from AssignKPIClass and the original creator
    // untouched.
    EXPECT_EQ(listed[0].classB, b2.id);
    EXPECT_EQ(listed[0].creator, t.adminId());
}

TEST(KpiLibrary, ScalesAreKeptPerKpiAndOutliveTheirKpi) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 ec = test::addKpi(db, QStringLiteral("出勤"), 0, 0, true, 0);
    // The second KPI gets one scale of its own, to show that deleting ec's scales leaves it alone.
    const qint64 other =
        test::addKpi(db, QStringLiteral("其他"), 0, 0, true, 0, {QStringLiteral("别的")});
    // Id 0 marks a new scale, so the first two saves insert rows.
    Scale s1{0, ec, QStringLiteral("全勤：满分"), 0};
    Scale s2{0, ec, QStringLiteral("缺勤一天扣5分"), 0};
    SaveScale(db, s1);
    SaveScale(db, s2);
    s1.name = QStringLiteral("全勤：10分");
    SaveScale(db, s1);
    auto scales = LoadScales(db, ec);
    // Two rows after three saves: the resave of `s1` updated its row instead of adding one.
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_EQ(scales[0].name, QStringLiteral("全勤：10分"));
    EXPECT_EQ(scales[1].name, QStringLiteral("缺勤一天扣5分"));
    DeleteScale(db, scales[0].id);
    EXPECT_EQ(LoadScales(db, ec).size(), 1u);
    // Deleting one scale of `ec` leaves the other KPI's single scale in place.
    EXPECT_EQ(LoadScales(db, other).size(), 1u);

    // DeleteKPI removes the ExamContent row, yet the one remaining scale of `ec` is still listed.
    DeleteKPI(db, ec);
    EXPECT_EQ(
        test::count(db, QStringLiteral("select count(*) from ExamContent where EC_ID=?"), {ec}), 0);
    EXPECT_EQ(LoadScales(db, ec).size(), 1u);
}

TEST(KpiLibrary, FilterExpressionsAndTheRowsTheyKeep) {
    // Three KPIs with ids 1 to 3. Only the first is public, and only the first two have names
    // containing the keyword.
    Kpi pub{1, QStringLiteral("客户满意度"), {}, true, {}, {}, {}};
    Kpi priv{2, QStringLiteral("客户投诉率"), {}, false, {}, {}, {}};
    Kpi other{3, QStringLiteral("出勤"), {}, false, {}, {}, {}};
    const struct {
        bool on, byName;
        const char* name;
        bool publicOnly;
        const char* expression;  // the case, as the old list filter wrote it
        std::vector<qint64> kept;
    } cases[] = {
        {false, true, "客户", true, "", {1, 2, 3}},
        {true, true, " 客户 ", false, "EC_Name like '%客户%' and EC_IfPub=0", {2}},
        {true, true, "客户", true, "EC_Name like '%客户%' and EC_IfPub=1", {1}},
        {true, false, "", true, " EC_IfPub=1", {1}},
        {true, false, "", false, " EC_IfPub=0", {2, 3}},
    };
    for (const auto& c : cases) {
        const KpiFilterResult r =
            BuildKPIFilter(c.on, c.byName, QString::fromUtf8(c.name), c.publicOnly);
        // Every case yields a filter, even the one that is switched off.
        ASSERT_TRUE(r.filter.has_value()) << c.expression;
        std::vector<qint64> kept;
        for (const Kpi* k : {&pub, &priv, &other})
            if (r.filter->matches(*k)) kept.push_back(k->id);
        EXPECT_EQ(kept, c.kept) << c.expression;
    }
    // A name of blanks with name filtering on is refused with a message instead of a filter.
    EXPECT_EQ(BuildKPIFilter(true, true, QStringLiteral("  "), true).refusal,
              QStringLiteral("指标不能空！"));
}

TEST(KpiLibrary, KeywordSearchIgnoresScopeAndTakesWildcardsLiterally) {
    TestDatabase t;
    auto& db = t.db();
    // The creators and the public flags vary, yet every case counts hits over all rows: search
    // does not apply the viewer's scope.
    test::addKpi(db, QStringLiteral("Sales 100% target"), 0, 0, false, 12345);
    test::addKpi(db, QStringLiteral("sales volume"), 0, 0, false, 0);
    test::addKpi(db, QStringLiteral("成本控制"), 0, 0, true, 0);
    const struct {
        const char* keyword;
        size_t hits;
    } cases[] = {{"SALES", 2}, {" sales ", 2}, {"100%", 1}, {"%", 1},
                 {"_", 0},     {"成本", 1},    {"", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(SearchKPIs(db, QString::fromUtf8(c.keyword)).size(), c.hits) << c.keyword;
}
