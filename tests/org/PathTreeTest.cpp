/*
 * Tests the path-based tree module: reading path components, finding an employee's own unit from
 * the eleven placement columns, loading a whole tree, and adding, deleting and renaming nodes in
 * the organization tree and the classification trees. A new node's path is the parent's path plus
 * its id and an underscore, and its level is one more than the parent's; many checks rest on that
 * rule. Loaded trees are compared, through dump, with a slow reading that runs one query per node.
 * Refused or failing edits are checked to leave row counts, flags and names as they were.
 */
#include <gtest/gtest.h>

#include "OrgFixture.h"
#include "TestDatabase.h"
#include "setup/Invariants.h"
#include "org/PathTree.h"

using namespace zelta;
using org::Placing;
using org::TreeKind;
using org::TreeNode;
using test::OrgFixture;
using test::TestDatabase;

namespace {

// One line per node, indented by depth: what a tree view would show and carry.
void dump(const TreeNode& n, int depth, QString& out) {
    // Indents two spaces per depth and lists id, class, level, path and text, so two trees render
    // alike only if their shape, child order and these fields all match.
    out += QString(depth * 2, QLatin1Char(' ')) +
           QStringLiteral("%1 c%2 L%3 %4 %5\n").arg(n.id).arg(n.idClass).arg(n.level).arg(n.path, n.text);
    for (const TreeNode& c : n.children) dump(c, depth + 1, out);
}
// An absent root renders as an empty string.
std::string dump(const std::optional<TreeNode>& root) {
    QString out;
    if (root) dump(*root, 0, out);
    return out.toStdString();
}

// The reading the tree replaced: one query for the children of every node.
void addChildrenPerNode(db::Database& db, TreeKind kind, TreeNode& n, bool showPosts, int depth) {
    // Children are the rows whose ST_Parent equals this node's path, in ST_Order, which is the
    // same rule the one-query load must reproduce.
    for (const db::Row& r : db.select(QStringLiteral("select * from %1 where ST_Parent=? order by ST_Order")
                                          .arg(org::treeTable(kind)),
                                      {n.path})) {
        TreeNode c;
        c.id = r.id(QStringLiteral("ST_ID"));
        c.idClass = r.integer(QStringLiteral("ST_IDClass"));
        // Posts are skipped before their own children are read, so nothing below a hidden post is
        // visited.
        if (!showPosts && c.idClass == org::PostNode) continue;
        c.path = r.text(QStringLiteral("ST_Path"));
        c.parentPath = r.text(QStringLiteral("ST_Parent"));
        c.text = r.text(QStringLiteral("ST_Info"));
        // Organization rows carry their level in ST_NowLevel; other tree kinds use the depth from
        // the root, which the class-tree test expects of LoadTree as well.
        c.level = kind == TreeKind::Org ? r.integer(QStringLiteral("ST_NowLevel")) : depth + 1;
        addChildrenPerNode(db, kind, c, showPosts, depth + 1);
        n.children.push_back(std::move(c));
    }
}

TreeNode loadPerNode(db::Database& db, TreeKind kind, bool showPosts) {
    // The root is the row of class 0 in the kind's table.
    const auto r = db.selectOne(QStringLiteral("select * from %1 where ST_IDClass=0").arg(org::treeTable(kind)));
    TreeNode root;
    root.id = r->id(QStringLiteral("ST_ID"));
    root.path = r->text(QStringLiteral("ST_Path"));
    root.text = r->text(QStringLiteral("ST_Info"));
    addChildrenPerNode(db, kind, root, showPosts, 0);
    return root;
}

// Depth-first; returns as soon as any node of the subtree has the class.
bool containsClass(const TreeNode& n, int idClass) {
    if (n.idClass == idClass) return true;
    for (const TreeNode& c : n.children)
        if (containsClass(c, idClass)) return true;
    return false;
}

}  // namespace

