/*
 * Tests template creation, line editing, saving, copying, filtering and deletion against a fresh
 * test database in each test. Each test first builds a TemplateFixture and, except the first, one
 * active grade template, because NewTemplate takes its total from the active grade template and
 * refuses when none exists. Templates are made through newSavedTemplate; their KPI lines are then
 * edited in a TemplateItemList, which holds changes in memory until save or cancel. Results are
 * checked both through readTemplate or a reloaded list and by direct counts on the ExamModel and
 * ExamModelData tables.
 */
#include <gtest/gtest.h>

#include "ResourcesFixture.h"
#include "resources/AppraisalTemplates.h"
#include "resources/TemplateItemList.h"

using namespace zelta;
using namespace zelta::resources;
using zelta::test::TestDatabase;

namespace {

// A root node for template groups with two groups under it, plus five KPIs. The fifth KPI has its
// own id but repeats the first one's name, so duplicate checks by name can be told apart from
// checks by id.
struct TemplateFixture {
    org::TreeNode root, group, group2;
    std::vector<Kpi> kpis;  // 五个指标, the last one named like the first

    TemplateFixture(db::Database& db) {
        root = test::classRoot(db, org::TreeKind::TemplateGroup);
        group = test::addClass(db, org::TreeKind::TemplateGroup, root, QStringLiteral("销售类"));
        group2 = test::addClass(db, org::TreeKind::TemplateGroup, root, QStringLiteral("管理类"));
        for (const char* n : {"销售额", "回款率", "客户满意度", "出勤", "销售额"}) {
            Kpi k;
            k.name = QString::fromUtf8(n);
            k.id = test::addKpi(db, k.name, 0, 0, true, 0);
            kpis.push_back(k);
        }
    }
};

// EXPECT is used here instead of ASSERT because gtest's ASSERT macros can only appear in functions
// that return void.
ExamTemplate newSavedTemplate(db::Database& db, const org::TreeNode& group, qint64 eId,
                              const QString& name) {
    const NewTemplateResult n =
        NewTemplate(db, group, eId, QStringLiteral("管理员"), QDate(2024, 6, 1));
    EXPECT_TRUE(n.row.has_value()) << n.refusal.toStdString();
    // The name is set only after creation, so SaveTemplate stores it together with the fields
    // NewTemplate filled in.
    ExamTemplate t = *n.row;
    t.name = name;
    EXPECT_TRUE(SaveTemplate(db, t).ok);
    return t;
}

}  // namespace

TEST(AppraisalTemplates, NewTemplateTakesTheActiveGradeTotalAndNeedsOne) {
    TestDatabase t;
    auto& db = t.db();
    const TemplateFixture f(db);
    // No grade template has been added yet, so creation is refused and the refusal is flagged as
    // an error.
    const NewTemplateResult none =
        NewTemplate(db, f.group, t.adminId(), QStringLiteral("管理员"), QDate(2024, 6, 1));
    EXPECT_FALSE(none.row.has_value());
    EXPECT_TRUE(none.refusalIsError);
    EXPECT_EQ(none.refusal, QStringLiteral("当前没有可用的分档模板，请检查！"));

    // An inactive row with 150, then two active rows with 120 and 90. The total read back below is
    // 120, so the inactive row is skipped and the earlier of the two active rows is used.
    test::addGradeTemplate(db, QStringLiteral("不用"), 150, false);
    test::addGradeTemplate(db, QStringLiteral("当前"), 120, true);
    test::addGradeTemplate(db, QStringLiteral("误标"), 90, true);  // the first active row read wins
    // The root node is not a group, so creation there is refused with the group message.
    EXPECT_EQ(NewTemplate(db, f.root, t.adminId(), QStringLiteral("管理员"), QDate()).refusal,
              QStringLiteral("新增失败,无法确定模板分组!"));

    const ExamTemplate made =
        newSavedTemplate(db, f.group, t.adminId(), QStringLiteral("销售岗模板"));
    const auto back = readTemplate(db, made.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->total, 120);
    // A new template has no lines, so its current weight sum is 0 and it is not usable.
    EXPECT_EQ(back->nowTotal, 0);
    EXPECT_FALSE(back->usable);
    EXPECT_EQ(back->groupId, f.group.id);
    EXPECT_EQ(back->creator, t.adminId());
    EXPECT_EQ(back->createMan, QStringLiteral("管理员"));
    EXPECT_EQ(back->createTime, QDate(2024, 6, 1));

    ExamTemplate bad = *back;
    // A name of only a space is refused like an empty one, so the name is checked after trimming.
    bad.name = QStringLiteral(" ");
    EXPECT_EQ(SaveTemplate(db, bad).message, QStringLiteral("名称不能为空!"));
    bad.name = QStringLiteral("x");
    bad.createMan = QString();
    EXPECT_EQ(SaveTemplate(db, bad).message, QStringLiteral("创建人不能为空!"));
}

