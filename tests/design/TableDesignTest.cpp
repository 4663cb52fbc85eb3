/*
 * Drives table design against a test database through the appraisal functions. Tables are built
 * with NewTable and filled by ApplyTemplate, checked by CheckTableForSave, written by SaveTable
 * and removed by DeleteTable. Each test then reads the stored rows, the object's weight total and
 * the design flag back through the fixture. Each test owns its own TestDatabase and DesignFixture.
 * A second connection from reopen acts as another user's session, and the stale, overwrite and
 * concurrency tests rely on it. Other tests cover object listing by tree node, the final
 * corrector, quick choice of a unit head and the project caption.
 */
#include <gtest/gtest.h>

#include <functional>

#include <atomic>
#include <chrono>
#include <thread>

#include "DesignFixture.h"
#include "appraisal/TableDesign.h"
#include "org/OrgPeople.h"

using namespace zelta;
using namespace zelta::appraisal;
using zelta::test::DesignFixture;
using zelta::test::TestDatabase;

namespace {

// Saves and deletions of one unit's tables: after each step the object's weight total and
// design flag follow the stored tables.
TEST(TableDesign, WeightTotalFollowsSavesAndDeletions) {
    // Each step either saves or deletes one table, then states the object's expected weight total
    // and design flag. Traced: 60 gives 60, incomplete; +40 gives 100, complete; -40 drops back to
    // 60; +40 returns to 100; +60 reaches 160, which is not complete because the total exceeds
    // 100; removing a 60 table leaves 40+60=100, complete again.
    struct Step {
        const char* what;
        int power;  // > 0: save a table of this weight; < 0: delete the table of -power
        int total;
        bool complete;
    };
    const Step steps[] = {
        {"60", 60, 60, false},        {"+40", 40, 100, true},  {"-40", -40, 60, false},
        {"+40 again", 40, 100, true}, {"+60", 60, 160, false}, {"-60 (first)", -60, 100, true},
    };
    TestDatabase t;
    DesignFixture f(t.db());
    const auto unit = f.org.unit(f.org.root(), QStringLiteral("销售部"));
    const qint64 eo = f.unitObject(unit);
    const qint64 em = f.evenTemplate(QStringLiteral("模板"), 4, 25);
    // A fresh unit object has a total of 0 and its flag off before any table exists.
    EXPECT_EQ(f.weight(eo), std::make_pair(0, false));
    // Mirrors the stored tables so that a deletion can find a table's id by its weight and the
    // stored count can be compared after each step.
    std::vector<DesignTable> saved;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.power > 0) {
            saved.push_back(f.saveTable(eo, em, s.power));
        } else {
            // find_if takes the first table of that weight, so "-60 (first)" removes the earlier
            // 60 table; either choice would leave 100.
            auto it = std::find_if(saved.begin(), saved.end(),
                                   [&](const DesignTable& d) { return d.power == -s.power; });
            ASSERT_NE(it, saved.end());
            EXPECT_TRUE(DeleteTable(t.db(), it->id).ok);
            saved.erase(it);
        }
        EXPECT_EQ(f.weight(eo), std::make_pair(s.total, s.complete));
        // The number of listed tables must follow every save and deletion, not only the weight
        // total.
        EXPECT_EQ(static_cast<int>(ListDesignTables(t.db(), eo).size()),
                  static_cast<int>(saved.size()));
    }
    EXPECT_EQ(f.orphans(), 0);
}