// From the cases: component k is the k-th number between underscores, counted from the first
// underscore whatever prefix comes before it. For "S_12_345_6789_", k 0 gives 12 and k 2 gives
// 6789; a k past the last component, or an empty path, gives 0.
TEST(PathTree, PathComponentReadsTheAncestorAtEachLevel) {
    struct Case {
        const char* path;
        int k;
        int expected;
    } cases[] = {
        {"_1_5_9_", 0, 1}, {"_1_5_9_", 1, 5}, {"_1_5_9_", 2, 9}, {"_1_5_9_", 3, 0},
        {"S_12_345_6789_", 0, 12}, {"S_12_345_6789_", 2, 6789}, {"S_12_", 1, 0}, {"", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(org::PathComponent(QString::fromLatin1(c.path), c.k), c.expected) << c.path << " k=" << c.k;
}

// es holds the ids for levels 0 to 10. The own unit is the last non-zero entry before the first
// zero: for {1,2,0,9,...} the zero at index 2 stops the scan, so level 1 with id 2, and the 9
// behind it is ignored. Level 0 is the root, which is not valid as a unit; all zeros give level
// -1.
TEST(PathTree, FindOwnUnitIsTheDeepestFilledLevelBeforeTheFirstZero) {
    struct Case {
        const char* what;
        std::array<qint64, 11> es;
        int level;
        qint64 id;
        bool valid;
    } cases[] = {
        {"post under a level-3 unit", {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0}, 3, 4, true},
        {"all eleven set", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 10, 11, true},
        {"ES_10 zero", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}, 9, 10, true},
        {"a later column set after a zero is ignored", {1, 2, 0, 9, 0, 0, 0, 0, 0, 0, 0}, 1, 2, true},
        {"no placement at all", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1, 0, false},
        {"only the root", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1, false},
    };
    for (const Case& c : cases) {
        const org::OwnUnit u = org::FindOwnUnit(c.es);
        EXPECT_EQ(u.level, c.level) << c.what;
        EXPECT_EQ(u.id, c.id) << c.what;
        EXPECT_EQ(u.valid(), c.valid) << c.what;
    }
}

TEST(PathTree, PlacementOfAPostFollowsItsPath) {
    TestDatabase t;
    OrgFixture f(t.db());
    const TreeNode l3 = f.chain(3);
    const TreeNode post = f.post(l3, QStringLiteral("岗"));
    // The placement copies the path components of the post's ancestors: root at index 0, the
    // level-3 unit at 3. The post itself at level 4 is not stored, so indices 4 to 10 stay 0.
    const org::Placement p = org::placementForPost(post.id, post.path, post.level);
    EXPECT_EQ(p.es[0], f.root().id);
    EXPECT_EQ(p.es[3], l3.id);
    for (int k = 4; k <= 10; ++k) EXPECT_EQ(p.es[k], 0) << k;
    // The round trip from post to placement to own unit leads back to the unit holding the post.
    EXPECT_EQ(org::FindOwnUnit(p.es).id, l3.id);
}

TEST(PathTree, OneQueryLoadShowsTheSameTreeAsReadingNodeByNode) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    // Siblings and cousins inserted interleaved, so ST_Order decides the order under each parent.
    const TreeNode a = f.unit(f.root(), QStringLiteral("甲"));
    const TreeNode b = f.unit(f.root(), QStringLiteral("乙"));
    const TreeNode a1 = f.unit(a, QStringLiteral("甲一"));
    f.post(b, QStringLiteral("乙岗"));
    const TreeNode a2 = f.unit(a, QStringLiteral("甲二"));
    f.post(a1, QStringLiteral("甲一岗"));
    f.unit(a2, QStringLiteral("甲二一"));
    f.post(a, QStringLiteral("甲岗"));

    // With and without posts, the one-query load must render exactly like the per-node reading,
    // and posts appear only when asked for.
    for (bool posts : {true, false}) {
        const auto loaded = org::LoadOrgTree(db, 0, posts);
        ASSERT_TRUE(loaded.root);
        EXPECT_EQ(dump(loaded.root), dump(loadPerNode(db, TreeKind::Org, posts))) << "posts=" << posts;
        EXPECT_EQ(containsClass(*loaded.root, org::PostNode), posts);
    }
    // Called with its defaults the load includes posts, as the third child of 甲 shows.
    const auto loaded = org::LoadOrgTree(db);
    const TreeNode* unitA = org::findNode(*loaded.root, a.id);
    ASSERT_TRUE(unitA);
    ASSERT_EQ(unitA->children.size(), 3u);
    // ST_Order follows insertion under each parent: 甲一, then 甲二, then the post added last.
    EXPECT_EQ(unitA->children[0].id, a1.id);
    EXPECT_EQ(unitA->children[1].id, a2.id);
    EXPECT_EQ(unitA->children[2].idClass, org::PostNode);
    // Each child carries its parent's path as parentPath.
    EXPECT_EQ(unitA->children[0].parentPath, a.path);
}

TEST(PathTree, LoadFromAUnitShowsTheRootWithThatUnitAlone) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode a = f.unit(f.root(), QStringLiteral("甲"));
    const TreeNode a1 = f.unit(a, QStringLiteral("甲一"));
    f.unit(f.root(), QStringLiteral("乙"));

    // Loading from 甲 keeps the root on top with 甲 as its only child, so 乙 is dropped; 甲一 keeps its
    // stored level 2.
    const auto loaded = org::LoadOrgTree(db, a.id, true);
    ASSERT_TRUE(loaded.root);
    EXPECT_EQ(loaded.root->id, f.root().id);
    ASSERT_EQ(loaded.root->children.size(), 1u);
    EXPECT_EQ(loaded.root->children[0].id, a.id);
    ASSERT_EQ(loaded.root->children[0].children.size(), 1u);
    EXPECT_EQ(loaded.root->children[0].children[0].id, a1.id);
    EXPECT_EQ(loaded.root->children[0].children[0].level, 2);
}

