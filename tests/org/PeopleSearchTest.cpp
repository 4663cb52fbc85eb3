/*
 * Exercises people search against a test database. The People helper builds two units, each with
 * one post, plus seven employees whose names and staff numbers contain %, _, a backslash and mixed
 * letter case. Each test then calls FindPeople, reachOfScope, LoadScopedOrgTree or
 * staffListCondition and compares the names, ids or counts that come back. People keeps a
 * reference to the TestDatabase's connection and writes Employee rows directly, so it must be
 * built after the TestDatabase and must not outlive it. One employee gets E_State=1 in the
 * constructor, and no test expects that employee to be found.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "OrgFixture.h"
#include "TestDatabase.h"
#include "org/OrgPeople.h"
#include "org/PathTree.h"
#include "org/StaffListSource.h"

using namespace zelta;
using org::PeopleFields;
using org::ScopeReach;
using org::TreeNode;
using test::OrgFixture;
using test::TestDatabase;

namespace {

// Two units with a post each; names chosen so that LIKE's own wildcards would match too much
// if the typed % and _ were not taken literally.
struct People {
    // Members are initialized in declaration order, which this list follows: each post is created
    // under the unit initialized just before it. db_ is declared last, so it is only set after the
    // fixture nodes exist, but it is ready by the time the body calls person().
    explicit People(db::Database& db)
        : f(db),
          sales(f.unit(f.root(), QStringLiteral("销售部"))),
          clerk(f.post(sales, QStringLiteral("销售助理"))),
          works(f.unit(f.root(), QStringLiteral("生产部"))),
          fitter(f.post(works, QStringLiteral("钳工"))),
          db_(db) {
        // Every staff number is upper-case except w-006, so case-insensitive matching is checked
        // in both directions: lower-case text against upper-case numbers, and upper-case text
        // against a lower-case number.
        zhang = person(sales, clerk, QStringLiteral("张三"), QStringLiteral("S-001"));
        wangUnderscore = person(sales, clerk, QStringLiteral("王_五"), QStringLiteral("S-002"));
        wang = person(works, fitter, QStringLiteral("王五"), QStringLiteral("W-003"));
        // 李100% and 李1000 sit side by side because a search for "100%" would also return 李1000 if
        // the % acted as a LIKE wildcard.
        hundredPercent = person(works, fitter, QStringLiteral("李100%"), QStringLiteral("W-004"));
        thousand = person(works, fitter, QStringLiteral("李1000"), QStringLiteral("W-005"));
        // The C++ literal holds a single backslash between the two characters.
        backslash = person(works, fitter, QStringLiteral("赵\\六"), QStringLiteral("w-006"));
        suspended = person(works, fitter, QStringLiteral("张待岗"), QStringLiteral("W-007"));
        // This runs after person() has created the row, so the update has a row to hit. The "the
        // suspended are not found" case and the total of 6 in the paging test both rely on this
        // state.
        db.exec(QStringLiteral("update Employee set E_State=1 where E_ID=?"), {suspended});
    }

    // f.employee places the employee in the given unit and post and returns the new E_ID. The
    // staff number is then written with a direct update, because employee() takes no number. The
    // id is returned so tests can compare against it later.
    qint64 person(const TreeNode& unit, const TreeNode& post, const QString& name,
                  const QString& num) {
        const qint64 id = f.employee(unit, post, name);
        db_.exec(QStringLiteral("update Employee set E_Num=? where E_ID=?"), {num, id});
        return id;
    }

    // Returns only the name of each FindPeople row, in the order FindPeople gives them. The
    // default limit of 50 is above the seven employees made here, so no result is cut short.
    QStringList names(const QString& text, const ScopeReach& reach,
                      PeopleFields fields = PeopleFields::NameAndNumber, int limit = 50) {
        QStringList out;
        for (const auto& m : org::FindPeople(db_, text, reach, fields, limit).rows) out << m.name;
        return out;
    }

    OrgFixture f;
    TreeNode sales, clerk, works, fitter;
    qint64 zhang = 0, wangUnderscore = 0, wang = 0, hundredPercent = 0, thousand = 0, backslash = 0,
           suspended = 0;

  private:
    db::Database& db_;
};

}  // namespace

TEST(PeopleSearch, FindsByPartOfNameOrNumberTakingWildcardsLiterally) {
    TestDatabase t;
    People p(t.db());
    const ScopeReach all = ScopeReach::everything();
    // A post name such as 钳工 is matched only with NameNumberUnitPost; with NameAndNumber the same
    // text finds nobody. A lone single quote matches nobody and the query still runs.
    struct Case {
        const char* what;
        QString text;
        PeopleFields fields;
        QStringList expect;  // by staff number
    } cases[] = {
        {"part of a name",
         QStringLiteral("五"),
         PeopleFields::NameAndNumber,
         {QStringLiteral("王_五"), QStringLiteral("王五")}},
        {"an underscore is not any character",
         QStringLiteral("王_"),
         PeopleFields::NameAndNumber,
         {QStringLiteral("王_五")}},
        {"a percent sign is not any text",
         QStringLiteral("100%"),
         PeopleFields::NameAndNumber,
         {QStringLiteral("李100%")}},
        {"a backslash is itself",
         QStringLiteral("\\"),
         PeopleFields::NameAndNumber,
         {QStringLiteral("赵\\六")}},
        {"staff number, letter case ignored",
         QStringLiteral("s-00"),
         PeopleFields::NameAndNumber,
         {QStringLiteral("张三"), QStringLiteral("王_五")}},
        {"lower-case number found by upper-case text",
         QStringLiteral("W-006"),
         PeopleFields::NameAndNumber,
         {QStringLiteral("赵\\六")}},
        {"surrounding blanks are dropped",
         QStringLiteral("  张三 "),
         PeopleFields::NameAndNumber,
         {QStringLiteral("张三")}},
        {"the suspended are not found", QStringLiteral("待岗"), PeopleFields::NameAndNumber, {}},
        {"blank text finds nobody", QStringLiteral("  "), PeopleFields::NameAndNumber, {}},
        {"a post name only with the place fields",
         QStringLiteral("钳工"),
         PeopleFields::NameAndNumber,
         {}},
        {"a post name",
         QStringLiteral("钳工"),
         PeopleFields::NameNumberUnitPost,
         {QStringLiteral("王五"), QStringLiteral("李100%"), QStringLiteral("李1000"),
          QStringLiteral("赵\\六")}},
        {"a unit name",
         QStringLiteral("销售部"),
         PeopleFields::NameNumberUnitPost,
         {QStringLiteral("张三"), QStringLiteral("王_五")}},
        {"a quote is only text", QStringLiteral("'"), PeopleFields::NameNumberUnitPost, {}},
    };
    // Each case compares the whole ordered list, so the check covers both who is found and the
    // order they come in. c.what labels any failure.
    for (const Case& c : cases) EXPECT_EQ(p.names(c.text, all, c.fields), c.expect) << c.what;
}

TEST(PeopleSearch, StaysWithinTheReachOfTheDataScope) {
    TestDatabase t;
    auto& db = t.db();
    People p(db);
    // 王五 works in 生产部; a scope-2 user there reaches that unit only, scope 1 nobody.
    const ScopeReach own = org::reachOfScope(db, 2, p.wang);
    // Traced: wang's post lies in 生产部, so scope 2 gives a Unit reach whose unitId is works.id.
    ASSERT_EQ(own.kind, ScopeReach::Unit);
    EXPECT_EQ(own.unitId, p.works.id);
    EXPECT_EQ(p.names(QStringLiteral("五"), own), QStringList{QStringLiteral("王五")});
    EXPECT_EQ(p.names(QStringLiteral("张三"), own), QStringList{});
    EXPECT_EQ(p.names(QStringLiteral("五"), org::reachOfScope(db, 1, p.wang)), QStringList{});
    // Scope 3 reaches both units, so "五" finds both 王_五 and 王五: two names.
    EXPECT_EQ(p.names(QStringLiteral("五"), org::reachOfScope(db, 3, p.wang)).size(), 2);

    // A scope-2 user without a post reaches nobody and is told why.
    db.exec(QStringLiteral("delete from EmpSys where E_ID=?"), {p.suspended});
    // With the EmpSys row deleted, the employee has no post. The reach becomes Nothing with a
    // non-empty message, and a search under it returns an empty list.
    const ScopeReach none = org::reachOfScope(db, 2, p.suspended);
    EXPECT_EQ(none.kind, ScopeReach::Nothing);
    EXPECT_FALSE(none.message.isEmpty());
    EXPECT_EQ(p.names(QStringLiteral("张"), none), QStringList{});

    // The scoped tree covers what the rule reaches.
    const org::LoadedTree tree = org::LoadScopedOrgTree(db, true, 2, p.wang);
    EXPECT_EQ(tree.reach.kind, ScopeReach::Unit);
    EXPECT_EQ(tree.reach.unitId, p.works.id);
    EXPECT_EQ(org::LoadOrgTree(db).reach.kind, ScopeReach::Everything);
}

TEST(PeopleSearch, GivesTheFirstRowsWithTheirPostAndTheCountOfAll) {
    TestDatabase t;
    auto& db = t.db();
    People p(db);
    // "-00" is in all seven staff numbers; the suspended W-007 is left out, so total is 6. The
    // limit of 3 returns three rows and makes truncated() true. rows[0] is S-001 and rows[2] is
    // W-003 in 生产部, so rows come back in staff-number order.
    const auto found = org::FindPeople(db, QStringLiteral("-00"), ScopeReach::everything(),
                                       PeopleFields::NameAndNumber, 3);
    EXPECT_EQ(found.total, 6);
    ASSERT_EQ(found.rows.size(), 3u);
    EXPECT_TRUE(found.truncated());
    EXPECT_EQ(found.rows[0].eId, p.zhang);
    EXPECT_EQ(found.rows[0].num, QStringLiteral("S-001"));
    EXPECT_EQ(found.rows[0].postId, p.clerk.id);
    EXPECT_EQ(found.rows[2].postId, p.fitter.id);
    EXPECT_EQ(found.rows[2].dpt, QStringLiteral("生产部"));
}

TEST(PeopleSearch, TheStaffListOpensOnASearch) {
    TestDatabase t;
    auto& db = t.db();
    People p(db);
    // staffListCondition turns a search source into an SQL fragment with bound parameters. The
    // test splices c.sql into its own select through arg() and binds c.params. "李1" matches 李100%
    // and 李1000, both inside wang's scope-2 reach, and ordering by E_ID returns them in creation
    // order.
    const auto c = org::staffListCondition(
        org::StaffListSource::search(QStringLiteral("李1"), org::reachOfScope(db, 2, p.wang)), {});
    const db::Rows rows = db.select(
        QStringLiteral("select E_ID from V_EmpDirectory where %1 order by E_ID").arg(c.sql),
        c.params);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id(QStringLiteral("E_ID")), p.hundredPercent);
    EXPECT_EQ(rows[1].id(QStringLiteral("E_ID")), p.thousand);
}
