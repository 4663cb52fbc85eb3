/*
 * Loads and edits four path-encoded trees (the organization tree, two KPI class trees and template
 * groups), stored as flat rows whose ST_Path is the parent's path plus the node's id and "_", and
 * whose ST_Parent is the parent's path. LoadTree reads every row in ST_Order and TreeBuilder nests
 * them without recursion, within depth limits. Add, rename and delete each run in one transaction
 * that locks or checks the rows they depend on, and announce raises the tree's change topic only
 * after success. In the organization tree each node also has a side row in Organize or Post, and
 * EmpSys's ES_0..ES_10 and ES_Post columns hold the ids along an employee's post path.
 * placementForPost derives those columns from a path, and FindOwnUnit reads them back.
 */
#include "org/PathTree.h"

#include <QHash>
#include <algorithm>
#include <QSqlQuery>

#include "db/ChangeNotice.h"
#include "db/Transaction.h"

namespace zelta::org {

namespace {

// What differs between the four trees: texts and the rows that keep a node from going.
struct TreeTraits {
    // True only for the organization tree, the only one with posts, side rows and ST_NowLevel.
    bool org;
    const char* levelRefusal;
    const char* childrenRefusal;
    const char* deleteQuestion;
    // Rows filed under a node (KPIs, templates); none for the organization tree, whose posts
    // are guarded by their holders instead.
    const char* dependentTable;
    const char* dependentColumn;
    const char* dependentRefusal;
};

// kpiA and kpiB differ only in which ExamContent column is checked for filed rows. A value outside
// the four cases falls back to the organization traits.
const TreeTraits& traitsOf(TreeKind kind) {
    static const TreeTraits org{true,
                                "该版本最多可以处理10层组织机构，扩展请与开发商联系！",
                                "删除失败！当前机构下存在子机构，或岗位。",
                                "确实要删除该机构吗？",
                                nullptr,
                                nullptr,
                                nullptr};
    static const TreeTraits kpiA{false,
                                 "该版本最多可以处理10层分类，扩展请与开发商联系！",
                                 "删除失败！当前分类下存在子分类。",
                                 "确实要删除该分类吗？",
                                 "ExamContent",
                                 "ST_ID",
                                 "删除失败！当前分类下存在指标。"};
    static const TreeTraits kpiB{false,
                                 "该版本最多可以处理10层分类，扩展请与开发商联系！",
                                 "删除失败！当前分类下存在子分类。",
                                 "确实要删除该分类吗？",
                                 "ExamContent",
                                 "Con_ST_ID",
                                 "删除失败！当前分类下存在指标。"};
    static const TreeTraits group{false,
                                  "该版本最多可以处理10层分类，扩展请与开发商联系！",
                                  "删除失败！当前分类下存在子分类。",
                                  "确实要删除该分类吗？",
                                  "ExamModel",
                                  "ST_ID",
                                  "删除失败！当前分类下存在模板。"};
    switch (kind) {
        case TreeKind::Org: return org;
        case TreeKind::KpiClassA: return kpiA;
        case TreeKind::KpiClassB: return kpiB;
        case TreeKind::TemplateGroup: return group;
    }
    return org;
}

// The traits hold UTF-8 char literals, so they are decoded as UTF-8.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

QString parentGoneText() { return QStringLiteral("添加失败！上级节点已被其他用户删除，请刷新后重试。"); }
QString nodeGoneText() { return QStringLiteral("该节点已被其他用户删除，请刷新后重试。"); }

// Builds the nested tree from the flat rows without recursion: a damaged table may hold a
// parent chain of any length. Nodes deeper than any the rules allow (units to level 10, posts
// one below) are left out and reported; so are rows already placed (paths that repeat), so
// loading always ends and every node shows once.
class TreeBuilder {
public:
    // Groups row indexes by parent path in row order, so each node's children keep the query's
    // ST_Order,ST_ID order. placed_ holds one flag per row.
    TreeBuilder(std::vector<TreeNode>& flat, bool org, bool showPosts)
        : flat_(flat), org_(org), showPosts_(showPosts), placed_(flat.size(), 0) {
        byParent_.reserve(int(flat_.size()));
        for (int i = 0; i < int(flat_.size()); ++i) byParent_[flat_[i].parentPath].push_back(i);
    }