TEST(PathTree, DamagedRowThatRepeatsAnAncestorsPathDoesNotHangTheLoad) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode a = f.unit(f.root(), QStringLiteral("甲"));
    const TreeNode a1 = f.unit(a, QStringLiteral("甲一"));
    // A row under 甲一 that claims 甲's path: followed per node, it would recurse forever.
    db.exec(QStringLiteral("insert into SysTree(ST_Parent,ST_Info,ST_IDClass,ST_NowLevel,ST_Path,ST_Order) "
                           "values (?,?,1,3,?,999999)"),
            {a1.path, QStringLiteral("环"), a.path});
    // The load must finish and still contain 甲一; what becomes of the damaged row itself is not
    // checked.
    const auto loaded = org::LoadOrgTree(db);
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(org::findNode(*loaded.root, a1.id));
}

TEST(PathTree, ATamperedChainOfFiftyThousandLevelsLoadsCutAtTheRuleAndIsReported) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode legal = f.chain(10);
    f.post(legal, QStringLiteral("十级岗"));
    // Each row names the one before as its parent; the paths are short, the chain is long.
    db::inTransaction(db, [&] {
        // One prepared statement inside one transaction serves all 50000 inserts.
        db::Statement ins = db.prepare(QStringLiteral(
            "insert into SysTree(ST_Parent,ST_Info,ST_IDClass,ST_NowLevel,ST_Path,ST_Order) values (?,?,1,1,?,?)"));
        QString parent = f.root().path;
        for (int k = 0; k < 50000; ++k) {
            // Paths "x0_", "x1_" and so on do not extend the parent path, so only ST_Parent links
            // each row to the one before; every row also claims level 1.
            const QString path = QStringLiteral("x%1_").arg(k);
            ins.execute({parent, QStringLiteral("深%1").arg(k), path, 900000 + k});
            parent = path;
        }
    });
    {
        const auto loaded = org::LoadOrgTree(db);
        ASSERT_TRUE(loaded.root);
        // The load does not fail: it returns a root and reports the breach of the ten-level rule
        // in its message.
        EXPECT_TRUE(loaded.message.contains(QStringLiteral("超过了10层"))) << loaded.message.toStdString();
        // Nothing deeper than a post under a level-10 unit is shown.
        int deepest = 0;
        // An explicit stack measures the depth without recursing, counting the root as depth 0.
        std::vector<std::pair<const TreeNode*, int>> todo{{&*loaded.root, 0}};
        while (!todo.empty()) {
            const auto [n, d] = todo.back();
            todo.pop_back();
            deepest = std::max(deepest, d);
            for (const TreeNode& c : n->children) todo.push_back({&c, d + 1});
        }
        // Depth 11 is a post under a level-10 unit; anything deeper would mean the tampered chain
        // was followed past the rule.
        EXPECT_LE(deepest, 11);
    }
    // The sound part of the tree is whole, the post at level 11 included.
    const auto loaded = org::LoadOrgTree(db);
    // A second load still holds the legal level-10 unit together with its single post.
    EXPECT_TRUE(org::findNode(*loaded.root, legal.id));
    EXPECT_EQ(org::findNode(*loaded.root, legal.id)->children.size(), 1u);
}