TEST(AppraisalTemplates, TheWeightSumDecidesWhetherATemplateIsUsable) {
    TestDatabase t;
    auto& db = t.db();
    const TemplateFixture f(db);
    test::addGradeTemplate(db, QStringLiteral("当前"), 100, true);
    // Each case gives weights for the first n KPIs, the sum that save should report, and whether
    // the template becomes usable. Only an exact sum of 100 counts. The last case shows that a
    // negative weight is accepted and still sums to 100 (-10 + 60 + 50).
    const struct {
        std::vector<int> weights;
        int sum;
        bool usable;
    } cases[] = {
        {{30, 30, 40}, 100, true}, {{30, 30}, 60, false}, {{}, 0, false},
        {{50, 49}, 99, false},     {{101}, 101, false},   {{-10, 60, 50}, 100, true},
    };
    for (const auto& c : cases) {
        const ExamTemplate tpl = newSavedTemplate(db, f.group, t.adminId(), QStringLiteral("模板"));
        TemplateItemList items;
        items.load(db, tpl.id);
        // At most three weights are used, so the fifth KPI, which repeats a name, is never picked
        // here.
        const std::vector<Kpi> chosen(f.kpis.begin(),
                                      f.kpis.begin() + static_cast<long>(c.weights.size()));
        EXPECT_TRUE(items.addKPIs(chosen).isEmpty());
        for (size_t i = 0; i < c.weights.size(); ++i)
            items.setPoint(static_cast<int>(i), c.weights[i]);
        const ItemsSaveResult r = items.save(db);
        ASSERT_TRUE(r.ok) << c.sum;
        EXPECT_EQ(r.sum, c.sum);
        EXPECT_EQ(r.usable, c.usable);
        QStringList expected;
        // The weight warning comes before the success message, and only when the sum is not 100.
        if (!c.usable)
            expected << QStringLiteral("×注意：当前模板权重和不等于100，该表不能用于考核！");
        expected << QStringLiteral("保存成功！");
        EXPECT_EQ(r.messages, expected);
        EXPECT_FALSE(items.hasPendingChanges());

        const auto back = readTemplate(db, tpl.id);
        EXPECT_EQ(back->nowTotal, c.sum);
        EXPECT_EQ(back->usable, c.usable);
        // The stored flag is -1 for a usable template and 0 for an unusable one.
        EXPECT_EQ(
            test::count(
                db, QStringLiteral("select count(*) from ExamModel where EM_ID=? and EM_Flag=?"),
                {tpl.id, c.usable ? -1 : 0}),
            1);
        // A fresh list reloads the lines in the same order, so the saved weights can be compared
        // by index.
        TemplateItemList again;
        again.load(db, tpl.id);
        ASSERT_EQ(again.size(), static_cast<int>(c.weights.size()));
        for (size_t i = 0; i < c.weights.size(); ++i)
            EXPECT_EQ(again.items()[i].point, c.weights[i]);
    }
}

TEST(AppraisalTemplates, LinesAreEditedLocallyUntilSavedOrCancelled) {
    TestDatabase t;
    auto& db = t.db();
    const TemplateFixture f(db);
    test::addGradeTemplate(db, QStringLiteral("当前"), 100, true);
    const ExamTemplate tpl = newSavedTemplate(db, f.group, t.adminId(), QStringLiteral("模板"));
    TemplateItemList items;
    items.load(db, tpl.id);

    // A duplicate by name is refused, even a different KPI of the same name, and a name
    // ticked twice in one pass yields one line.
    const QStringList dup = items.addKPIs({f.kpis[0], f.kpis[1], f.kpis[4]});
    // Only the fifth KPI is refused, because its name matches the first one in the same pass. Two
    // lines remain.
    EXPECT_EQ(dup, QStringList{QStringLiteral("有重复指标一条：销售额")});
    EXPECT_EQ(items.size(), 2);
    EXPECT_EQ(items.addKPIs({f.kpis[1]}), QStringList{QStringLiteral("有重复指标一条：回款率")});
    EXPECT_TRUE(items.hasPendingChanges());
    // Nothing has reached ExamModelData yet; lines exist only in the list until save.
    EXPECT_EQ(test::count(db, QStringLiteral("select count(*) from ExamModelData")), 0);

    items.setPoint(0, 60);
    items.setPoint(1, 40);
    ASSERT_TRUE(items.save(db).usable);

    // Remove one line and add another, then cancel: the stored lines come back.
    items.remove(0);
    items.addKPIs({f.kpis[2]});
    items.setPoint(1, 60);
    EXPECT_EQ(items.weightSum(), 100);
    // cancel drops every pending edit and restores the two stored lines with their saved points.
    items.cancel();
    EXPECT_FALSE(items.hasPendingChanges());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.items()[0].name, QStringLiteral("销售额"));
    EXPECT_EQ(items.items()[0].point, 60);

    // The same edits saved: one line deleted, one inserted, the flag follows.
    items.remove(0);
    items.addKPIs({f.kpis[2]});
    // The new line is saved with its default point of 0, so the sum is 40 + 0 = 40 and the
    // template is no longer usable.
    const ItemsSaveResult r = items.save(db);
    EXPECT_EQ(r.sum, 40);
    EXPECT_FALSE(r.usable);
    TemplateItemList back;
    back.load(db, tpl.id);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.items()[0].name, QStringLiteral("回款率"));
    EXPECT_EQ(back.items()[1].name, QStringLiteral("客户满意度"));
    EXPECT_EQ(back.items()[1].kpiId, f.kpis[2].id);
    EXPECT_EQ(back.items()[1].point, 0);
}