    // The node `index` (shown at view depth `depth`) with its subtree.
    TreeNode build(int index, int depth) {
        struct Item {
            int index;
            int parent;  // position in items, -1 for the top
            int depth;
        };
        // A breadth-first work list that grows while it is walked. The index loop survives
        // push_back reallocating, where an iterator would not.
        std::vector<Item> items{{index, -1, depth}};
        placed_[index] = 1;
        for (size_t k = 0; k < items.size(); ++k) {
            // Copied rather than referenced, because the push_back below may move items.
            const Item it = items[k];
            const QString& path = flat_[it.index].path;
            // A row with an empty path is not looked up, so it never collects rows whose ST_Parent
            // is empty.
            if (path.isEmpty()) continue;
            const auto children = byParent_.constFind(path);
            if (children == byParent_.constEnd()) continue;
            for (int child : *children) {
                const TreeNode& row = flat_[child];
                if (!showPosts_ && row.idClass == PostNode) continue;
                // Root rows never become children. A row already placed, reached again through a
                // repeated path, is skipped, so loops in the data cannot repeat nodes or run
                // forever.
                if (row.idClass == RootNode || placed_[child]) continue;
                const int childDepth = it.depth + 1;
                // Units (and classes) reach level 10 at most, posts one more.
                const bool allowed = childDepth <= kMaxUnitLevel || (org_ && row.idClass == PostNode &&
                                                                      childDepth == kMaxUnitLevel + 1);
                // Example: in the organization tree a post at depth kMaxUnitLevel+1 is kept, but a
                // unit at that depth is left out. A left-out row is never pushed, so its whole
                // subtree is dropped.
                if (!allowed) {
                    // Only the first too-deep row is remembered, for the message.
                    if (tooDeep_.isEmpty()) tooDeep_ = row.text;
                    continue;
                }
                // Marked when pushed, not when built, so a second parent met later in the same
                // pass cannot claim the row too.
                placed_[child] = 1;
                items.push_back({child, int(k), childDepth});
            }
        }
        // Children come after their parents in `items`: walking backwards, every node is
        // complete when it is moved into its parent (in reverse order, turned round here).
        std::vector<TreeNode> built;
        built.reserve(items.size());
        for (const Item& it : items) {
            built.push_back(flat_[it.index]);
            // Only the organization tree stores ST_NowLevel. The other trees take their level from
            // the depth in the view.
            if (!org_) built.back().level = it.depth;
        }
        // Children sit after their parent in items, so walking backwards moves each node into its
        // parent complete, but in reverse. Example: parent P with children A then B: B is appended
        // first, then A, giving [B, A], and reversing P at k=0 restores [A, B].
        for (int k = int(items.size()) - 1; k >= 0; --k) {
            std::reverse(built[k].children.begin(), built[k].children.end());
            if (items[k].parent >= 0) built[items[k].parent].children.push_back(std::move(built[k]));
        }
        return std::move(built.front());
    }