TEST(PathTree, AddingUnitsAndPostsAroundTheTenthLevel) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode l9 = f.chain(9);
    const TreeNode l10 = f.unit(l9, QStringLiteral("L10"));
    // The warning expected for a refused unit at level 11.
    const QString levelText = QStringLiteral("该版本最多可以处理10层组织机构，扩展请与开发商联系！");

    struct Case {
        const char* what;
        const TreeNode* selected;
        Placing placing;
        int idClass;
        bool added;
        int level;
        const TreeNode* parent;
    } cases[] = {
        {"child unit under level 10", &l10, Placing::Child, org::UnitNode, false, 0, nullptr},
        {"post under level 10", &l10, Placing::Child, org::PostNode, true, 11, &l10},
        {"sibling of a level-10 unit", &l10, Placing::Sibling, org::UnitNode, true, 10, &l9},
        {"child unit under level 9", &l9, Placing::Child, org::UnitNode, true, 10, &l9},
    };
    // All cases run on one database in order; the refused first case adds nothing, so the later
    // counts start from the same rows.
    for (const Case& c : cases) {
        const int before = f.count(QStringLiteral("select count(*) from SysTree"));
        const org::TreeOutcome out = org::AddTreeNode(db, TreeKind::Org, *c.selected, c.placing,
                                                      QStringLiteral("新节点"), c.idClass);
        EXPECT_EQ(out.changed, c.added) << c.what;
        if (!c.added) {
            EXPECT_EQ(out.notice, org::Notice::Warning) << c.what;
            EXPECT_EQ(out.message, levelText) << c.what;
            // A refusal writes no SysTree row.
            EXPECT_EQ(f.count(QStringLiteral("select count(*) from SysTree")), before) << c.what;
            continue;
        }
        ASSERT_TRUE(out.node) << c.what;
        const TreeNode& n = *out.node;
        EXPECT_EQ(n.level, c.level) << c.what;
        EXPECT_EQ(n.parentPath, c.parent->path) << c.what;
        // Path rule traced: a new child of l10 with id 42 would get l10.path followed by "42_"; a
        // sibling of l10 takes l9's path as its base.
        EXPECT_EQ(n.path, c.parent->path + QString::number(n.id) + QLatin1Char('_')) << c.what;
        const auto row = db.selectOne(QStringLiteral("select * from SysTree where ST_ID=?"), {n.id});
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(QStringLiteral("ST_Path")), n.path) << c.what;
        EXPECT_EQ(row->integer(QStringLiteral("ST_NowLevel")), c.level) << c.what;
        // ST_Order is set to the new id, which is why siblings list in insertion order.
        EXPECT_EQ(row->integer(QStringLiteral("ST_Order")), n.id) << c.what;
        // Having a child sets the parent's ST_UseFlag to 1.
        EXPECT_EQ(f.flagOf(*c.parent), 1) << c.what;
        // The side row, Post for a post and Organize for a unit, carries the same name as the tree
        // row.
        const QString side = c.idClass == org::PostNode ? QStringLiteral("select P_Name from Post where ST_ID=?")
                                                        : QStringLiteral("select O_Name from Organize where ST_ID=?");
        EXPECT_EQ(f.textOf(side, {n.id}), QStringLiteral("新节点")) << c.what;
    }
}

TEST(PathTree, AddingRefusesPlacesThatMakeNoSense) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode unit = f.unit(f.root(), QStringLiteral("甲"));
    const TreeNode post = f.post(unit, QStringLiteral("岗"));
    struct Case {
        const char* what;
        const TreeNode* selected;
        Placing placing;
        int idClass;
        QString name;
    } cases[] = {
        {"sibling of the root", &f.root(), Placing::Sibling, org::UnitNode, QStringLiteral("x")},
        {"post under the root", &f.root(), Placing::Child, org::PostNode, QStringLiteral("x")},
        {"post beside a level-1 unit", &unit, Placing::Sibling, org::PostNode, QStringLiteral("x")},
        {"anything under a post", &post, Placing::Child, org::UnitNode, QStringLiteral("x")},
        {"a blank name", &unit, Placing::Child, org::UnitNode, QStringLiteral("   ")},
    };
    // The count is taken once; none of the refused cases may add a row.
    const int before = f.count(QStringLiteral("select count(*) from SysTree"));
    for (const Case& c : cases) {
        const org::TreeOutcome out = org::AddTreeNode(db, TreeKind::Org, *c.selected, c.placing, c.name, c.idClass);
        EXPECT_FALSE(out.changed) << c.what;
        EXPECT_FALSE(out.node) << c.what;
    }
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from SysTree")), before);
    // A child unit of the root is the normal first step.
    const auto out = org::AddTreeNode(db, TreeKind::Org, f.root(), Placing::Child, QStringLiteral(" 新部门 "));
    ASSERT_TRUE(out.node);
    EXPECT_EQ(out.node->text, QStringLiteral("新部门"));
    EXPECT_EQ(out.node->level, 1);
}

TEST(PathTree, DeletingTheLastChildClearsTheParentsFlag) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode parent = f.unit(f.root(), QStringLiteral("甲"));
    const TreeNode c1 = f.unit(parent, QStringLiteral("一"));
    const TreeNode c2 = f.post(parent, QStringLiteral("岗"));
    // Adding the two children set the flag.
    ASSERT_EQ(f.flagOf(parent), 1);

    auto out = org::DeleteTreeNode(db, TreeKind::Org, c1);
    EXPECT_TRUE(out.changed);
    EXPECT_EQ(out.notice, org::Notice::Info);
    EXPECT_EQ(out.message, QStringLiteral("删除成功！"));
    // The flag stays 1 while the post remains, and the unit's Organize row is removed with its
    // tree row.
    EXPECT_EQ(f.flagOf(parent), 1) << "one child is left";
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from Organize where ST_ID=?"), {c1.id}), 0);

    out = org::DeleteTreeNode(db, TreeKind::Org, c2);
    EXPECT_TRUE(out.changed);
    // Removing the last child clears the flag, and the post's Post row goes with it.
    EXPECT_EQ(f.flagOf(parent), 0);
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from Post where ST_ID=?"), {c2.id}), 0);

    // Now the parent itself may go.
    EXPECT_TRUE(org::DeleteTreeNode(db, TreeKind::Org, parent).changed);
}