TEST(AppraisalTemplates, AFailedSaveDropsTheLocalChangesAndKeepsTheStoredOnes) {
    TestDatabase t;
    auto& db = t.db();
    const TemplateFixture f(db);
    test::addGradeTemplate(db, QStringLiteral("当前"), 100, true);
    const ExamTemplate tpl = newSavedTemplate(db, f.group, t.adminId(), QStringLiteral("模板"));
    TemplateItemList items;
    items.load(db, tpl.id);
    items.addKPIs({f.kpis[0]});
    items.setPoint(0, 100);
    ASSERT_TRUE(items.save(db).ok);

    items.addKPIs({f.kpis[1]});
    items.setPoint(0, 50);
    // The template row vanished meanwhile: the update of its totals finds nothing.
    db.exec(QStringLiteral("delete from ExamModel where EM_ID=?"), {tpl.id});
    const ItemsSaveResult r = items.save(db);
    EXPECT_FALSE(r.ok);
    // Only the failure message is returned, with no weight warning.
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("保存失败！")});
    // After the failure, the list drops its local edits and shows the stored state again: one line
    // worth 100.
    EXPECT_FALSE(items.hasPendingChanges());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.items()[0].point, 100);
    // The database still holds the single 100-point line, so the failed save left no partial line
    // changes behind.
    EXPECT_EQ(test::count(db, QStringLiteral("select count(*) from ExamModelData where EM_ID=?"),
                          {tpl.id}),
              1);
    EXPECT_EQ(
        test::count(db, QStringLiteral("select sum(EMD_Point) from ExamModelData where EM_ID=?"),
                    {tpl.id}),
        100);
}

TEST(AppraisalTemplates, SaveAsCopiesTheLinesAndTheFlags) {
    TestDatabase t;
    auto& db = t.db();
    const TemplateFixture f(db);
    test::addGradeTemplate(db, QStringLiteral("当前"), 100, true);
    for (bool usable : {true, false}) {
        // The source is created with creator 0, so the copy's creator can only come from the
        // SaveTemplateAs argument.
        ExamTemplate src = newSavedTemplate(db, f.group, 0, QStringLiteral("源模板"));
        src.isPublic = true;
        // The description contains an apostrophe to check that quoted text survives the copy
        // unchanged.
        src.describe = QStringLiteral("说明'引号");
        ASSERT_TRUE(SaveTemplate(db, src).ok);
        TemplateItemList items;
        items.load(db, src.id);
        items.addKPIs({f.kpis[0], f.kpis[1]});
        items.setPoint(0, 70);
        // The second weight is 30 for a usable source (70 + 30 = 100) and 20 for an unusable one
        // (70 + 20 = 90).
        items.setPoint(1, usable ? 30 : 20);
        items.save(db);

        // A name of only spaces is refused before anything is copied.
        EXPECT_EQ(SaveTemplateAs(db, src.id, f.group2.id, QStringLiteral("  "), t.adminId(),
                                 QStringLiteral("张三"), QDate(2024, 7, 1))
                      .message,
                  QStringLiteral("新名称不能为空!"));
        // The name with spaces around it is stored trimmed. Group, creator, creator name and date
        // come from the arguments, while visibility, description, totals and the usable flag come
        // from the source.
        const SaveAsResult r =
            SaveTemplateAs(db, src.id, f.group2.id, QStringLiteral(" 副本 "), t.adminId(),
                           QStringLiteral("张三"), QDate(2024, 7, 1));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.message, QStringLiteral("保存成功!"));
        const auto copy = readTemplate(db, r.newId);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->name, QStringLiteral("副本"));
        EXPECT_EQ(copy->groupId, f.group2.id);
        EXPECT_EQ(copy->creator, t.adminId());
        EXPECT_EQ(copy->createMan, QStringLiteral("张三"));
        EXPECT_EQ(copy->createTime, QDate(2024, 7, 1));
        EXPECT_TRUE(copy->isPublic);
        EXPECT_EQ(copy->describe, QStringLiteral("说明'引号"));
        EXPECT_EQ(copy->total, 100);
        EXPECT_EQ(copy->nowTotal, usable ? 100 : 90);
        EXPECT_EQ(copy->usable, usable);

        TemplateItemList copied;
        copied.load(db, r.newId);
        ASSERT_EQ(copied.size(), 2);
        EXPECT_EQ(copied.items()[0].name, QStringLiteral("销售额"));
        EXPECT_EQ(copied.items()[0].kpiId, f.kpis[0].id);
        EXPECT_EQ(copied.items()[0].point, 70);
        EXPECT_EQ(copied.items()[1].point, usable ? 30 : 20);
        // The source keeps its own lines.
        EXPECT_EQ(
            test::count(db, QStringLiteral("select count(*) from ExamModelData where EM_ID=?"),
                        {src.id}),
            2);
    }
    // A source id with no template row makes the copy fail.
    EXPECT_FALSE(
        SaveTemplateAs(db, 99999, f.group2.id, QStringLiteral("x"), 1, QStringLiteral("x"), QDate())
            .ok);
}