TEST(TableDesign, SaveChecksInOrder) {
    TestDatabase t;
    DesignFixture f(t.db());
    const qint64 em = f.evenTemplate(QStringLiteral("模板"), 2, 50);
    // A table that passes every check: its name, evaluators and template are set, and
    // ApplyTemplate fills two items of 50 that total 100.
    DesignTable full = NewTable(1);
    full.name = QStringLiteral("表");
    full.adminName = QStringLiteral("主考");
    full.acceptName = QStringLiteral("被考");
    DesignItemList items;
    ApplyTemplate(t.db(), full, items, f.choice(em));

    // Each case changes one copy of the complete inputs and names the field and message of the
    // first check that fails. The weight is passed as text, and self says whether an evaluated
    // person is required.
    struct Case {
        const char* what;
        std::function<void(DesignTable&, QString&, DesignItemList&, bool&)> change;
        SaveField field;
        QString message;
    };
    const Case cases[] = {
        {"complete", [](auto&, auto&, auto&, bool&) {}, SaveField::None, {}},
        {"blank name", [](DesignTable& d, auto&, auto&, bool&) { d.name = QStringLiteral("  "); },
         SaveField::Name, QStringLiteral("表名称不能为空!")},
        {"no weight", [](auto&, QString& p, auto&, bool&) { p = QStringLiteral(" "); },
         SaveField::Power, QStringLiteral("请指定当前表的权重值!")},
        {"weight 0", [](auto&, QString& p, auto&, bool&) { p = QStringLiteral("0"); },
         SaveField::Power, QStringLiteral("请指定当前表的权重值!")},
        {"weight 101", [](auto&, QString& p, auto&, bool&) { p = QStringLiteral("101"); },
         SaveField::Power, QStringLiteral("该表所占权重应在 1 到 100 之间!")},
        {"weight -5", [](auto&, QString& p, auto&, bool&) { p = QStringLiteral("-5"); },
         SaveField::Power, QStringLiteral("该表所占权重应在 1 到 100 之间!")},
        {"no main evaluator", [](DesignTable& d, auto&, auto&, bool&) { d.adminName.clear(); },
         SaveField::Admin, QStringLiteral("请指定该表的考核者!")},
        {"no self evaluator", [](DesignTable& d, auto&, auto&, bool&) { d.acceptName.clear(); },
         SaveField::Accept, QStringLiteral("请指定该表的被考核者!")},
        {"employee table needs no self evaluator",
         [](DesignTable& d, auto&, auto&, bool& self) {
             // Without the self flag an empty evaluated name is accepted, and the check passes.
             d.acceptName.clear();
             self = false;
         },
         SaveField::None,
         {}},
        {"no template", [](DesignTable& d, auto&, auto&, bool&) { d.emName.clear(); },
         SaveField::Template, QStringLiteral("请指定该表所使用的模板!")},
        {"weights 99", [](auto&, auto&, DesignItemList& i, bool&) { i.setPoint(0, 49); },
         SaveField::Items, QStringLiteral("保存失败！指标权重和不等于 100 ")},
        {"weights 101", [](auto&, auto&, DesignItemList& i, bool&) { i.setPoint(0, 51); },
         SaveField::Items, QStringLiteral("保存失败！指标权重和不等于 100 ")},
        {"no items", [](auto&, auto&, DesignItemList& i, bool&) { i.replace({}); },
         SaveField::Items, QStringLiteral("保存失败！指标权重和不等于 100 ")},
        {"name first of several faults",
         [](DesignTable& d, QString& p, auto&, bool&) {
             // Name, weight and template are all broken at once, yet only the name is reported;
             // this shows the name is checked before the other two.
             d.name.clear();
             p.clear();
             d.emName.clear();
         },
         SaveField::Name, QStringLiteral("表名称不能为空!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same untouched inputs; the weight text "100" is valid.
        DesignTable d = full;
        QString power = QStringLiteral("100");
        DesignItemList i = items;
        bool self = true;
        c.change(d, power, i, self);
        const SaveCheck check = CheckTableForSave(d, power, i, self);
        EXPECT_EQ(check.field, c.field);
        EXPECT_EQ(check.message, c.message);
        // Only an items failure is reported as a warning; every other failure and a passing check
        // leave the flag false.
        EXPECT_EQ(check.warning, c.field == SaveField::Items);
    }
}

TEST(TableDesign, TemplateReplacesItemsAndCopiesTheirScales) {
    TestDatabase t;
    DesignFixture f(t.db());
    const auto unit = f.org.unit(f.org.root(), QStringLiteral("财务部"));
    const qint64 eo = f.unitObject(unit);
    // A six-item template whose weights leave every item at 0, so the weights must be set by hand
    // before saving.
    const qint64 six = f.evenTemplate(QStringLiteral("六项"), 6, 0, 1);
    // Weights of the six-item template do not total 100; fix them before the first save.
    DesignTable table = NewTable(eo);
    table.name = QStringLiteral("财务考核");
    table.power = 100;
    table.adminName = QStringLiteral("主考");
    table.acceptName = QStringLiteral("被考");
    DesignItemList items;
    ApplyTemplate(t.db(), table, items, f.choice(six));
    ASSERT_EQ(items.size(), 6);
    // Four items of 20 and two of 10 give 80+20=100, which passes the items total check.
    for (int i = 0; i < 6; ++i) items.setPoint(i, i < 4 ? 20 : 10);
    ASSERT_TRUE(SaveTable(t.db(), table, items).ok);
    // Saving copied one scale description per item into ExamDataConsult, six in all.
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamDataConsult")), 6);

    // Four KPIs with three, none, one and two descriptions.
    const qint64 k1 = f.kpi(QStringLiteral("回款率"),
                            {QStringLiteral("差"), QStringLiteral("中"), QStringLiteral("好")});
    // No descriptions are passed, so this KPI brings no scales.
    const qint64 k2 = f.kpi(QStringLiteral("出勤"));
    const qint64 k3 = f.kpi(QStringLiteral("合规"), {QStringLiteral("无违规")});
    const qint64 k4 =
        f.kpi(QStringLiteral("培训"), {QStringLiteral("未完成"), QStringLiteral("完成")});
    // Weights 40+30+20+10 total 100; the last argument 120 comes back as the table's nowTotal
    // after the template is applied.
    const qint64 four =
        f.templ(QStringLiteral("四项"), {{k1, 40}, {k2, 30}, {k3, 20}, {k4, 10}}, 120);
    ApplyTemplate(t.db(), table, items, f.choice(four));
    // Applying a template only changes the in-memory list; it stays pending until SaveTable writes
    // it, and afterwards the list reports nothing pending.
    EXPECT_TRUE(items.hasPendingChanges());
    EXPECT_EQ(table.emName, QStringLiteral("四项"));
    EXPECT_EQ(table.nowTotal, 120);
    const SaveResult r = SaveTable(t.db(), table, items);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("保存成功!"));
    EXPECT_FALSE(items.hasPendingChanges());

    // The items come back in template order; the loop below pairs each with its KPI's
    // descriptions, copied as the item's own scales, including none for the KPI without any.
    const auto stored = ListDesignItems(t.db(), table.id);
    ASSERT_EQ(stored.size(), 4u);
    const std::vector<std::pair<QString, QStringList>> expected = {
        {QStringLiteral("回款率"),
         {QStringLiteral("差"), QStringLiteral("中"), QStringLiteral("好")}},
        {QStringLiteral("出勤"), {}},
        {QStringLiteral("合规"), {QStringLiteral("无违规")}},
        {QStringLiteral("培训"), {QStringLiteral("未完成"), QStringLiteral("完成")}},
    };
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].content, expected[i].first);
        QStringList scales;
        for (const ItemScale& s : ListItemScaleRows(t.db(), stored[i].id)) scales << s.name;
        EXPECT_EQ(scales, expected[i].second) << i;
    }
    // After the save no stored item is left with ED_DownEDC at 0.
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamData where ED_DownEDC=0")), 0);
    // The six replaced items took their scale descriptions with them.
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamDataConsult")), 6);
    EXPECT_EQ(f.orphans(), 0);
    const auto reread = OpenTable(t.db(), table.id);
    ASSERT_TRUE(reread);
    // The stored table equals the in-memory one, so the save wrote back every field the struct
    // holds and set its id.
    EXPECT_EQ(*reread, table);
}