TEST(PathTree, DeletingIsRefusedWhileSomethingHangsBelow) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode withChild = f.unit(f.root(), QStringLiteral("有下级"));
    f.unit(withChild, QStringLiteral("下级"));
    const TreeNode withPost = f.unit(f.root(), QStringLiteral("有岗位"));
    const TreeNode heldPost = f.post(withPost, QStringLiteral("在岗"));
    f.employee(withPost, heldPost, QStringLiteral("张三"));
    // A flag left at 0 by a damaged table must not let the subtree be orphaned.
    const TreeNode staleFlag = f.unit(f.root(), QStringLiteral("旧标志"));
    f.unit(staleFlag, QStringLiteral("其下级"));
    // The flag is forced to 0 while a child still exists; deletion must still be refused because
    // it looks at the actual children.
    db.exec(QStringLiteral("update SysTree set ST_UseFlag=0 where ST_ID=?"), {staleFlag.id});

    struct Case {
        const char* what;
        const TreeNode* node;
        const char* message;
    } cases[] = {
        {"root", &f.root(), "该节点不能删除！"},
        {"unit with a child unit", &withChild, "删除失败！当前机构下存在子机构，或岗位。"},
        {"unit with a post", &withPost, "删除失败！当前机构下存在子机构，或岗位。"},
        {"post with a holder", &heldPost, "删除失败！当前岗位下存在员工。"},
        {"unit whose flag is stale", &staleFlag, "删除失败！当前机构下存在子机构，或岗位。"},
    };
    // None of the refused deletions may remove a row.
    const int before = f.count(QStringLiteral("select count(*) from SysTree"));
    for (const Case& c : cases) {
        const auto out = org::DeleteTreeNode(db, TreeKind::Org, *c.node);
        EXPECT_FALSE(out.changed) << c.what;
        EXPECT_EQ(out.notice, org::Notice::Warning) << c.what;
        EXPECT_EQ(out.message, QString::fromUtf8(c.message)) << c.what;
    }
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from SysTree")), before);
    // No question is offered for the root; units and posts get their own wording.
    EXPECT_EQ(org::deleteQuestion(TreeKind::Org, f.root()), QString());
    EXPECT_EQ(org::deleteQuestion(TreeKind::Org, withChild), QStringLiteral("确实要删除该机构吗？"));
    EXPECT_EQ(org::deleteQuestion(TreeKind::Org, heldPost), QStringLiteral("确实要删除该岗位吗？"));
}

TEST(PathTree, RenamingAUnitRenamesOnlyTheHoldersOfPostsDirectlyUnderIt) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode unit = f.unit(f.root(), QStringLiteral("销售部"));
    const TreeNode post = f.post(unit, QStringLiteral("经理"));
    const TreeNode sub = f.unit(unit, QStringLiteral("华东组"));
    const TreeNode subPost = f.post(sub, QStringLiteral("组员"));
    const TreeNode other = f.unit(f.root(), QStringLiteral("财务部"));
    const TreeNode otherPost = f.post(other, QStringLiteral("会计"));
    const qint64 direct = f.employee(unit, post, QStringLiteral("直属"));
    const qint64 deeper = f.employee(sub, subPost, QStringLiteral("下级"));
    const qint64 elsewhere = f.employee(other, otherPost, QStringLiteral("别处"));

    // Renaming a unit updates the tree row, the Organize row and E_Dpt of employees on posts
    // directly under it.
    const auto out = org::RenameTreeNode(db, TreeKind::Org, unit, QStringLiteral("市场部"));
    EXPECT_TRUE(out.changed);
    ASSERT_TRUE(out.node);
    EXPECT_EQ(out.node->text, QStringLiteral("市场部"));
    const QString dpt = QStringLiteral("select E_Dpt from Employee where E_ID=?");
    EXPECT_EQ(f.textOf(dpt, {direct}), QStringLiteral("市场部"));
    // An employee in the sub-unit keeps the sub-unit's name, and one in another unit keeps that
    // unit's name.
    EXPECT_EQ(f.textOf(dpt, {deeper}), QStringLiteral("华东组"));
    EXPECT_EQ(f.textOf(dpt, {elsewhere}), QStringLiteral("财务部"));
    EXPECT_EQ(f.textOf(QStringLiteral("select ST_Info from SysTree where ST_ID=?"), {unit.id}), QStringLiteral("市场部"));
    EXPECT_EQ(f.textOf(QStringLiteral("select O_Name from Organize where ST_ID=?"), {unit.id}), QStringLiteral("市场部"));

    // A post: the tree, the Post row and its holders' E_Post.
    EXPECT_TRUE(org::RenameTreeNode(db, TreeKind::Org, subPost, QStringLiteral("组长")).changed);
    EXPECT_EQ(f.textOf(QStringLiteral("select E_Post from Employee where E_ID=?"), {deeper}), QStringLiteral("组长"));
    EXPECT_EQ(f.textOf(QStringLiteral("select E_Post from Employee where E_ID=?"), {direct}), QStringLiteral("经理"));
    EXPECT_EQ(f.textOf(QStringLiteral("select P_Name from Post where ST_ID=?"), {subPost.id}), QStringLiteral("组长"));
}

