#pragma once

#include <QString>
#include <QStringList>

#include "TestDatabase.h"
#include "db/Database.h"
#include "org/PathTree.h"

namespace zelta::test {

// Small builders for the rows the resource tests need: units, posts and staff placed on
// them, classes of the three classification trees, KPIs and templates.
struct OrgNode {
    qint64 id = 0;
    QString path;
    int level = 0;
};

OrgNode orgRoot(db::Database& db);
OrgNode addOrgNode(db::Database& db, const OrgNode& parent, const QString& name, int idClass);
// An employee on `post` (placed, no login).
qint64 addEmployee(db::Database& db, const QString& name, const OrgNode& post);

// The root of a classification tree and a class added under a node of it.
org::TreeNode classRoot(db::Database& db, org::TreeKind kind);
org::TreeNode addClass(db::Database& db, org::TreeKind kind, const org::TreeNode& parent,
                       const QString& name);

// A KPI filed in tree A (classB 0: none) with an optional creator (0: none).
qint64 addKpi(db::Database& db, const QString& name, qint64 classA, qint64 classB, bool isPublic,
              qint64 creator, const QStringList& scales = {});
qint64 addTemplate(db::Database& db, const QString& name, qint64 group, bool isPublic,
                   qint64 creator);

// Grade templates and pay levels.
qint64 addGradeTemplate(db::Database& db, const QString& name, int total, bool active);
qint64 addPayLevel(db::Database& db, const QString& name);

int count(db::Database& db, const QString& sql, const db::Params& params = {});

}  // namespace zelta::test