TEST(TableDesign, WeightEditsSaveWithoutFetchingScalesAgain) {
    TestDatabase t;
    DesignFixture f(t.db());
    const qint64 eo = f.unitObject(f.org.unit(f.org.root(), QStringLiteral("部")));
    // Two items of 50, each with two scales copied from its KPI.
    DesignTable table = f.saveTable(eo, f.evenTemplate(QStringLiteral("模板"), 2, 50, 2), 100);
    // The user edits one item's own scales; a later weight change must not fetch the KPI's.
    const auto stored = ListDesignItems(t.db(), table.id);
    // A scale with id 0 is added to the item's own copy, which gives the first item three scale
    // rows.
    ItemScale extra{0, QStringLiteral("自加标度"), 0};
    SaveItemScale(t.db(), stored[0].id, extra);
    DesignItemList items;
    // The list is loaded from the stored rows, so only the weights differ from what is saved.
    items.load(t.db(), table.id);
    items.setPoint(0, 70);
    items.setPoint(1, 30);
    // The weights 70+30 total 100. After the save the first item still has its three scales and
    // the second its two, so the save did not replace them from the KPIs.
    ASSERT_TRUE(SaveTable(t.db(), table, items).ok);
    EXPECT_EQ(ListItemScaleRows(t.db(), stored[0].id).size(), 3u);
    EXPECT_EQ(ListItemScaleRows(t.db(), stored[1].id).size(), 2u);
    EXPECT_EQ(ListDesignItems(t.db(), table.id)[0].point, 70);
    // A second download finds nothing to do.
    EXPECT_EQ(DownloadItemScales(t.db(), table.id), 0);

    // Editing and deleting a scale description of the item's own copy.
    auto scales = ListItemScaleRows(t.db(), stored[0].id);
    scales[0].name = QStringLiteral("改过的");
    // The edit keeps the scale's id and so updates the row in place; the deletion then removes the
    // second row by its id.
    SaveItemScale(t.db(), stored[0].id, scales[0]);
    DeleteItemScale(t.db(), scales[1].id);
    // The list returns the edited row first, then the user-added one.
    scales = ListItemScaleRows(t.db(), stored[0].id);
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_EQ(scales[0].name, QStringLiteral("改过的"));
    EXPECT_EQ(scales[1].name, QStringLiteral("自加标度"));
}

