#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "db/Database.h"

namespace zelta::org {

// The four path-coded trees share one layout and one set of operations.
enum class TreeKind {
    Org,            // SysTree, with Organize/Post side rows and ST_NowLevel
    KpiClassA,      // ContentClass
    KpiClassB,      // ContentClass2
    TemplateGroup,  // ExamModelGroup
};

QString treeTable(TreeKind kind);

// Node classes of the organization tree. The classification trees know only the first two
// (root and class).
enum NodeClass { RootNode = 0, UnitNode = 1, PostNode = 2 };

inline constexpr int kMaxUnitLevel = 10;

// The id of the ancestor at level k in a path ("S_1_5_9_": k=0 gives 1, k=2 gives 9);
// 0 when the path has no such component.
int PathComponent(const QString& path, int k);

// One node as a tree view carries it: the row's id, class, path and level, and its text.
// `level` is ST_NowLevel on the organization tree and the depth below the root on the others.
struct TreeNode {
    qint64 id = 0;
    int idClass = RootNode;
    QString path;
    QString parentPath;
    int level = 0;
    QString text;
    std::vector<TreeNode> children;

    bool isRoot() const { return idClass == RootNode; }
};

// The part of the organization a user may see: all of it, one unit with everything below
// it, or nothing. Trees, people searches and pickers all ask this one rule.
struct ScopeReach {
    enum Kind { Nothing, Everything, Unit };
    Kind kind = Nothing;
    qint64 unitId = 0;  // Unit: the unit's ST_ID and its ST_NowLevel
    int unitLevel = 0;
    QString message;  // why a user who might expect to see something sees nothing

    static ScopeReach everything() { return {Everything, 0, 0, {}}; }
    static ScopeReach unit(qint64 id, int level) { return {Unit, id, level, {}}; }
};

// Data scope 3 reaches everything, 2 the user's own unit (the one directly holding his
// post), anything else nothing. A scope-2 user without a usable placement reaches nothing,
// with a message saying why.
ScopeReach reachOfScope(db::Database& db, int scope, qint64 eId);

// A loaded tree: empty (no root row, or a data scope that shows nothing), or the root with
// everything below it. `message` explains an empty tree the user did not expect, or names
// a branch left out for being deeper than the rules allow (a damaged table). `reach` is the
// part of the organization the tree covers (for searching the people placed in it).
struct LoadedTree {
    std::optional<TreeNode> root;
    QString message;
    ScopeReach reach;

    bool empty() const { return !root.has_value(); }
};

// Reads the whole tree in one query and builds it in memory; children come in ST_Order.
// rootKey 0: the root and everything below it. Otherwise the root with the node rootKey as
// its only child, and that node's subtree. Without posts, no post (and nothing below one)
// is shown.
LoadedTree LoadTree(db::Database& db, TreeKind kind, qint64 rootKey = 0, bool showPosts = true);
LoadedTree LoadOrgTree(db::Database& db, qint64 rootKey = 0, bool showPosts = true);

// The organization tree as a user with data scope `scope` may see it: 3 the whole tree,
// 2 the root with the user's own unit and its subtree, anything else nothing. A user
// without a usable placement gets an empty tree and a message instead of an error.
LoadedTree LoadScopedOrgTree(db::Database& db, bool showPosts, int scope, qint64 eId);

// Whether a user with data scope `scope` may work on the root node, that is on the whole
// organization at once: only with global scope. (Own-organization scope sees the root in
// its tree, but only as the way down to his own unit.)
inline bool ScopeAllowsRoot(int scope) {
    return scope == 3;
}
// What a window shows where it needs one unit and the root is selected.
QString chooseUnitMessage();

// Finds a node anywhere below (and including) `from`; nullptr when absent.
const TreeNode* findNode(const TreeNode& from, qint64 id);
TreeNode* findNode(TreeNode& from, qint64 id);

// Inserts one node and, for the organization tree, its Organize or Post row, and sets the
// parent's flag. Runs in the caller's transaction (see InsertTreeRow for the standalone one).
// Returns the new ST_ID.
qint64 insertTreeRowIn(db::Database& db, TreeKind kind, int level, const QString& parentPath,
                       const QString& name, int idClass);

// The standalone operation: its own transaction; nothing is left on failure.
// Returns the new ST_ID, or nullopt when it failed (nothing is reported).
std::optional<qint64> InsertTreeRow(db::Database& db, TreeKind kind, int level,
                                    const QString& parentPath, const QString& name, int idClass);

// What a tree edit tells the window to show. Windows map Info/Warning/Error onto the
// information, warning and error boxes; None shows nothing.
enum class Notice { None, Info, Warning, Error };

struct TreeOutcome {
    bool changed = false;        // the database was written
    Notice notice = Notice::None;
    QString message;
    std::optional<TreeNode> node;  // the node added, or the renamed node's new state

    static TreeOutcome nothing() { return {}; }
    static TreeOutcome refused(const QString& text) { return {false, Notice::Warning, text, {}}; }
};

enum class Placing { Sibling, Child };

// Adds a unit/class (idClass 1) or a post (idClass 2, organization tree only) as sibling or
// child of `selected`. Refuses a unit deeper than level 10 with the tree's level message, and
// places that make no sense (a sibling of the root, a post under the root or under a post,
// anything under a post), and a parent that another user has deleted. A failed insert
// changes nothing and says why (an error notice with the engine's text).
// An empty name (after trimming) does nothing.
TreeOutcome AddTreeNode(db::Database& db, TreeKind kind, const TreeNode& selected, Placing placing,
                        const QString& name, int idClass = UnitNode);

// Renames a unit, post or class. The root is refused; the same name runs no statement. On the
// organization tree the Organize/Post row and the E_Dpt/E_Post of the employees concerned
// follow, all in one transaction, so a failure leaves nothing half-renamed.
TreeOutcome RenameTreeNode(db::Database& db, TreeKind kind, const TreeNode& selected,
                           const QString& newName);

// The question to ask before deleting `selected`; empty when no question is asked (the
// root, which DeleteTreeNode refuses).
QString deleteQuestion(TreeKind kind, const TreeNode& selected);

// Deletes a node after the window has had its question confirmed. Refuses the root, a node
// with children, a post with holders and a class holding KPIs or templates; otherwise deletes
// in one transaction and clears the parent's flag when its last child went.
TreeOutcome DeleteTreeNode(db::Database& db, TreeKind kind, const TreeNode& selected);

// The placement columns ES_0..ES_10 for a post: level k holds PathComponent(postPath, k) for
// k below the post's level, zeros deeper.
struct Placement {
    std::array<qint64, 11> es{};
    qint64 post = 0;
};
Placement placementForPost(qint64 postId, const QString& postPath, int postLevel);

// The unit that directly holds a placement's post: {level, ST_ID}. A placement whose ES_0 is
// 0 gives level -1 and id 0 (no unit).
struct OwnUnit {
    int level = 0;
    qint64 id = 0;

    bool valid() const { return level >= 1 && id != 0; }
};
OwnUnit FindOwnUnit(const std::array<qint64, 11>& es);

// The EmpSys row of an employee; nullopt when he holds no post.
std::optional<Placement> readPlacement(db::Database& db, qint64 eId);

// Shown where an employee's own unit is needed but he holds no post.
QString noPlacementMessage();

}  // namespace zelta::org
