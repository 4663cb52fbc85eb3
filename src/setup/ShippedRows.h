#pragma once

#include <QString>
#include <QStringList>

#include "db/Database.h"

namespace zelta::setup::shipped {

using db::Database;

inline constexpr int kActionCount = 26;

// The name of action `index` in the permission window. Actions that share a caption in the
// main window (the unit and employee analyses) carry the side they belong to.
QString functionName(int index);

// Root path prefixes: text without underscores before the root's own id.
inline const QString kOrgRootPrefix = QStringLiteral("S_");
inline const QString kKpiARootPrefix = QStringLiteral("A_");
inline const QString kKpiBRootPrefix = QStringLiteral("B_");
inline const QString kGroupRootPrefix = QStringLiteral("M_");

// The rows every database starts with: the four tree roots, the Functions catalogue, the
// custom-field captions, the dictionary list and the dictionaries' values. Runs in the
// caller's transaction.
void fillInitialRows(Database& db, const QString& companyName);

struct Administrator {
    qint64 eId = 0;
    qint64 unitId = 0;
    qint64 postId = 0;
};
// A unit under the root, a post in it and the administrator on it: login, every right,
// global scope. Runs in the caller's transaction.
Administrator createAdministrator(Database& db, const QString& login, const QString& password,
                                  const QString& name, const QString& unitName,
                                  const QString& postName);

// Root row of a tree: {ST_ID, ST_Path}.
struct TreeRoot {
    qint64 id = 0;
    QString path;
};
TreeRoot treeRoot(Database& db, const QString& table);

}  // namespace zelta::setup::shipped