TEST(TableDesign, DeletingATableLeavesNoOrphanRow) {
    TestDatabase t;
    DesignFixture f(t.db());
    const qint64 eo = f.unitObject(f.org.unit(f.org.root(), QStringLiteral("部")));
    const qint64 em = f.evenTemplate(QStringLiteral("模板"), 3, 0, 3);
    // Two tables on one object: the kept one weighs 40 and holds two items with one scale each,
    // the deleted one weighs 60 and holds four items with three scales each; together they total
    // 100 and are complete.
    auto keep = f.saveTable(eo, f.evenTemplate(QStringLiteral("留"), 2, 50, 1), 40);
    auto gone = f.saveTable(eo, f.evenTemplate(QStringLiteral("删"), 4, 25, 3), 60);
    // A note row tied to the table that is about to be deleted, to show that the deletion removes
    // it too.
    t.db().exec(QStringLiteral("insert into PerNote(ET_ID,PN_Info,PN_Check) values (?,?,0)"),
                {gone.id, QStringLiteral("记录")});
    (void)em;
    ASSERT_EQ(f.weight(eo), std::make_pair(100, true));
    ASSERT_TRUE(DeleteTable(t.db(), gone.id).ok);
    // Only the kept table remains, with its 2 items and 2 scales; the deleted table's items,
    // scales and note are gone.
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamTable")), 1);
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamData")), 2);
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamDataConsult")), 2);
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from PerNote")), 0);
    EXPECT_EQ(f.orphans(), 0);
    // The total falls to the kept table's 40, which turns the design flag off.
    EXPECT_EQ(f.weight(eo), std::make_pair(40, false));
    // A second deletion of the same table is reported, not silently done.
    EXPECT_FALSE(DeleteTable(t.db(), gone.id).ok);
    // The object still lists the kept table, so the failed second deletion touched nothing.
    EXPECT_EQ(ListDesignTables(t.db(), eo).front().id, keep.id);
}