TEST(PathTree, RenamingALevelTenUnitReachesItsPostHolders) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode l10 = f.chain(10);
    const TreeNode post = f.post(l10, QStringLiteral("岗"));
    const qint64 e = f.employee(l10, post, QStringLiteral("最深"));
    // Even at level 10 the unit rename reaches the holders of its posts.
    EXPECT_TRUE(org::RenameTreeNode(db, TreeKind::Org, l10, QStringLiteral("第十层")).changed);
    EXPECT_EQ(f.textOf(QStringLiteral("select E_Dpt from Employee where E_ID=?"), {e}), QStringLiteral("第十层"));
}

TEST(PathTree, RenameRefusesTheRootAndSkipsTheSameName) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode unit = f.unit(f.root(), QStringLiteral("甲"));
    const TreeNode post = f.post(unit, QStringLiteral("岗"));

    // The root cannot be renamed; the warning says so.
    auto out = org::RenameTreeNode(db, TreeKind::Org, f.root(), QStringLiteral("新公司"));
    EXPECT_EQ(out.notice, org::Notice::Warning);
    EXPECT_EQ(out.message, QStringLiteral("该节点不能在此编辑！"));
    // With the Post table gone any statement would fail: the same name must run none.
    db.exec(QStringLiteral("drop table Post"));
    out = org::RenameTreeNode(db, TreeKind::Org, post, QStringLiteral("岗"));
    EXPECT_FALSE(out.changed);
    // No change and Notice::None: nothing is shown to the user.
    EXPECT_EQ(out.notice, org::Notice::None);
}

TEST(PathTree, FailedRenameLeavesNothingRenamed) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode unit = f.unit(f.root(), QStringLiteral("旧部门"));
    const TreeNode post = f.post(unit, QStringLiteral("旧岗位"));
    const qint64 e = f.employee(unit, post, QStringLiteral("员工"));

    struct Case {
        const char* what;
        const TreeNode* node;
        const char* breakIt;  // makes a later statement of the rename fail
    } cases[] = {
        {"post: the Post row cannot be written", &post, "drop table Post"},
        {"unit: the employees cannot be written", &unit, "alter table Employee rename column E_Dpt to E_DptGone"},
    };
    for (const Case& c : cases) {
        // Both cases share one database; each breaks a table that a later statement of the rename
        // writes.
        db.exec(QString::fromLatin1(c.breakIt));
        const auto out = org::RenameTreeNode(db, TreeKind::Org, *c.node, QStringLiteral("新名称"));
        EXPECT_FALSE(out.changed) << c.what;
        EXPECT_EQ(out.notice, org::Notice::Error) << c.what;
        EXPECT_TRUE(out.message.startsWith(QStringLiteral("修改失败！"))) << c.what;
        // The tree row keeps its old text, so the earlier steps of the rename did not survive the
        // failure.
        EXPECT_EQ(f.textOf(QStringLiteral("select ST_Info from SysTree where ST_ID=?"), {c.node->id}),
                  c.node->text)
            << c.what;
        // No transaction is left open after the failure.
        EXPECT_FALSE(db.inTransaction());
    }
    // After both failures the Organize name and the holder's E_Post still hold the old names.
    EXPECT_EQ(f.textOf(QStringLiteral("select O_Name from Organize where ST_ID=?"), {unit.id}),
              QStringLiteral("旧部门"));
    EXPECT_EQ(f.textOf(QStringLiteral("select E_Post from Employee where E_ID=?"), {e}), QStringLiteral("旧岗位"));
}

TEST(PathTree, AnAddThatFailsInTheDatabaseSaysWhyAndWritesNothing) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode unit = f.unit(f.root(), QStringLiteral("部门"));
    const int before = f.count(QStringLiteral("select count(*) from SysTree"));
    const struct {
        const char* breakIt;
        int idClass;
    } cases[] = {{"alter table Post rename to PostGone", org::PostNode},
                 {"alter table Organize rename to OrganizeGone", org::UnitNode}};
    for (const auto& c : cases) {
        // Each case renames the side table its add needs, so the insert of the side row fails.
        db.exec(QString::fromLatin1(c.breakIt));
        const auto out = org::AddTreeNode(db, TreeKind::Org, unit, Placing::Child, QStringLiteral("新"), c.idClass);
        EXPECT_FALSE(out.changed) << c.breakIt;
        EXPECT_EQ(out.notice, org::Notice::Error) << c.breakIt;
        EXPECT_TRUE(out.message.startsWith(QStringLiteral("添加失败！"))) << out.message.toStdString();
        EXPECT_GT(out.message.size(), 5) << "the engine's reason follows";
        EXPECT_EQ(f.count(QStringLiteral("select count(*) from SysTree")), before) << c.breakIt;
        // The parent's flag stays 0: the failed add leaves no trace in the parent either.
        EXPECT_EQ(f.flagOf(unit), 0) << c.breakIt;
    }
}

