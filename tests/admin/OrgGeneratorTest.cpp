/*
 * Tests generateOrganization, which writes a tree of units, posts and employees into a database.
 * The result is checked against row counts, the invariant checker and the summary the generator
 * returns. Default parameters give 10,000 employees in 500 units over 4 levels on a bare schema; a
 * smaller run joins a database that already has its shipped rows. The last test runs the generator
 * twice with the same parameters. It expects the second run to throw and roll back fully, leaving
 * counts and invariants as the first run left them.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "TestDatabase.h"
#include "setup/Invariants.h"
#include "setup/OrgGenerator.h"
#include "setup/ShippedRows.h"

using namespace zelta;
using zelta::test::TestDatabase;

namespace {

// Returns the single value of a scalar query, such as count(*), as an int.
int count(db::Database& db, const QString& sql, const db::Params& params = {}) {
    return db.scalar(sql, params).toInt();
}

// Joins reported problems with newlines for failure messages.
QString joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

}  // namespace

TEST(OrgGenerator, DefaultOrganizationHasTheRequestedShapeAndPassesTheChecks) {
    TestDatabase t(TestDatabase::Schema);
    auto& db = t.db();
    const setup::OrgGeneratorParams p;  // 10,000 employees in 500 units over 4 levels
    ASSERT_EQ(p.employees, 10000);
    ASSERT_EQ(p.units, 500);
    ASSERT_EQ(p.levels, 4);
    const setup::GeneratedOrg org = setup::generateOrganization(db, p);

    const QStringList problems = setup::invariants::check(db);
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems, first ones:\n"
                                    << joined(problems.mid(0, 20)).toStdString();

    // Units are SysTree rows with ST_IDClass=1, and posts are those with ST_IDClass=2.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from SysTree where ST_IDClass=1")), 500);
    EXPECT_EQ(org.units.size(), 500u);
    QSet<int> levels;
    for (const auto& u : org.units) levels.insert(u.level);
    // Every level from 1 to 4 must be used at least once, not merely the deepest.
    EXPECT_EQ(levels, (QSet<int>{1, 2, 3, 4}));
    EXPECT_EQ(count(db, QStringLiteral("select max(ST_NowLevel) from SysTree where ST_IDClass=1")), 4);

    // Two or three posts per unit.
    const db::Rows perUnit = db.select(QStringLiteral(
        "select u.ST_ID, (select count(*) from SysTree p where p.ST_Parent=u.ST_Path and p.ST_IDClass=2) as n "
        "from SysTree u where u.ST_IDClass=1 order by u.ST_ID"));
    int posts = 0;
    // A post belongs to a unit when its ST_Parent equals the unit's ST_Path. The per-unit counts
    // are summed so the total can be compared with the summary's post list.
    for (const db::Row& r : perUnit) {
        const int n = r.integer(QStringLiteral("n"));
        EXPECT_TRUE(n == 2 || n == 3) << n;
        posts += n;
    }
    EXPECT_EQ(static_cast<int>(org.posts.size()), posts);

    EXPECT_EQ(count(db, QStringLiteral("select count(*) from Employee where E_State=0")), 10000);
    EXPECT_EQ(org.employeeIds.size(), 10000u);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from EmpSys")), 10000);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from UserTable")), 10000);
    // Each employee gets one row per shipped action, and exactly 3 per employee are granted:
    // 10,000 × 3 = 30,000 rows with UR_IsRight nonzero.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from UserRight")), 10000 * setup::shipped::kActionCount);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from UserRight where UR_IsRight<>0")), 10000 * 3);
    // One head per unit, the first holder of its first post.
    EXPECT_EQ(org.headIds.size(), 500u);
    // With one head per unit, 500 employees carry E_Admin=-1.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from Employee where E_Admin=-1")), 500);

    // The summary matches the rows.
    for (std::size_t i = 0; i < org.posts.size(); i += 97) {
        // Samples every 97th post and compares the stored path and level with the summary's
        // values.
        const auto row = db.selectOne(QStringLiteral("select ST_Path,ST_NowLevel,ST_Parent from SysTree where ST_ID=?"),
                                      {org.posts[i].id});
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(QStringLiteral("ST_Path")), org.posts[i].path);
        EXPECT_EQ(row->integer(QStringLiteral("ST_NowLevel")), org.posts[i].level);
    }
    // The summary's root must be the single shipped SysTree root.
    EXPECT_EQ(org.rootId, setup::shipped::treeRoot(db, QStringLiteral("SysTree")).id);
}

TEST(OrgGenerator, JoinsADatabaseThatAlreadyHasItsShippedRows) {
    TestDatabase t(TestDatabase::Shipped);
    auto& db = t.db();
    const qint64 root = setup::shipped::treeRoot(db, QStringLiteral("SysTree")).id;
    setup::OrgGeneratorParams p;
    p.employees = 400;
    p.units = 40;
    // Ten levels with only 40 units forces deep chains of units.
    p.levels = 10;
    const setup::GeneratedOrg org = setup::generateOrganization(db, p);
    EXPECT_EQ(org.rootId, root);
    // The generator reuses the existing root instead of adding a second one, and adds no Functions
    // rows beyond the shipped actions.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from SysTree where ST_IDClass=0")), 1);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from Functions")), setup::shipped::kActionCount);
    EXPECT_EQ(count(db, QStringLiteral("select max(ST_NowLevel) from SysTree where ST_IDClass=2")), 11)
        << "posts under level-10 units sit at level 11";
    // Placements under level-10 units fill ES_10, so at least one EmpSys row has it set.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from EmpSys where ES_10<>0")) > 0, true);
    // 400 generated employees plus one that the shipped rows already hold.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from Employee")), 401);
    const QStringList problems = setup::invariants::check(db);
    EXPECT_TRUE(problems.isEmpty()) << joined(problems).toStdString();
}

TEST(OrgGenerator, FailureLeavesNothingBehind) {
    TestDatabase t(TestDatabase::Shipped);
    auto& db = t.db();
    setup::OrgGeneratorParams p;
    p.employees = 120;
    p.units = 12;
    setup::generateOrganization(db, p);
    const int nodes = count(db, QStringLiteral("select count(*) from SysTree"));
    const int rights = count(db, QStringLiteral("select count(*) from UserRight"));
    // The same staff numbers again: the unique index refuses the first employee, after every
    // unit and post of the second run was already written.
    EXPECT_THROW(setup::generateOrganization(db, p), db::DbError);
    // The failed run's transaction must be closed, not left open on the connection.
    EXPECT_FALSE(db.inTransaction());
    // Counts equal to those after the first run show that the units and posts of the second run
    // were rolled back too.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from SysTree")), nodes);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from UserRight")), rights);
    EXPECT_TRUE(setup::invariants::check(db).isEmpty());
}
