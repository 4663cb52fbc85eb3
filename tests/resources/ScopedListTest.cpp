/*
 * Checks which rows each data scope lets an employee list. A fixture builds an org with two
 * departments, a section under the first, an employee on each post and one with no post. It files
 * six rows, identical across lists, under a class of KPI tree A, a class of tree B and a template
 * group. The same expected set of names must come back from all three lists for each employee and
 * scope. The typed KPI and template lists are then checked against the same rule and for id order.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "ResourcesFixture.h"
#include "resources/AppraisalTemplates.h"
#include "resources/KpiLibrary.h"
#include "resources/ScopedList.h"

using namespace zelta;
using namespace zelta::resources;
using zelta::test::TestDatabase;

namespace {

// Root ─ 一部 (level 1) ─ 一部岗 (post, "me")
//            └ 一部一科 (level 2) ─ 一科岗 (post, "colleague")
//      ─ 二部 (level 1) ─ 二部岗 (post, "stranger")
// "nobody" holds no post.
struct ScopeFixture {
    qint64 me = 0, colleague = 0, stranger = 0, nobody = 0;
    // `otherClassA` holds only the row that must never show up under `classA` or `classB`.
    org::TreeNode classA, classB, group, otherClassA;

    explicit ScopeFixture(db::Database& db) {
        const test::OrgNode root = test::orgRoot(db);
        const test::OrgNode dept1 =
            test::addOrgNode(db, root, QStringLiteral("一部"), org::UnitNode);
        const test::OrgNode post1 =
            test::addOrgNode(db, dept1, QStringLiteral("一部岗"), org::PostNode);
        const test::OrgNode sect =
            test::addOrgNode(db, dept1, QStringLiteral("一部一科"), org::UnitNode);
        const test::OrgNode sectPost =
            test::addOrgNode(db, sect, QStringLiteral("一科岗"), org::PostNode);
        const test::OrgNode dept2 =
            test::addOrgNode(db, root, QStringLiteral("二部"), org::UnitNode);
        const test::OrgNode post2 =
            test::addOrgNode(db, dept2, QStringLiteral("二部岗"), org::PostNode);
        me = test::addEmployee(db, QStringLiteral("me"), post1);
        colleague = test::addEmployee(db, QStringLiteral("colleague"), sectPost);
        stranger = test::addEmployee(db, QStringLiteral("stranger"), post2);
        // `nobody` is inserted directly, without a placement, so he has no own unit.
        nobody = db.insertReturning(
            QStringLiteral("insert into Employee(E_Num,E_Name) values ('N0','nobody')"), {},
            QStringLiteral("E_ID"));

        classA =
            test::addClass(db, org::TreeKind::KpiClassA,
                           test::classRoot(db, org::TreeKind::KpiClassA), QStringLiteral("A类"));
        otherClassA =
            test::addClass(db, org::TreeKind::KpiClassA,
                           test::classRoot(db, org::TreeKind::KpiClassA), QStringLiteral("A类二"));
        classB =
            test::addClass(db, org::TreeKind::KpiClassB,
                           test::classRoot(db, org::TreeKind::KpiClassB), QStringLiteral("B类"));
        group = test::addClass(db, org::TreeKind::TemplateGroup,
                               test::classRoot(db, org::TreeKind::TemplateGroup),
                               QStringLiteral("分组"));

        // The same five kinds of row in each list: public (by a stranger), own, a colleague's,
        // a stranger's private one, one without creator; plus a row of another node.
        const struct {
            const char* name;
            bool pub;
            qint64 creator;
        } rows[] = {{"public", true, stranger},      {"mine", false, me},
                    {"colleague", false, colleague}, {"stranger", false, stranger},
                    {"imported", false, 0},          {"nobody", false, nobody}};
        // Each row is written three times, into the tree A class, the tree B class and the
        // template group, so all three lists hold the same names.
        for (const auto& r : rows) {
            const QString n = QString::fromLatin1(r.name);
            test::addKpi(db, n, classA.id, 0, r.pub, r.creator);
            test::addKpi(db, n, 0, classB.id, r.pub, r.creator);
            test::addTemplate(db, n, group.id, r.pub, r.creator);
        }
        // Public and created by `me`, so only its class keeps it out of every list below. Its tree
        // B class id is offset from `classB`.
        test::addKpi(db, QStringLiteral("elsewhere"), otherClassA.id, classB.id + 1000, true, me);
    }
};

// Collapses rows to the set of one column's text, so row order and duplicates do not matter.
QSet<QString> namesOf(const db::Rows& rows, const char* column) {
    QSet<QString> s;
    for (const db::Row& r : rows) s << r.text(QString::fromLatin1(column));
    return s;
}

QSet<QString> setOf(std::initializer_list<const char*> names) {
    QSet<QString> s;
    for (const char* n : names) s << QString::fromLatin1(n);
    return s;
}

}  // namespace

TEST(ScopedList, EachScopeSeesWhatItsRuleAllows) {
    TestDatabase t;
    auto& db = t.db();
    const ScopeFixture f(db);
    // Scope 1 gives public rows and the viewer's own. Scope 2 adds rows by creators in the
    // viewer's unit or below it. Scope 3 gives every row of the node, those without a creator
    // included.
    const struct {
        const char* who;
        qint64 eId;
        int scope;
        QSet<QString> expected;
    } cases[] = {
        {"me/1", f.me, 1, setOf({"public", "mine"})},
        // My own unit is 一部, and 一部一科 lies under it.
        {"me/2", f.me, 2, setOf({"public", "mine", "colleague"})},
        {"me/3", f.me, 3, setOf({"public", "mine", "colleague", "stranger", "imported", "nobody"})},
        // The colleague's own unit is 一部一科: nothing of mine, placed directly in 一部.
        {"colleague/2", f.colleague, 2, setOf({"public", "colleague"})},
        {"stranger/2", f.stranger, 2, setOf({"public", "stranger"})},
        // Without a post there is no own unit: public and his own rows.
        {"nobody/2", f.nobody, 2, setOf({"public", "nobody"})},
        // An unknown scope value shows no more than scope 1.
        {"me/0", f.me, 0, setOf({"public", "mine"})},
    };
    // The KPI lists are read by EC_Name and the template list by EM_Name.
    for (const auto& c : cases) {
        EXPECT_EQ(namesOf(ListScoped(db, ScopedInstance::KpiClassA, f.classA.id, c.eId, c.scope),
                          "EC_Name"),
                  c.expected)
            << "KPIs A " << c.who;
        EXPECT_EQ(namesOf(ListScoped(db, ScopedInstance::KpiClassB, f.classB.id, c.eId, c.scope),
                          "EC_Name"),
                  c.expected)
            << "KPIs B " << c.who;
        EXPECT_EQ(namesOf(ListScoped(db, ScopedInstance::TemplateGroup, f.group.id, c.eId, c.scope),
                          "EM_Name"),
                  c.expected)
            << "templates " << c.who;
    }
    // The typed lists go through the same rule and keep id order.
    const auto kpis = LoadKPIList(db, org::TreeKind::KpiClassA, f.classA.id, f.me, 2);
    ASSERT_EQ(kpis.size(), 3u);
    EXPECT_EQ(kpis[0].name, QStringLiteral("public"));
    EXPECT_EQ(kpis[1].name, QStringLiteral("mine"));
    EXPECT_EQ(kpis[2].name, QStringLiteral("colleague"));
    // The colleague's unit is the section, so scope 2 gives him only the public row and his own.
    EXPECT_EQ(LoadTemplateList(db, f.group.id, f.colleague, 2).size(), 2u);
}

TEST(ScopedList, AKpiOfOneTreeIsNotListedUnderTheOther) {
    TestDatabase t;
    auto& db = t.db();
    const ScopeFixture f(db);
    // Rows filed only in tree A list with an empty tree B class. The `elsewhere` row, filed in
    // both trees but under `otherClassA`, must not appear.
    const auto a = LoadKPIList(db, org::TreeKind::KpiClassA, f.classA.id, f.me, 3);
    for (const Kpi& k : a) {
        EXPECT_EQ(k.classA, f.classA.id);
        EXPECT_FALSE(k.classB.has_value()) << k.name.toStdString();
    }
}