    // The first node left out for being too deep; empty when none was.
    const QString& tooDeep() const { return tooDeep_; }

private:
    std::vector<TreeNode>& flat_;
    bool org_;
    bool showPosts_;
    std::vector<char> placed_;
    QHash<QString, std::vector<int>> byParent_;
    QString tooDeep_;
};

// Every tree edit that committed tells the windows showing that tree.
void announce(TreeKind kind) {
    // Indexed by TreeKind's integer value, so this array's order must pair with the enum's values.
    static const db::Topic topics[] = {db::Topic::OrgTree, db::Topic::KpiClassA,
                                       db::Topic::KpiClassB, db::Topic::TemplateGroups};
    db::ChangeNotice::raise(topics[static_cast<int>(kind)]);
}

}  // namespace

// Gives an empty name for a kind outside the four.
QString treeTable(TreeKind kind) {
    switch (kind) {
        case TreeKind::Org: return QStringLiteral("SysTree");
        case TreeKind::KpiClassA: return QStringLiteral("ContentClass");
        case TreeKind::KpiClassB: return QStringLiteral("ContentClass2");
        case TreeKind::TemplateGroup: return QStringLiteral("ExamModelGroup");
    }
    return {};
}

// Returns the integer between the (k+1)-th "_" and the next one. For a path such as "_1_5_9_": k=0
// gives 1, k=2 gives 9, and k=3 finds an empty component, giving 0. k=4 finds no fifth "_" and
// also gives 0.
int PathComponent(const QString& path, int k) {
    int seen = 0;
    int i = 0;
    const int n = path.size();
    for (; i < n; ++i) {
        if (path.at(i) == QLatin1Char('_') && ++seen == k + 1) break;
    }
    if (i >= n) return 0;
    int j = i + 1;
    while (j < n && path.at(j) != QLatin1Char('_')) ++j;
    return path.mid(i + 1, j - i - 1).toInt();
}

// The first root row by ST_Order becomes the root, and the first row whose id is rootKey becomes
// the key. With no root row, an empty LoadedTree with no message comes back.
LoadedTree LoadTree(db::Database& db, TreeKind kind, qint64 rootKey, bool showPosts) {
    const bool org = kind == TreeKind::Org;
    // Table names come from treeTable(), never from data.
    const QString sql =
        org ? QStringLiteral("select ST_ID,ST_Parent,ST_Info,ST_IDClass,ST_Path,ST_NowLevel from SysTree "
                             "order by ST_Order,ST_ID")
            : QStringLiteral("select ST_ID,ST_Parent,ST_Info,ST_IDClass,ST_Path from %1 order by ST_Order,ST_ID")
                  .arg(treeTable(kind));
    QSqlQuery q = db.run(sql);
    std::vector<TreeNode> flat;
    int rootIndex = -1;
    int keyIndex = -1;
    while (q.next()) {
        TreeNode n;
        n.id = q.value(0).toLongLong();
        n.parentPath = q.value(1).toString();
        n.text = q.value(2).toString();
        n.idClass = q.value(3).toInt();
        n.path = q.value(4).toString();
        if (org) n.level = q.value(5).toInt();
        if (n.idClass == RootNode && rootIndex < 0) rootIndex = int(flat.size());
        if (rootKey != 0 && n.id == rootKey && keyIndex < 0) keyIndex = int(flat.size());
        flat.push_back(std::move(n));
    }
    LoadedTree tree;
    if (rootIndex < 0) return tree;

    TreeBuilder builder(flat, org, showPosts);
    // rootKey 0 builds the whole tree from depth 0 with an everything reach. Otherwise the root is
    // copied without its children, and only the key node's subtree hangs under it at depth 1. A
    // key that is missing or is the root itself leaves the root alone with the default reach.
    if (rootKey == 0) {
        tree.root = builder.build(rootIndex, 0);
        tree.reach = ScopeReach::everything();
    } else {
        TreeNode root = flat[rootIndex];
        if (keyIndex >= 0 && keyIndex != rootIndex) {
            tree.reach = ScopeReach::unit(rootKey, flat[keyIndex].level);
            root.children.push_back(builder.build(keyIndex, 1));
        }
        tree.root = std::move(root);
    }
    // Reports only the first branch cut off. The nodes that were kept still load.
    if (!builder.tooDeep().isEmpty())
        tree.message = QStringLiteral("数据有误：“%1”所在的分支超过了10层，超出的部分没有显示。"
                                      "请用 zelta-admin check 检查数据库。")
                           .arg(builder.tooDeep());
    return tree;
}

LoadedTree LoadOrgTree(db::Database& db, qint64 rootKey, bool showPosts) {
    return LoadTree(db, TreeKind::Org, rootKey, showPosts);
}

// Scope 3 reaches everything, scope 2 reaches the employee's own unit, and any other scope gives a
// default-constructed reach.
ScopeReach reachOfScope(db::Database& db, int scope, qint64 eId) {
    if (scope == 3) return ScopeReach::everything();
    if (scope != 2) return {};
    const auto placement = readPlacement(db, eId);
    const OwnUnit unit = placement ? FindOwnUnit(placement->es) : OwnUnit{-1, 0};
    // No EmpSys row, or no valid own unit, gives Nothing with a message.
    if (!unit.valid()) return {ScopeReach::Nothing, 0, 0, noPlacementMessage()};
    return ScopeReach::unit(unit.id, unit.level);
}

LoadedTree LoadScopedOrgTree(db::Database& db, bool showPosts, int scope, qint64 eId) {
    const ScopeReach reach = reachOfScope(db, scope, eId);
    switch (reach.kind) {
        case ScopeReach::Everything:
            return LoadOrgTree(db, 0, showPosts);
        case ScopeReach::Unit:
            return LoadOrgTree(db, reach.unitId, showPosts);
        case ScopeReach::Nothing:
            break;
    }
    // Nothing yields a tree with no root, carrying only the reach's message.
    LoadedTree none;
    none.message = reach.message;
    return none;
}

// A depth-first search that returns the first match in pre-order, or null.
const TreeNode* findNode(const TreeNode& from, qint64 id) {
    if (from.id == id) return &from;
    for (const TreeNode& c : from.children)
        if (const TreeNode* hit = findNode(c, id)) return hit;
    return nullptr;
}

// Reuses the const search. The result points into `from`, which the caller holds as non-const.
TreeNode* findNode(TreeNode& from, qint64 id) {
    return const_cast<TreeNode*>(findNode(static_cast<const TreeNode&>(from), id));
}

// Writes without a transaction of its own, so callers wrap it. The id returned by the insert sets
// ST_Order, so a new node sorts after its existing siblings. The path is the parent's path plus id
// and "_": parent "_1_5_" and id 42 give "_1_5_42_".
qint64 insertTreeRowIn(db::Database& db, TreeKind kind, int level, const QString& parentPath,
                       const QString& name, int idClass) {
    const QString table = treeTable(kind);
    qint64 id = 0;
    if (kind == TreeKind::Org) {
        id = db.insertReturning(QStringLiteral("insert into SysTree(ST_Parent,ST_Info,ST_IDClass,ST_NowLevel) "
                                               "values (?,?,?,?)"),
                                {parentPath, name, idClass, level}, QStringLiteral("ST_ID"));
    } else {
        id = db.insertReturning(
            QStringLiteral("insert into %1(ST_Parent,ST_Info,ST_IDClass) values (?,?,?)").arg(table),
            {parentPath, name, idClass}, QStringLiteral("ST_ID"));
    }
    db.exec(QStringLiteral("update %1 set ST_Order=?, ST_Path=? where ST_ID=?").arg(table),
            {id, parentPath + QString::number(id) + QLatin1Char('_'), id});
    // Sets the parent's ST_UseFlag, which DeleteTreeNode reads as "has children".
    db.exec(QStringLiteral("update %1 set ST_UseFlag=1 where ST_Path=?").arg(table), {parentPath});
    // Only organization nodes get a side row, named like the node: Post for a post, Organize for
    // anything else.
    if (kind == TreeKind::Org) {
        if (idClass == PostNode)
            db.exec(QStringLiteral("insert into Post(ST_ID,P_Name) values(?,?)"), {id, name});
        else
            db.exec(QStringLiteral("insert into Organize(ST_ID,O_Name) values(?,?)"), {id, name});
    }
    return id;
}

// Does no parent check and raises no notice. A DbError becomes nullopt.
std::optional<qint64> InsertTreeRow(db::Database& db, TreeKind kind, int level,
                                    const QString& parentPath, const QString& name, int idClass) {
    qint64 id = 0;
    try {
        db::inTransaction(db, [&] { id = insertTreeRowIn(db, kind, level, parentPath, name, idClass); });
    } catch (const db::DbError&) {
        return std::nullopt;
    }
    return id;
}

TreeOutcome AddTreeNode(db::Database& db, TreeKind kind, const TreeNode& selected, Placing placing,
                        const QString& name, int idClass) {
    const TreeTraits& traits = traitsOf(kind);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return TreeOutcome::nothing();
    // Only units (or classes) may be added, plus posts in the organization tree. A post can have
    // no child.
    if (idClass != UnitNode && !(traits.org && idClass == PostNode)) return TreeOutcome::nothing();
    if (selected.idClass == PostNode && placing == Placing::Child) return TreeOutcome::nothing();

    int level = 0;
    QString parentPath;
    // A sibling shares the selected node's level and parent. The root has no siblings.
    if (placing == Placing::Sibling) {
        if (selected.isRoot()) return TreeOutcome::nothing();
        level = selected.level;
        parentPath = selected.parentPath;
        // A post beside a level-1 unit would hang from the root.
        if (idClass == PostNode && selected.idClass == UnitNode && selected.level <= 1)
            return TreeOutcome::nothing();
    } else {
        // A post may hang only under a unit. A child sits one level down, under the selected
        // node's path: a unit at level 3 yields a child at level 4.
        if (idClass == PostNode && selected.idClass != UnitNode) return TreeOutcome::nothing();
        level = selected.level + 1;
        parentPath = selected.path;
    }
    // Only units are capped, so a post may sit one level below the deepest unit, as TreeBuilder
    // allows.
    if (idClass == UnitNode && level > kMaxUnitLevel) return TreeOutcome::refused(text(traits.levelRefusal));

    // The parent is read and locked inside the insert's transaction: a parent that another
    // user deleted (or is deleting) is refused instead of gaining an orphan child.
    std::optional<qint64> id;
    bool parentGone = false;
    try {
        db::inTransaction(db, [&] {
            // forUpdate locks the parent row, so a concurrent delete of the parent waits for this
            // transaction or this one sees no parent.
            const auto parent = db.selectOne(
                QStringLiteral("select ST_ID from %1 where ST_Path=?").arg(treeTable(kind)) + db.forUpdate(),
                {parentPath});
            if (!parent) {
                parentGone = true;
                return;
            }
            id = insertTreeRowIn(db, kind, level, parentPath, trimmed, idClass);
        });
    } catch (const db::DbError& e) {
        // Nothing was written; the user learns why (a locked or read-only file, a lost server).
        return {false, Notice::Error, QStringLiteral("添加失败！") + e.text(), {}};
    }
    if (parentGone) return TreeOutcome::refused(parentGoneText());
    if (!id) return TreeOutcome::nothing();
    // The node is built from what was written, with its path derived exactly as insertTreeRowIn
    // stored it, rather than read back.
    TreeNode node;
    node.id = *id;
    node.idClass = idClass;
    node.parentPath = parentPath;
    node.path = parentPath + QString::number(*id) + QLatin1Char('_');
    node.level = level;
    node.text = trimmed;
    TreeOutcome out;
    out.changed = true;
    out.node = std::move(node);
    announce(kind);
    return out;
}

TreeOutcome RenameTreeNode(db::Database& db, TreeKind kind, const TreeNode& selected,
                           const QString& newName) {
    if (selected.isRoot()) return TreeOutcome::refused(QStringLiteral("该节点不能在此编辑！"));
    const QString name = newName.trimmed();
    if (name.isEmpty() || name == selected.text) return TreeOutcome::nothing();
    const bool org = traitsOf(kind).org;
    // An organization unit's level picks an ES column below, so levels outside 1..kMaxUnitLevel
    // rename nothing.
    if (org && selected.idClass == UnitNode && (selected.level < 1 || selected.level > kMaxUnitLevel))
        return TreeOutcome::nothing();

    // One transaction: the tree, the side row and the employees' unit or post name are
    // renamed together or not at all.
    bool gone = false;
    try {
        db::inTransaction(db, [&] {
            // Zero updated rows means another user deleted the node, and nothing else is touched.
            if (db.exec(QStringLiteral("update %1 set ST_Info=? where ST_ID=?").arg(treeTable(kind)),
                        {name, selected.id}) == 0) {
                gone = true;
                return;
            }
            if (!org) return;
            if (selected.idClass == UnitNode) {
                db.exec(QStringLiteral("update Organize set O_Name=? where ST_ID=?"), {name, selected.id});
                // E_Dpt names the unit that directly holds the post, so only the holders of
                // posts right under this unit take the new name. Level 10 has no deeper column.
                const int l = selected.level;
                // Example: a unit at level 3 with id 57 updates employees whose ES_3 is 57 and
                // whose ES_4 is 0.
                const QString holders =
                    l >= kMaxUnitLevel
                        ? QStringLiteral("select E_ID from EmpSys where ES_10=?")
                        : QStringLiteral("select E_ID from EmpSys where ES_%1=? and ES_%2=0").arg(l).arg(l + 1);
                db.exec(QStringLiteral("update Employee set E_Dpt=? where E_ID in (%1)").arg(holders),
                        {name, selected.id});
            } else {
                // A post's new name reaches the Post row and every holder's E_Post.
                db.exec(QStringLiteral("update Post set P_Name=? where ST_ID=?"), {name, selected.id});
                db.exec(QStringLiteral("update Employee set E_Post=? where E_ID in "
                                       "(select E_ID from EmpSys where ES_Post=?)"),
                        {name, selected.id});
            }
        });
    } catch (const db::DbError& e) {
        return {false, Notice::Error, QStringLiteral("修改失败！") + e.text(), {}};
    }
    if (gone) return TreeOutcome::refused(nodeGoneText());
    // The outcome carries the node's own fields with the new text and without children.
    TreeNode renamed = selected;
    renamed.text = name;
    renamed.children.clear();
    TreeOutcome out;
    out.changed = true;
    out.node = std::move(renamed);
    announce(kind);
    return out;
}

// Returns an empty question for the root, since the root cannot be deleted. Organization posts get
// a question of their own.
QString deleteQuestion(TreeKind kind, const TreeNode& selected) {
    if (selected.isRoot()) return {};
    if (kind == TreeKind::Org && selected.idClass == PostNode) return QStringLiteral("确实要删除该岗位吗？");
    return text(traitsOf(kind).deleteQuestion);
}

TreeOutcome DeleteTreeNode(db::Database& db, TreeKind kind, const TreeNode& selected) {
    if (selected.isRoot()) return TreeOutcome::refused(QStringLiteral("该节点不能删除！"));
    const TreeTraits& traits = traitsOf(kind);
    const QString table = treeTable(kind);
    // Posts are guarded by their holders. Other nodes are guarded by the tree's filed rows, when
    // it has any.
    const bool post = traits.org && selected.idClass == PostNode;

    // Every check runs inside the delete's transaction on the node's locked row, so a child,
    // a holder or a filed row that another user adds meanwhile either waits for the delete or
    // makes it refuse; it can never be left pointing at a deleted node.
    QString refusal;
    try {
        db::inTransaction(db, [&] {
            // Locks the node's row first. A missing row means another user already deleted it.
            const auto row = db.selectOne(
                QStringLiteral("select ST_UseFlag,ST_Parent,ST_Path from %1 where ST_ID=?").arg(table) +
                    db.forUpdate(),
                {selected.id});
            if (!row) {
                refusal = nodeGoneText();
                return;
            }
            if (post) {
                const int holders =
                    db.scalar(QStringLiteral("select count(E_ID) from EmpSys where ES_Post=?"), {selected.id})
                        .toInt();
                if (holders > 0) {
                    refusal = QStringLiteral("删除失败！当前岗位下存在员工。");
                    return;
                }
            } else if (traits.dependentTable) {
                const int filed = db.scalar(QStringLiteral("select count(*) from %1 where %2=?")
                                                .arg(QString::fromLatin1(traits.dependentTable),
                                                     QString::fromLatin1(traits.dependentColumn)),
                                            {selected.id})
                                      .toInt();
                if (filed > 0) {
                    refusal = text(traits.dependentRefusal);
                    return;
                }
            }
            // The flag says whether the node has children; the children are counted as well,
            // so a stale flag can never orphan a subtree.
            const QString parentPath = row->text(QStringLiteral("ST_Parent"));
            const QString path = row->text(QStringLiteral("ST_Path"));
            const bool flagged = row->integer(QStringLiteral("ST_UseFlag")) == 1;
            const int children =
                db.scalar(QStringLiteral("select count(*) from %1 where ST_Parent=?").arg(table), {path}).toInt();
            // Either signal refuses, so a flag left at 0 while children exist cannot let a subtree
            // lose its parent.
            if (flagged || children > 0) {
                refusal = text(traits.childrenRefusal);
                return;
            }
            db.exec(QStringLiteral("delete from %1 where ST_ID=?").arg(table), {selected.id});
            if (traits.org) {
                if (post)
                    db.exec(QStringLiteral("delete from Post where ST_ID=?"), {selected.id});
                else
                    db.exec(QStringLiteral("delete from Organize where ST_ID=?"), {selected.id});
            }
            // When the parent has no children left, its flag is cleared, so the parent itself can
            // be deleted later.
            const int left =
                db.scalar(QStringLiteral("select count(*) from %1 where ST_Parent=?").arg(table), {parentPath})
                    .toInt();
            if (left == 0)
                db.exec(QStringLiteral("update %1 set ST_UseFlag=0 where ST_Path=?").arg(table), {parentPath});
        });
    } catch (const db::DbError&) {
        // Unlike add and rename, the error's own text is not shown.
        return {false, Notice::Error, QStringLiteral("删除失败！"), {}};
    }
    if (!refusal.isEmpty()) return TreeOutcome::refused(refusal);
    announce(kind);
    return {true, Notice::Info, QStringLiteral("删除成功！"), {}};
}

// Fills es[k] for k below postLevel (at most kMaxUnitLevel) from the post's path. For a post at
// level 3 with a path such as "_1_5_9_12_", that gives es[0]=1, es[1]=5 and es[2]=9. The post's
// own id goes into `post`.
Placement placementForPost(qint64 postId, const QString& postPath, int postLevel) {
    Placement p;
    p.post = postId;
    for (int k = 0; k < postLevel && k <= kMaxUnitLevel; ++k) p.es[k] = PathComponent(postPath, k);
    return p;
}

// The first zero at index j means the deepest unit is at j-1, giving (j-1, es[j-1]). es =
// {1,5,9,0,...} gives (2, 9), and es[0]==0 gives (-1, 0). With no zero at all, the result is level
// 10 and es[10].
OwnUnit FindOwnUnit(const std::array<qint64, 11>& es) {
    for (int j = 0; j < 11; ++j) {
        if (es[j] == 0) {
            const int d = j - 1;
            return {d, d >= 0 ? es[d] : 0};
        }
    }
    return {10, es[10]};
}

// Reads ES_0 through ES_<kMaxUnitLevel> and ES_Post by column name. With no EmpSys row the result
// is nullopt.
std::optional<Placement> readPlacement(db::Database& db, qint64 eId) {
    const auto row = db.selectOne(QStringLiteral("select * from EmpSys where E_ID=?"), {eId});
    if (!row) return std::nullopt;
    Placement p;
    for (int k = 0; k <= kMaxUnitLevel; ++k) p.es[k] = row->id(QStringLiteral("ES_%1").arg(k));
    p.post = row->id(QStringLiteral("ES_Post"));
    return p;
}

QString noPlacementMessage() { return QStringLiteral("该员工尚未安排岗位，无法确定其所在机构！"); }

QString chooseUnitMessage() { return QStringLiteral("请在左侧选择一个组织机构（根节点不是机构）。"); }

}  // namespace zelta::org
