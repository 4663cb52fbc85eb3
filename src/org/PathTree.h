#pragma once

#include <QString>
#include <array>
#include <optional>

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

// Node classes of the organization tree.
enum NodeClass { RootNode = 0, UnitNode = 1, PostNode = 2 };

inline constexpr int kMaxUnitLevel = 10;

// The id of the ancestor at level k in a path ("S_1_5_9_": k=0 gives 1, k=2 gives 9);
// 0 when the path has no such component.
int PathComponent(const QString& path, int k);

// Inserts one node and, for the organization tree, its Organize or Post row, and sets the
// parent's flag. Runs in the caller's transaction (see InsertTreeRow for the standalone one).
// Returns the new ST_ID.
qint64 insertTreeRowIn(db::Database& db, TreeKind kind, int level, const QString& parentPath,
                       const QString& name, int idClass);

// The standalone operation: its own transaction; nothing is left on failure.
// Returns the new ST_ID, or nullopt when it failed (nothing is reported).
std::optional<qint64> InsertTreeRow(db::Database& db, TreeKind kind, int level,
                                    const QString& parentPath, const QString& name, int idClass);

// The placement columns ES_0..ES_10 for a post: level k holds PathComponent(postPath, k) for
// k below the post's level, zeros deeper.
struct Placement {
    std::array<qint64, 11> es{};
    qint64 post = 0;
};
Placement placementForPost(qint64 postId, const QString& postPath, int postLevel);

// The unit that directly holds a placement's post: {level, ST_ID}.
struct OwnUnit {
    int level = 0;
    qint64 id = 0;
};
OwnUnit FindOwnUnit(const std::array<qint64, 11>& es);

}  // namespace zelta::org