TEST(TableDesign, OneDesignForSeveralEmployees) {
    TestDatabase t;
    DesignFixture f(t.db());
    const auto unit = f.org.unit(f.org.root(), QStringLiteral("销售部"));
    const auto post = f.org.post(unit, QStringLiteral("销售员"));
    const char* names[] = {"张三", "李四", "王五"};
    // Each target carries the employee's object id, the employee id and the name written into the
    // copy.
    std::vector<CopyTarget> people;
    for (const char* n : names) {
        const qint64 e = f.org.employee(unit, post, QString::fromUtf8(n));
        people.push_back({f.employeeObject(e), e, QString::fromUtf8(n)});
    }
    const qint64 em = f.evenTemplate(QStringLiteral("销售"), 4, 25, 2);

    // The table is designed on the first employee's object; the save writes it there and copies it
    // to the other targets.
    DesignTable table = NewTable(people[0].eoId);
    table.acceptMan = people[0].eId;
    table.acceptName = people[0].name;
    table.name = QStringLiteral("销售考核表");
    table.power = 100;
    table.adminMan = 99;
    table.adminName = QStringLiteral("经理");
    DesignItemList items;
    ApplyTemplate(t.db(), table, items, f.choice(em));

    // Stopping at the second copy writes nothing at all.
    std::vector<std::pair<int, int>> seen;
    // The callback receives done and total and continues while it returns true. Here it returns
    // true for done 0 and false once done reaches 1, so the save stops partway through the copies.
    SaveResult r = SaveTable(t.db(), table, items, people, [&](int done, int total) {
        seen.push_back({done, total});
        return done < 1;
    });
    // A cancelled save rolls everything back: no table, item or scale rows exist, the object's
    // total stays 0 and the table keeps id 0.
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(table.id, 0);
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamTable")), 0);
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamData")), 0);
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamDataConsult")), 0);
    EXPECT_EQ(f.weight(people[0].eoId).first, 0);

    seen.clear();
    r = SaveTable(t.db(), table, items, people, [&](int done, int total) {
        seen.push_back({done, total});
        return true;
    });
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Two copies besides the saved table: the progress runs to 2.
    ASSERT_FALSE(seen.empty());
    // The saved table itself is not counted, so the progress total is 2 and the last report is (2,
    // 2).
    EXPECT_EQ(seen.back(), std::make_pair(2, 2));
    // Each employee gets one table under its own object: the same name, evaluator, template and
    // weight, its own evaluated person, four items of 25 each with two scales, and a complete
    // total of 100.
    for (const CopyTarget& p : people) {
        SCOPED_TRACE(p.name.toStdString());
        const auto tables = ListDesignTables(t.db(), p.eoId);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].name, QStringLiteral("销售考核表"));
        EXPECT_EQ(tables[0].acceptMan, p.eId);
        EXPECT_EQ(tables[0].acceptName, p.name);
        EXPECT_EQ(tables[0].adminName, QStringLiteral("经理"));
        EXPECT_EQ(tables[0].emName, QStringLiteral("销售"));
        EXPECT_EQ(tables[0].power, 100);
        const auto its = ListDesignItems(t.db(), tables[0].id);
        ASSERT_EQ(its.size(), 4u);
        for (const DesignItem& it : its) {
            EXPECT_EQ(it.point, 25);
            EXPECT_EQ(ListItemScaleRows(t.db(), it.id).size(), 2u);
        }
        EXPECT_EQ(f.weight(p.eoId), std::make_pair(100, true));
    }
    // Neither the saved table nor the copies leave any item with ED_DownEDC at 0.
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamData where ED_DownEDC=0")), 0);
    EXPECT_EQ(f.orphans(), 0);
}

