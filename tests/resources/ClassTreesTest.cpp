/*
 * Checks the deletion and nesting rules that the three classification trees share: the two KPI
 * class trees and the template group tree. The checks run through DeleteTreeNode, AddTreeNode and
 * LoadTree. Each test builds its own TestDatabase, adds classes under the tree's root with the
 * fixture helpers, and reads the TreeOutcome's changed flag and message. A class holding a KPI, a
 * template or any child class is refused deletion, and the root never goes. A child below the
 * tenth level is refused, while a sibling at that level is accepted.
 */
#include <gtest/gtest.h>

#include "ResourcesFixture.h"
#include "org/PathTree.h"

using namespace zelta;
using zelta::test::TestDatabase;

// The classification trees run on the shared tree operations; these are the rules the KPI
// and template windows rely on.

TEST(ClassTrees, ANodeHoldingRowsOrChildrenIsNotDeleted) {
    TestDatabase t;
    auto& db = t.db();
    // Pairs each tree with the refusal its content check gives; both KPI trees share one text and
    // the template tree has its own.
    const struct {
        org::TreeKind kind;
        const char* refusal;
    } kinds[] = {{org::TreeKind::KpiClassA, "删除失败！当前分类下存在指标。"},
                 {org::TreeKind::KpiClassB, "删除失败！当前分类下存在指标。"},
                 {org::TreeKind::TemplateGroup, "删除失败！当前分类下存在模板。"}};
    for (const auto& k : kinds) {
        const org::TreeNode root = test::classRoot(db, k.kind);
        const org::TreeNode holder = test::addClass(db, k.kind, root, QStringLiteral("有内容"));
        // The branches show that addKpi's third argument files a KPI in tree A and its fourth in
        // tree B, so each KPI tree's holder gets content in its own column only.
        if (k.kind == org::TreeKind::TemplateGroup)
            test::addTemplate(db, QStringLiteral("模板"), holder.id, true, 0);
        else if (k.kind == org::TreeKind::KpiClassA)
            test::addKpi(db, QStringLiteral("指标"), holder.id, 0, true, 0);
        else
            test::addKpi(db, QStringLiteral("指标"), 0, holder.id, true, 0);
        // A refusal with the content message shows the content check fires here, apart from the
        // child check tested next.
        org::TreeOutcome o = org::DeleteTreeNode(db, k.kind, holder);
        EXPECT_FALSE(o.changed);
        EXPECT_EQ(o.message, QString::fromUtf8(k.refusal));

        const org::TreeNode parent = test::addClass(db, k.kind, root, QStringLiteral("父"));
        const org::TreeNode child1 = test::addClass(db, k.kind, parent, QStringLiteral("子一"));
        const org::TreeNode child2 = test::addClass(db, k.kind, parent, QStringLiteral("子二"));
        // With two children the parent is refused with the child message; only the message is
        // checked for this case.
        o = org::DeleteTreeNode(db, k.kind, parent);
        EXPECT_EQ(o.message, QStringLiteral("删除失败！当前分类下存在子分类。"));

        // Deleting one of two children keeps the parent's flag; the last one clears it.
        ASSERT_TRUE(org::DeleteTreeNode(db, k.kind, child1).changed);
        EXPECT_EQ(org::DeleteTreeNode(db, k.kind, parent).message,
                  QStringLiteral("删除失败！当前分类下存在子分类。"));
        o = org::DeleteTreeNode(db, k.kind, child2);
        EXPECT_TRUE(o.changed);
        EXPECT_EQ(o.message, QStringLiteral("删除成功！"));
        // Once both children are gone and it never held content, the parent itself is deleted.
        EXPECT_TRUE(org::DeleteTreeNode(db, k.kind, parent).changed);

        EXPECT_EQ(org::DeleteTreeNode(db, k.kind, root).message,
                  QStringLiteral("该节点不能删除！"));
    }
}

TEST(ClassTrees, AKpiFiledOnlyInTreeBDoesNotHoldATreeAClass) {
    TestDatabase t;
    auto& db = t.db();
    const org::TreeNode a =
        test::addClass(db, org::TreeKind::KpiClassA, test::classRoot(db, org::TreeKind::KpiClassA),
                       QStringLiteral("A"));
    // Same id, other tree: a KPI with Con_ST_ID equal to a's id.
    test::addKpi(db, QStringLiteral("只在B"), 0, a.id, true, 0);
    // Deletion succeeds, so tree A's content check does not count a KPI whose tree B class id
    // merely equals a's id.
    EXPECT_TRUE(org::DeleteTreeNode(db, org::TreeKind::KpiClassA, a).changed);
}

TEST(ClassTrees, TenLevelsOfClassesAndNoMore) {
    TestDatabase t;
    auto& db = t.db();
    for (org::TreeKind kind :
         {org::TreeKind::KpiClassA, org::TreeKind::KpiClassB, org::TreeKind::TemplateGroup}) {
        org::TreeNode node = test::classRoot(db, kind);
        // Ten addClass calls starting from the root leave node at level 10, the deepest a class
        // may be.
        for (int level = 1; level <= 10; ++level)
            node = test::addClass(db, kind, node, QStringLiteral("层%1").arg(level));
        // A child of a level 10 class would sit at level 11, so it is refused with the ten-level
        // message and nothing changes.
        const org::TreeOutcome child =
            org::AddTreeNode(db, kind, node, org::Placing::Child, QStringLiteral("第11层"));
        EXPECT_FALSE(child.changed);
        EXPECT_EQ(child.message,
                  QStringLiteral("该版本最多可以处理10层分类，扩展请与开发商联系！"));
        // A sibling stays at level 10 and is accepted.
        const org::TreeOutcome sibling =
            org::AddTreeNode(db, kind, node, org::Placing::Sibling, QStringLiteral("同级"));
        EXPECT_TRUE(sibling.changed);
        // The whole chain loads back, ten levels deep.
        const org::LoadedTree tree = org::LoadTree(db, kind);
        // findNode searches the reloaded tree by id; a null result would mean the ten-level chain
        // did not load back.
        const org::TreeNode* deepest = org::findNode(*tree.root, node.id);
        ASSERT_NE(deepest, nullptr);
        EXPECT_EQ(deepest->level, 10);
    }
}
