// Account sets and their pay items, against a real database.
#include <gtest/gtest.h>

#include "PayFixture.h"
#include "pay/AccountMembers.h"
#include "pay/AccountSets.h"
#include "pay/PayLevels.h"

using namespace zelta;
using namespace zelta::test;

namespace {

// Collects the names ListPayItems returns for one set, in the order it returns them, so a whole
// listing can be compared against one QStringList.
QStringList itemNames(db::Database& db, qint64 eatId) {
    QStringList out;
    for (const auto& i : pay::ListPayItems(db, eatId)) out << i.name;
    return out;
}

// Searches only the items ListPayItems returns, so the hidden totals are never found here. It
// returns 0 when no listed item has that name.
qint64 itemNamed(db::Database& db, qint64 eatId, const QString& name) {
    for (const auto& i : pay::ListPayItems(db, eatId))
        if (i.name == name) return i.id;
    return 0;
}

}  // namespace

TEST(AccountSets, NewSetHoldsItsFourSystemItemsAndListsOnlyPerformancePay) {
    TestDatabase t;
    auto& db = t.db();
    const auto made = pay::CreateAccountSet(db, QStringLiteral("月度帐套"));
    ASSERT_TRUE(made) << made.message.toStdString();

    // Reads every item row straight from the table, hidden ones included. Ordering by EAI_ID gives
    // the rows in the order creation inserted them.
    const db::Rows all = db.select(QStringLiteral("select EAI_Type,EAI_Name,EAI_Initialize from "
                                                  "ExamAccItems where EAT_ID=? order by EAI_ID"),
                                   {made.id});
    ASSERT_EQ(all.size(), 4u);
    // Types -1, -2 and -3 are the three totals and 4 is performance pay, and each of the four
    // starts with a zero initial amount.
    const int types[] = {-1, -2, -3, 4};
    const char* names[] = {"应发合计", "应扣合计", "实发合计", "绩效工资"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(all[k].integer(QStringLiteral("EAI_Type")), types[k]);
        EXPECT_EQ(all[k].text(QStringLiteral("EAI_Name")), QString::fromUtf8(names[k]));
        EXPECT_EQ(all[k].money(QStringLiteral("EAI_Initialize")), db::Money());
    }
    // Only the type 4 item comes back from the listing, because the three negative-type totals
    // stay hidden. It still counts as a system item.
    const auto listed = pay::ListPayItems(db, made.id);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, QStringLiteral("绩效工资"));
    EXPECT_EQ(pay::payItemTypeLabel(listed[0].type), QStringLiteral("应发项目"));
    EXPECT_TRUE(listed[0].isSystem());
    ASSERT_EQ(pay::ListAccountSets(db).size(), 1u);
    EXPECT_EQ(pay::ListAccountSets(db)[0].name, QStringLiteral("月度帐套"));
    expectSound(db);
}

TEST(AccountSets, SetAndItemNamesStayUniqueOnAddAndRename) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 monthly = pay::CreateAccountSet(db, QStringLiteral("月度帐套")).id;
    const qint64 yearly = pay::CreateAccountSet(db, QStringLiteral("年度帐套")).id;
    const qint64 basic = pay::AddPayItem(db, monthly, QStringLiteral("基本工资")).id;
    ASSERT_NE(basic, 0);

    // The cases run in order against one database, so each sees what the earlier accepted cases
    // left behind. The yearly set has been renamed, and a visible item named like a total has been
    // added before the item rename cases run.
    enum Op { AddSet, RenameSet, AddItem, RenameItem };
    struct Case {
        const char* what;
        Op op;
        const char* name;
        const char* refusal;  // nullptr: accepted
    };
    // Set cases rename the yearly set, so renaming it to the monthly set's name must clash. Item
    // cases add to the monthly set or rename basic.
    const Case cases[] = {
        {"a set name in use", AddSet, "月度帐套", "新建失败：帐套有重复！"},
        {"a set renamed to another's name", RenameSet, "月度帐套", "修改失败：帐套有重复！"},
        {"a set renamed to a free name", RenameSet, "季度帐套", nullptr},
        {"an item name in use", AddItem, "基本工资", "新建失败：项目有重复！"},
        {"an item named like the performance pay item", AddItem, "绩效工资",
         "新建失败：项目有重复！"},
        {"an item named like a hidden total", AddItem, "应发合计", nullptr},
        {"an item renamed to another item's name", RenameItem, "应发合计",
         "修改失败：项目有重复！"},
        {"an item renamed to its own name", RenameItem, "基本工资", nullptr},
        {"an item renamed to a free name", RenameItem, "岗位工资", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromUtf8(c.name);
        bool ok = false;
        QString message;
        // Generic, so it takes both outcome types that the four calls return; only ok and message
        // are read.
        auto take = [&](auto o) {
            ok = o.ok;
            message = o.message;
        };
        switch (c.op) {
            case AddSet:
                take(pay::CreateAccountSet(db, name));
                break;
            case RenameSet:
                take(pay::RenameAccountSet(db, yearly, name));
                break;
            case AddItem:
                take(pay::AddPayItem(db, monthly, name));
                break;
            case RenameItem:
                take(pay::RenamePayItem(db, basic, name));
                break;
        }
        // A refused case must give exactly its own message, while an accepted case prints its
        // message if it fails.
        if (c.refusal) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(message, QString::fromUtf8(c.refusal));
        } else {
            EXPECT_TRUE(ok) << message.toStdString();
        }
    }
    // The yearly set was created after the monthly one, so it is listed last, carrying the free
    // name from the accepted rename case.
    EXPECT_EQ(pay::ListAccountSets(db).back().name, QStringLiteral("季度帐套"));
    // Items are listed in creation order: performance pay, then basic under its free name, then
    // the added item named like a hidden total. The hidden total of that name still stays out of
    // the listing.
    EXPECT_EQ(itemNames(db, monthly),
              (QStringList{QStringLiteral("绩效工资"), QStringLiteral("岗位工资"),
                           QStringLiteral("应发合计")}));
    // The same item name in another set is fine.
    EXPECT_TRUE(pay::AddPayItem(db, yearly, QStringLiteral("岗位工资")));
    expectSound(db);
}