TEST(TableDesign, StaleTableIsNotWrittenBack) {
    TestDatabase t;
    DesignFixture f(t.db());
    const qint64 eo = f.unitObject(f.org.unit(f.org.root(), QStringLiteral("部")));
    DesignTable table = f.saveTable(eo, f.evenTemplate(QStringLiteral("甲"), 2, 50), 100);
    DesignItemList items;
    items.load(t.db(), table.id);
    // The switch to a four-item template is held only in memory; the stored table still has two
    // items.
    ApplyTemplate(t.db(), table, items, f.choice(f.evenTemplate(QStringLiteral("乙"), 4, 25)));

    // Another user deletes the table while it is open here.
    auto other = t.reopen();
    ASSERT_TRUE(DeleteTable(*other, table.id).ok);
    other.reset();

    // The save finds its table gone, fails with the save-failed message and writes nothing back:
    // no rows and a total of 0 on the object.
    const SaveResult r = SaveTable(t.db(), table, items);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("保存失败!")));
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamTable")), 0);
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamData")), 0);
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamDataConsult")), 0);
    EXPECT_EQ(f.weight(eo), std::make_pair(0, false));
    // The edits stay for the user to see.
    EXPECT_TRUE(items.hasPendingChanges());
    EXPECT_EQ(items.size(), 4);
}