// The classification trees run through the same operations, with their own texts, no side
// rows and the KPIs or templates filed under a class guarding it.
TEST(PathTree, TheSameOperationsServeAKpiClassTree) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    // The class tree's root comes from the shipped rows of ContentClass.
    const auto rootRow = setup::shipped::treeRoot(db, QStringLiteral("ContentClass"));
    TreeNode root;
    root.id = rootRow.id;
    root.path = rootRow.path;

    // Build ten levels through AddTreeNode itself.
    TreeNode at = root;
    // Each step adds a child of the previous class: the level grows by one, the path extends the
    // parent's, and the parent's flag is set in ContentClass.
    for (int l = 1; l <= 10; ++l) {
        const auto out = org::AddTreeNode(db, TreeKind::KpiClassA, at, Placing::Child, QStringLiteral("类%1").arg(l));
        ASSERT_TRUE(out.node) << l;
        EXPECT_EQ(out.node->level, l);
        EXPECT_EQ(out.node->path, at.path + QString::number(out.node->id) + QLatin1Char('_'));
        EXPECT_EQ(f.flagOf(at, QStringLiteral("ContentClass")), 1);
        at = *out.node;
    }
    // The eleventh level is refused with the class wording rather than the organization wording.
    auto out = org::AddTreeNode(db, TreeKind::KpiClassA, at, Placing::Child, QStringLiteral("十一"));
    EXPECT_EQ(out.message, QStringLiteral("该版本最多可以处理10层分类，扩展请与开发商联系！"));
    // A sibling of the level-10 class stays at level 10 and is allowed.
    out = org::AddTreeNode(db, TreeKind::KpiClassA, at, Placing::Sibling, QStringLiteral("同级"));
    ASSERT_TRUE(out.node);
    const TreeNode sibling = *out.node;
    EXPECT_EQ(sibling.level, 10);
    // Posts belong to the organization tree only.
    EXPECT_FALSE(org::AddTreeNode(db, TreeKind::KpiClassA, sibling, Placing::Sibling, QStringLiteral("p"),
                                  org::PostNode)
                     .changed);

    // The loaded tree matches the per-node reading, with depths as levels.
    const auto loaded = org::LoadTree(db, TreeKind::KpiClassA);
    EXPECT_EQ(dump(loaded.root), dump(loadPerNode(db, TreeKind::KpiClassA, true)));
    EXPECT_EQ(org::findNode(*loaded.root, sibling.id)->level, 10);
    // Organize rows still match the unit rows of SysTree, so adding classes wrote no Organize
    // rows.
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from Organize")),
              f.count(QStringLiteral("select count(*) from SysTree where ST_IDClass=1")))
        << "no organization side rows for classes";

    // Rename touches only the class row.
    EXPECT_TRUE(org::RenameTreeNode(db, TreeKind::KpiClassA, sibling, QStringLiteral("改名")).changed);
    EXPECT_EQ(f.textOf(QStringLiteral("select ST_Info from ContentClass where ST_ID=?"), {sibling.id}),
              QStringLiteral("改名"));

    // A KPI filed in tree A under the class stops its deletion; one filed in tree B does not.
    const qint64 kpi = db.insertReturning(QStringLiteral("insert into ExamContent(EC_Name,ST_ID,Con_ST_ID) values (?,?,?)"),
                                          {QStringLiteral("指标"), sibling.id, 0}, QStringLiteral("EC_ID"));
    EXPECT_EQ(org::deleteQuestion(TreeKind::KpiClassA, sibling), QStringLiteral("确实要删除该分类吗？"));
    out = org::DeleteTreeNode(db, TreeKind::KpiClassA, sibling);
    EXPECT_FALSE(out.changed);
    EXPECT_EQ(out.message, QStringLiteral("删除失败！当前分类下存在指标。"));
    // Moving the KPI into Con_ST_ID, tree B's column, frees the class for deletion.
    db.exec(QStringLiteral("update ExamContent set ST_ID=0, Con_ST_ID=? where EC_ID=?"), {sibling.id, kpi});
    out = org::DeleteTreeNode(db, TreeKind::KpiClassA, sibling);
    EXPECT_TRUE(out.changed);
    EXPECT_EQ(out.message, QStringLiteral("删除成功！"));
    // The level-9 class still has its level-10 child, so its flag stays; deleting that one
    // clears it; a class with a child is refused with the class text.
    const TreeNode* l9 = nullptr;
    const auto reloaded = org::LoadTree(db, TreeKind::KpiClassA);
    // Walks down the first child at each level, a chain of single children built above, and
    // records the class at level 9.
    for (const TreeNode* n = &*reloaded.root; n && !n->children.empty(); n = &n->children.front())
        if (n->level == 9) l9 = n;
    ASSERT_TRUE(l9);
    out = org::DeleteTreeNode(db, TreeKind::KpiClassA, *l9);
    EXPECT_EQ(out.message, QStringLiteral("删除失败！当前分类下存在子分类。"));
    // at is the level-10 class; deleting it leaves the level-9 class childless and clears its
    // flag.
    EXPECT_TRUE(org::DeleteTreeNode(db, TreeKind::KpiClassA, at).changed);
    EXPECT_EQ(f.flagOf(*l9, QStringLiteral("ContentClass")), 0);
}