TEST(AccountSets, TheProgramsOwnItemsCannotBeChanged) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 set = pay::CreateAccountSet(db, QStringLiteral("月度帐套")).id;
    // Performance pay is found through the listing and the hidden total by its type -1 straight
    // from the table, so both kinds of system item are tried.
    const qint64 performance = itemNamed(db, set, QStringLiteral("绩效工资"));
    const qint64 total =
        db.scalar(QStringLiteral("select EAI_ID from ExamAccItems where EAT_ID=? and EAI_Type=-1"),
                  {set})
            .toLongLong();
    // Delete, rename and property save must each refuse both ids with their own message.
    for (const qint64 id : {performance, total}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(pay::DeletePayItem(db, id).message, QStringLiteral("系统项目，不能删除！"));
        EXPECT_EQ(pay::RenamePayItem(db, id, QStringLiteral("奖金")).message,
                  QStringLiteral("系统项目，不能编辑！"));
        EXPECT_EQ(pay::SavePayItemProperties(db, id, db::Money::fromCents(100), 1).message,
                  QStringLiteral("系统项目，不能编辑！"));
    }
    // All four system rows survive the refusals, and performance pay keeps its type.
    EXPECT_EQ(
        rowCount(db, QStringLiteral("select count(*) from ExamAccItems where EAT_ID=?"), {set}), 4);
    EXPECT_EQ(pay::LoadPayItem(db, performance)->type, int(pay::PerformancePay));
    expectSound(db);
}

TEST(AccountSets, ItemPropertiesTakeAmountsToTheCentWithinTheirRange) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 set = pay::CreateAccountSet(db, QStringLiteral("月度帐套")).id;
    const qint64 item = pay::AddPayItem(db, set, QStringLiteral("社保扣款")).id;
    // A newly added item starts as not computed.
    EXPECT_EQ(pay::LoadPayItem(db, item)->type, int(pay::NotComputed));

    const QString range = QStringLiteral("初始工资必须在 0 到 1000000 元之间！");
    struct Case {
        qint64 cents;
        int type;
        const char* refusal;
    };
    // Amounts are given in cents, and the range 0 to 100000000 accepts both ends, so -1 and one
    // cent over the top are refused. Types 1 and 2 are accepted, while 4, the performance pay
    // type, and -1, a total type, are refused.
    const Case cases[] = {
        {-1, 2, "初始工资必须在 0 到 1000000 元之间！"},
        {100000001, 2, "初始工资必须在 0 到 1000000 元之间！"},
        {0, 1, nullptr},
        {100000000, 1, nullptr},
        {65012, 2, nullptr},  // 650.12
        {100, 4, "项目类型只能是不计算、应发项目或应扣项目！"},
        {100, -1, "项目类型只能是不计算、应发项目或应扣项目！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cents);
        const db::Outcome o =
            pay::SavePayItemProperties(db, item, db::Money::fromCents(c.cents), c.type);
        // Each accepted save is read back and must hold the exact cents and type given.
        if (c.refusal) {
            EXPECT_EQ(o.message, QString::fromUtf8(c.refusal));
        } else {
            ASSERT_TRUE(o) << o.message.toStdString();
            const auto back = pay::LoadPayItem(db, item);
            EXPECT_EQ(back->initial.cents(), c.cents);
            EXPECT_EQ(back->type, c.type);
        }
    }
    // The last accepted case saved type 2, so that type's label is what the item shows at the end.
    EXPECT_EQ(pay::payItemTypeLabel(pay::LoadPayItem(db, item)->type), QStringLiteral("应扣项目"));
}