TEST(AppraisalTemplates, DeleteTakesTheLinesAndFiltersKeepUsableOrUnusable) {
    TestDatabase t;
    auto& db = t.db();
    const TemplateFixture f(db);
    test::addGradeTemplate(db, QStringLiteral("当前"), 100, true);
    const ExamTemplate a = newSavedTemplate(db, f.group, t.adminId(), QStringLiteral("销售岗"));
    const ExamTemplate b = newSavedTemplate(db, f.group, t.adminId(), QStringLiteral("管理岗"));
    TemplateItemList items;
    items.load(db, a.id);
    items.addKPIs({f.kpis[0]});
    items.setPoint(0, 100);
    items.save(db);
    items.load(db, b.id);
    items.addKPIs({f.kpis[1]});
    // Template b's only line keeps its default point of 0, so b is saved as unusable and a (with
    // 100) as usable.
    items.save(db);

    // The filter cases below are matched in memory against this list, so the list must hold both
    // templates.
    const auto list = LoadTemplateList(db, f.group.id, t.adminId(), 1);
    ASSERT_EQ(list.size(), 2u);
    // on switches filtering on at all, byName adds a name match, and usableOnly chooses between
    // usable and unusable templates. The expression text is used only as the failure message.
    const struct {
        bool on, byName;
        const char* name;
        bool usableOnly;
        const char* expression;  // the case, as the old list filter wrote it
        std::vector<QString> kept;
    } cases[] = {
        {false, false, "", true, "", {QStringLiteral("销售岗"), QStringLiteral("管理岗")}},
        {true, false, "", true, " EM_Flag=-1", {QStringLiteral("销售岗")}},
        {true, false, "", false, " EM_Flag=0", {QStringLiteral("管理岗")}},
        {true, true, "岗", false, "EM_Name like '%岗%' and EM_Flag=0", {QStringLiteral("管理岗")}},
        {true, true, "销售", false, "EM_Name like '%销售%' and EM_Flag=0", {}},
    };
    for (const auto& c : cases) {
        const TemplateFilterResult r =
            BuildTemplateFilter(c.on, c.byName, QString::fromUtf8(c.name), c.usableOnly);
        ASSERT_TRUE(r.filter);
        std::vector<QString> kept;
        for (const ExamTemplate& tpl : list)
            if (r.filter->matches(tpl)) kept.push_back(tpl.name);
        EXPECT_EQ(kept, c.kept) << c.expression;
    }
    // Filtering by name with an empty name is refused instead of building a filter.
    EXPECT_EQ(BuildTemplateFilter(true, true, QString(), true).refusal,
              QStringLiteral("模板名称不能空！"));

    // Deleting a removes its template row and its lines; b's single line stays.
    ASSERT_TRUE(DeleteTemplate(db, a.id).ok);
    EXPECT_FALSE(readTemplate(db, a.id));
    EXPECT_EQ(
        test::count(db, QStringLiteral("select count(*) from ExamModelData where EM_ID=?"), {a.id}),
        0);
    EXPECT_EQ(
        test::count(db, QStringLiteral("select count(*) from ExamModelData where EM_ID=?"), {b.id}),
        1);
}