TEST(PathTree, TemplateGroupsAreGuardedByTheirTemplates) {
    TestDatabase t;
    auto& db = t.db();
    const auto rootRow = setup::shipped::treeRoot(db, QStringLiteral("ExamModelGroup"));
    TreeNode root;
    root.id = rootRow.id;
    root.path = rootRow.path;
    const auto group = org::AddTreeNode(db, TreeKind::TemplateGroup, root, Placing::Child, QStringLiteral("组"));
    ASSERT_TRUE(group.node);
    // An ExamModel row filed under the group guards it, just as KPIs guard classes.
    db.exec(QStringLiteral("insert into ExamModel(EM_Name,ST_ID) values (?,?)"), {QStringLiteral("模板"), group.node->id});
    const auto out = org::DeleteTreeNode(db, TreeKind::TemplateGroup, *group.node);
    EXPECT_EQ(out.message, QStringLiteral("删除失败！当前分类下存在模板。"));
}

// A working session on both kinds of tree leaves every invariant the other windows rely on
// intact: paths, levels, flags, side rows with the same names, placements and E_Dpt/E_Post.
TEST(PathTree, EditsKeepTheDatabaseSound) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    // Records a failure when an add is refused and returns an empty node, so the session keeps
    // going.
    const auto add = [&](TreeKind kind, const TreeNode& at, Placing p, const QString& name, int idClass) {
        const auto out = org::AddTreeNode(db, kind, at, p, name, idClass);
        EXPECT_TRUE(out.node) << name.toStdString();
        return out.node.value_or(TreeNode{});
    };
    const TreeNode hq = add(TreeKind::Org, f.root(), Placing::Child, QStringLiteral("总部"), org::UnitNode);
    const TreeNode sales = add(TreeKind::Org, hq, Placing::Child, QStringLiteral("销售部"), org::UnitNode);
    // A sibling of the sales unit is placed under hq at the same level.
    const TreeNode hr = add(TreeKind::Org, sales, Placing::Sibling, QStringLiteral("人事部"), org::UnitNode);
    const TreeNode rep = add(TreeKind::Org, sales, Placing::Child, QStringLiteral("代表"), org::PostNode);
    const TreeNode clerk = add(TreeKind::Org, hr, Placing::Child, QStringLiteral("专员"), org::PostNode);
    // A sibling of a post is another post under the same unit.
    add(TreeKind::Org, rep, Placing::Sibling, QStringLiteral("经理"), org::PostNode);
    f.employee(sales, rep, QStringLiteral("甲"), true);
    f.employee(hr, clerk, QStringLiteral("乙"));
    EXPECT_TRUE(org::RenameTreeNode(db, TreeKind::Org, sales, QStringLiteral("市场销售部")).changed);
    EXPECT_TRUE(org::RenameTreeNode(db, TreeKind::Org, rep, QStringLiteral("销售代表")).changed);
    const TreeNode temp = add(TreeKind::Org, hr, Placing::Child, QStringLiteral("临时组"), org::UnitNode);
    EXPECT_TRUE(org::DeleteTreeNode(db, TreeKind::Org, temp).changed);

    const auto rootB = setup::shipped::treeRoot(db, QStringLiteral("ContentClass2"));
    TreeNode b;
    b.id = rootB.id;
    b.path = rootB.path;
    // KpiClassB is tree B's class table; the unit class is passed for an ordinary class node.
    const TreeNode cls = add(TreeKind::KpiClassB, b, Placing::Child, QStringLiteral("财务类"), org::UnitNode);
    const TreeNode sub = add(TreeKind::KpiClassB, cls, Placing::Child, QStringLiteral("成本"), org::UnitNode);
    EXPECT_TRUE(org::RenameTreeNode(db, TreeKind::KpiClassB, sub, QStringLiteral("成本控制")).changed);
    EXPECT_TRUE(org::DeleteTreeNode(db, TreeKind::KpiClassB, sub).changed);

    // check returns the list of broken invariants; an empty list means the session left none.
    EXPECT_EQ(setup::invariants::check(db), QStringList());
}