TEST(AccountSets, DeletingASetTakesItsMembersAndPayDataButLeavesThePayRuns) {
    TestDatabase t;
    auto& db = t.db();
    addGrade(db, addGradeTemplate(db, QStringLiteral("百分制"), true), QStringLiteral("优秀"), 100,
             90);
    const qint64 level = pay::CreatePayLevel(db, QStringLiteral("普通员工")).id;
    const qint64 gone = pay::CreateAccountSet(db, QStringLiteral("旧帐套")).id;
    const qint64 kept = pay::CreateAccountSet(db, QStringLiteral("新帐套")).id;
    const qint64 a = addStaff(db, QStringLiteral("张三"));
    const qint64 b = addStaff(db, QStringLiteral("李四"));
    // Each set gets one member at the same level, so the effects of deleting one set can be told
    // apart from the other.
    ASSERT_TRUE(pay::AddMembers(db, gone, level, {a}));
    ASSERT_TRUE(pay::AddMembers(db, kept, level, {b}));
    const qint64 may = addPayRun(db, QStringLiteral("五月考核"));
    const qint64 june = addPayRun(db, QStringLiteral("六月考核"));
    // The deleted set has pay data in both runs and the kept set only in June. Once the set goes,
    // the May run has no pay data left, yet it must survive.
    addPayData(db, may, gone, a);
    addPayData(db, june, gone, a);
    addPayData(db, june, kept, b);

    ASSERT_TRUE(pay::DeleteAccountSet(db, gone));
    // For each table, the deleted set's rows must be gone while the kept set's rows remain, so
    // deletion is scoped by EAT_ID.
    for (const char* table : {"ExamAccTem", "ExamAccItems", "ExamEmpAccTem", "ExamEmpPayData"}) {
        SCOPED_TRACE(table);
        // table is one of the literals above
        const QString sql =
            QStringLiteral("select count(*) from %1 where EAT_ID=?").arg(QLatin1String(table));
        EXPECT_EQ(rowCount(db, sql, {gone}), 0);
        EXPECT_GT(rowCount(db, sql, {kept}), 0);
    }
    // Both pay runs remain, including the one whose only pay data belonged to the deleted set.
    EXPECT_EQ(rowCount(db, QStringLiteral("select count(*) from ExamPayName")), 2);
    expectSound(db);
}

TEST(AccountSets, PayDataKeepsWhatItCopiedWhenItemsChangeLater) {
    TestDatabase t;
    auto& db = t.db();
    const qint64 set = pay::CreateAccountSet(db, QStringLiteral("月度帐套")).id;
    const qint64 bonus = pay::AddPayItem(db, set, QStringLiteral("奖金")).id;
    const qint64 meal = pay::AddPayItem(db, set, QStringLiteral("餐补")).id;
    const qint64 e = addStaff(db, QStringLiteral("张三"));
    // Pay data is copied from the set's items as they stand now, names and types included.
    addPayData(db, addPayRun(db, QStringLiteral("五月考核")), set, e);

    ASSERT_TRUE(pay::RenamePayItem(db, bonus, QStringLiteral("季度奖")));
    ASSERT_TRUE(pay::DeletePayItem(db, meal));
    // The row for the renamed item still holds the name it had when the data was written.
    EXPECT_EQ(
        rowCount(db,
                 QStringLiteral(
                     "select count(*) from ExamEmpPayData where EAI_ID=? and EEPD_EAIName='奖金'"),
                 {bonus}),
        1);
    // The deleted item's pay data row stays, even though the set's listing no longer shows the
    // item.
    EXPECT_EQ(
        rowCount(db, QStringLiteral("select count(*) from ExamEmpPayData where EAI_ID=?"), {meal}),
        1);
    EXPECT_EQ(itemNames(db, set),
              (QStringList{QStringLiteral("绩效工资"), QStringLiteral("季度奖")}));
}

TEST(AccountSets, TwoUsersAddingOneItemNameAtOnceLeaveOneItem) {
    TestDatabase t;
    const qint64 set = pay::CreateAccountSet(t.db(), QStringLiteral("月度帐套")).id;
    pay::PayOutcome second;
    // The first connection locks the set row and inserts the item without committing, and
    // AddPayItem runs on the second connection while that transaction is open. The second call
    // must still report the duplicate and leave only one row, so its name check cannot succeed
    // against the uncommitted state.
    raceAgainstOpenTransaction(
        t,
        [&](db::Database& db) {
            db.selectOne(
                QStringLiteral("select EAT_ID from ExamAccTem where EAT_ID=?") + db.forUpdate(),
                {set});
            db.exec(QStringLiteral("insert into ExamAccItems(EAI_Name,EAT_ID) values ('奖金',?)"),
                    {set});
        },
        [&](db::Database& db) { second = pay::AddPayItem(db, set, QStringLiteral("奖金")); });
    EXPECT_EQ(second.message, QStringLiteral("新建失败：项目有重复！"));
    EXPECT_EQ(
        rowCount(t.db(), QStringLiteral("select count(*) from ExamAccItems where EAI_Name='奖金'")),
        1);
}