// Two designers open one table; the second to save would write over the first one's change
// with what he read before it. His save is refused and says why; the first change stays.
TEST(TableDesign, ASaveNeverWritesOverAnotherDesignersSave) {
    TestDatabase t;
    DesignFixture f(t.db());
    const qint64 eo = f.unitObject(f.org.unit(f.org.root(), QStringLiteral("部")));
    // Each case is one kind of edit the other designer saves first: the table weight, or both item
    // weights, which still total 100.
    const struct {
        const char* name;
        std::function<void(DesignTable&, DesignItemList&)> otherEdit;
    } cases[] = {
        {"table weight", [](DesignTable& tb, DesignItemList&) { tb.power = 40; }},
        {"item weights", [](DesignTable&, DesignItemList& it) { it.setPoint(0, 70); it.setPoint(1, 30); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each round starts with no table rows, so the save below creates the only table.
        t.db().exec(QStringLiteral("delete from ExamTable"));
        DesignTable mine = f.saveTable(eo, f.evenTemplate(QStringLiteral("模板"), 2, 50), 100);
        // Passed as the last SaveTable argument, this is the state this designer read the table
        // in.
        const DesignTable asRead = mine;
        DesignItemList myItems;
        myItems.load(t.db(), mine.id);
        {
            auto other = t.reopen();
            // The other designer reads the same stored state and passes it as the last argument to
            // his own save.
            const DesignTable theirsAsRead = *OpenTable(*other, mine.id);
            DesignTable theirs = theirsAsRead;
            DesignItemList theirItems;
            theirItems.load(*other, mine.id);
            k.otherEdit(theirs, theirItems);
            // The other designer's save succeeds because the stored table still matches what he
            // read.
            ASSERT_TRUE(SaveTable(*other, theirs, theirItems, {}, {}, theirsAsRead).ok);
        }
        const DesignTable before = *OpenTable(t.db(), mine.id);
        const auto beforeItems = ListDesignItems(t.db(), mine.id);

        mine.name = QStringLiteral("改了名字");
        // Only the name changed here, yet the save is refused because the stored table or items no
        // longer match asRead. The message joins the save-failed and saved-by-other messages with
        // a newline, and the stored table and items stay as the other designer left them.
        const SaveResult r = SaveTable(t.db(), mine, myItems, {}, {}, asRead);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, saveFailedMessage() + QLatin1Char('\n') + savedByOtherMessage());
        EXPECT_EQ(*OpenTable(t.db(), mine.id), before);
        EXPECT_EQ(ListDesignItems(t.db(), mine.id), beforeItems);

        // Opened again, the table saves.
        DesignTable again = *OpenTable(t.db(), mine.id);
        DesignItemList againItems;
        againItems.load(t.db(), mine.id);
        again.name = QStringLiteral("改了名字");
        // The fresh read becomes the baseline, so the same name change now matches the stored
        // state and saves.
        EXPECT_TRUE(SaveTable(t.db(), again, againItems, {}, {}, *OpenTable(t.db(), mine.id)).ok);
    }
}

TEST(TableDesign, ObjectsListedByNode) {
    TestDatabase t;
    DesignFixture f(t.db());
    const auto sales = f.org.unit(f.org.root(), QStringLiteral("销售部"));
    const auto east = f.org.unit(sales, QStringLiteral("华东区"));
    const auto clerk = f.org.post(sales, QStringLiteral("文员"));
    const auto rep = f.org.post(east, QStringLiteral("代表"));
    const qint64 a = f.org.employee(sales, clerk, QStringLiteral("甲"));
    const qint64 b = f.org.employee(east, rep, QStringLiteral("乙"));
    const qint64 c = f.org.employee(east, rep, QStringLiteral("丙"));
    // Every employee gets an employee object, and the unit gets a unit object.
    for (qint64 e : {a, b, c}) f.employeeObject(e);
    f.unitObject(sales);
    // An object of another project and a unit object whose id equals an employee's.
    f.object(1, a, f.project + 1000);
    f.object(0, a);

    // The names are sorted so that the comparison does not depend on listing order.
    const auto names = [&](const org::TreeNode& n) {
        QStringList out;
        for (const auto& o : ListEmployeeObjects(t.db(), f.project, n)) out << o.name;
        out.sort();
        return out;
    };
    // A unit lists the employees of its subunits as well as its own, and a post lists only the
    // people on it. The root node lists nothing.
    EXPECT_EQ(names(sales),
              (QStringList{QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("甲")}));
    EXPECT_EQ(names(east), (QStringList{QStringLiteral("丙"), QStringLiteral("乙")}));
    EXPECT_EQ(names(clerk), QStringList{QStringLiteral("甲")});
    EXPECT_TRUE(names(f.org.root()).isEmpty());
    // The name filter becomes an extra condition that narrows the unit's three objects to the one
    // named 乙.
    org::StaffFilter filter;
    filter.enabled = filter.byName = true;
    filter.name = QStringLiteral("乙");
    EXPECT_EQ(
        ListEmployeeObjects(t.db(), f.project, sales, org::staffFilterCondition(filter)).size(),
        1u);

    // Only the sales unit has a unit object; east has none, so its lookup is empty.
    const auto unitObj = ListUnitObject(t.db(), f.project, sales.id);
    ASSERT_TRUE(unitObj);
    EXPECT_EQ(unitObj->name, QStringLiteral("销售部"));
    EXPECT_FALSE(ListUnitObject(t.db(), f.project, east.id));
}

TEST(TableDesign, FinalCorrectorForSeveralObjects) {
    TestDatabase t;
    DesignFixture f(t.db());
    std::vector<qint64> eos = {f.object(1, 11), f.object(1, 12), f.object(1, 13)};
    const qint64 untouched = f.object(1, 14);
    // The corrector's id and name are written onto each listed object and no other.
    ASSERT_TRUE(SetFinalCorrector(t.db(), eos, 7, QStringLiteral("总经理")).ok);
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from ExamObject where EO_AdminMan=7 and "
                                     "EO_AdminName=?"),
                      {QStringLiteral("总经理")}),
              3);
    // The object left out of the list keeps an admin id of 0.
    EXPECT_EQ(
        f.count(QStringLiteral("select EO_AdminMan from ExamObject where EO_ID=?"), {untouched}),
        0);
}

