#pragma once

#include <QString>

#include "db/Database.h"
#include "org/PathTree.h"
#include "org/StaffFilter.h"

namespace zelta::org {

// A statement with its values, for windows that show it through a Qt SQL model.
struct BoundQuery {
    QString sql;
    db::Params params;

    bool isNull() const { return sql.isEmpty(); }
};

// The condition "active and placed under the node": the level column of a unit (the root is
// level 0) or the post column, with the node's id as its one value. The level is a number of
// ours, checked here, never text from the user; empty for a level out of range or a node of
// another class.
QString placedUnderCondition(int idClass, int level);

// Active employees under a node: anywhere below a unit, or on a post. Nothing for the root.
// `level` is the node's ST_NowLevel.
BoundQuery staffOfNodeQuery(const TreeNode& node);
db::Rows ListStaffOfNode(db::Database& db, const TreeNode& node);

// The same selection over V_User (employees with their login and data scope), for the
// permission window.
BoundQuery usersOfNodeQuery(const TreeNode& node);
db::Rows ListUsersOfNode(db::Database& db, const TreeNode& node);

// "Active and within `reach`": everyone placed, everyone placed under a unit, or nobody.
SqlCondition placedWithinCondition(const ScopeReach& reach);

// What a people search compares the typed text with.
enum class PeopleFields {
    NameAndNumber,       // name or staff number
    NameNumberUnitPost,  // also the name of the unit or post that he holds (E_Dpt, E_Post)
};

// Active employees within `reach` whose name or staff number (and with NameNumberUnitPost
// unit or post name) contains `text`, letter case ignored, the user's own %, _ and \ taken
// literally. Blank text matches nobody.
SqlCondition peopleSearchCondition(const QString& text, const ScopeReach& reach,
                                   PeopleFields fields);

// One person a search found, with the post he holds (0 when none).
struct PersonMatch {
    qint64 eId = 0;
    QString name;
    QString num;
    QString dpt;
    QString post;
    qint64 postId = 0;
};
struct PeopleMatches {
    std::vector<PersonMatch> rows;  // the first `limit`, by staff number
    int total = 0;                  // all that matched

    bool truncated() const { return total > int(rows.size()); }
};
PeopleMatches FindPeople(db::Database& db, const QString& text, const ScopeReach& reach,
                         PeopleFields fields, int limit);

// The head (E_Admin) of the unit `unitId` at `level`, among the holders of posts directly
// under it: 0 none, -1 more than one, else his E_ID.
inline constexpr qint64 kNoHead = 0;
inline constexpr qint64 kSeveralHeads = -1;
qint64 FindUnitHead(db::Database& db, qint64 unitId, int level);

// The head of the unit that directly holds an employee's post. An employee without a post
// has no unit: `message` says so and `head` is 0.
struct HeadLookup {
    qint64 head = kNoHead;
    QString message;
};
HeadLookup FindHeadOfEmployee(db::Database& db, qint64 eId);

}  // namespace zelta::org