TEST(TableDesign, QuickChoiceOfTheHead) {
    TestDatabase t;
    DesignFixture f(t.db());
    const auto none = f.org.unit(f.org.root(), QStringLiteral("无头部"));
    const auto one = f.org.unit(f.org.root(), QStringLiteral("一头部"));
    const auto two = f.org.unit(f.org.root(), QStringLiteral("两头部"));
    f.org.employee(none, f.org.post(none, QStringLiteral("员")), QStringLiteral("员工甲"));
    const auto onePost = f.org.post(one, QStringLiteral("经理"));
    // The last argument marks the employee as the unit's head.
    const qint64 boss = f.org.employee(one, onePost, QStringLiteral("老板"), true);
    const qint64 staff = f.org.employee(one, onePost, QStringLiteral("职员"));
    const auto twoPost = f.org.post(two, QStringLiteral("经理"));
    f.org.employee(two, twoPost, QStringLiteral("头一"), true);
    f.org.employee(two, twoPost, QStringLiteral("头二"), true);

    // The result holds the chosen head's id, with his name on success or a message on failure; an
    // id of 0 means no head was chosen.
    struct Case {
        const char* what;
        HeadChoice got;
        qint64 eId;
        QString text;
    };
    // A unit with no head or with two heads gives no choice and explains why. An employee's head
    // is looked up through his unit, which here has one head.
    const Case cases[] = {
        {"unit without head", TakeUnitHead(t.db(), none), 0,
         QStringLiteral("当前机构没有指定负责人,不能快速选择!")},
        {"unit with two heads", TakeUnitHead(t.db(), two), 0,
         QStringLiteral("当前机构有多个负责人,不能快速确定!")},
        {"unit with one head", TakeUnitHead(t.db(), one), boss, QStringLiteral("老板")},
        {"employee's own head", TakeHeadOfEmployee(t.db(), staff), boss, QStringLiteral("老板")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got.eId, c.eId);
        // On success the name is compared; on failure the message is compared.
        EXPECT_EQ(c.eId ? c.got.name : c.got.message, c.text);
    }
}

TEST(TableDesign, ProjectCaption) {
    TestDatabase t;
    // Before the fixture creates a project, there is nothing to load.
    EXPECT_FALSE(LoadDesignProject(t.db()));
    DesignFixture f(t.db());
    const auto p = LoadDesignProject(t.db());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->id, f.project);
    // The caption joins the project's name, its period in parentheses and a fixed design suffix.
    EXPECT_EQ(p->caption(), QStringLiteral("2026年度考核(2026-01-01到2026-12-31)考评表设计"));
}

}  // namespace

namespace {

// A save that runs while another user's save on the same object is still open waits for it,
// and so counts its table: the object's total is the sum of both, whoever commits last.
TEST(TableDesign, ConcurrentSavesOnOneObjectAddUp) {
    TestDatabase t;
    DesignFixture f(t.db());
    const qint64 eo = f.unitObject(f.org.unit(f.org.root(), QStringLiteral("部")));
    const qint64 em = f.evenTemplate(QStringLiteral("模板"), 2, 50);

    // The first user's save, held open after its total was written.
    t.db().begin();
    t.db().exec(QStringLiteral("insert into ExamTable(EO_ID,ET_Name,ET_Power) values (?,?,40)"),
                {eo, QStringLiteral("甲")});
    EXPECT_EQ(RecalcWeightTotal(t.db(), eo), 40);

    std::atomic<bool> done{false};
    SaveResult second;
    // The second user saves a table of 60 on the same object through its own connection; its save
    // must block until the first transaction ends.
    std::thread other([&] {
        auto db = t.reopen();
        DesignTable table = NewTable(eo);
        table.name = QStringLiteral("乙");
        table.power = 60;
        table.adminName = QStringLiteral("主考");
        table.acceptName = QStringLiteral("被考");
        DesignItemList items;
        ApplyTemplate(*db, table, items, {em, QStringLiteral("模板"), 100});
        second = SaveTable(*db, table, items);
        done = true;
    });
    // If the thread finished within 400 ms, its save did not wait for the open transaction.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(done.load()) << "the second save did not wait for the first";
    // Once the commit lands, the waiting save sees the first table and writes 40+60=100, which
    // makes the design complete.
    t.db().commit();
    other.join();
    ASSERT_TRUE(second.ok) << second.message.toStdString();
    EXPECT_EQ(f.weight(eo), std::make_pair(100, true));
}

}  // namespace
