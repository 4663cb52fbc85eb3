/*
 * Builders that insert rows for the resource tests and return their ids or tree nodes. Org nodes
 * carry a path that is the parent's path followed by the new id and `_`, with a level one deeper
 * than the parent's. Failures are recorded with EXPECT rather than thrown, so a builder still
 * returns a value, a zero or default node, and the test goes on.
 */
#include "ResourcesFixture.h"

#include <gtest/gtest.h>

#include "org/StaffAccounts.h"

namespace zelta::test {

// The root is the SysTree row whose ST_IDClass is 0. Its level is taken as 0, and the result is
// dereferenced without a check.
OrgNode orgRoot(db::Database& db) {
    const auto r =
        db.selectOne(QStringLiteral("select ST_ID,ST_Path from SysTree where ST_IDClass=0"));
    return {r->id(QStringLiteral("ST_ID")), r->text(QStringLiteral("ST_Path")), 0};
}

OrgNode addOrgNode(db::Database& db, const OrgNode& parent, const QString& name, int idClass) {
    const auto id =
        org::InsertTreeRow(db, org::TreeKind::Org, parent.level + 1, parent.path, name, idClass);
    EXPECT_TRUE(id.has_value());
    // For example, parent path `1_` and new id 7 give `1_7_` at level 1.
    return {*id, parent.path + QString::number(*id) + QLatin1Char('_'), parent.level + 1};
}

// E_Num is `N` followed by the name. The employee is placed on `post` through placementForPost and
// gets no login row.
qint64 addEmployee(db::Database& db, const QString& name, const OrgNode& post) {
    const qint64 eId =
        db.insertReturning(QStringLiteral("insert into Employee(E_Num,E_Name) values (?,?)"),
                           {QStringLiteral("N%1").arg(name), name}, QStringLiteral("E_ID"));
    org::writePlacement(db, eId, org::placementForPost(post.id, post.path, post.level));
    return eId;
}

// The first node returned by LoadTree is taken as the root, so the tree must not be empty.
org::TreeNode classRoot(db::Database& db, org::TreeKind kind) {
    const org::LoadedTree t = org::LoadTree(db, kind);
    EXPECT_FALSE(t.empty());
    return *t.root;
}

org::TreeNode addClass(db::Database& db, org::TreeKind kind, const org::TreeNode& parent,
                       const QString& name) {
    // The new class goes in as a child of `parent`. On failure a default TreeNode is returned
    // after the failed expectation.
    const org::TreeOutcome o = org::AddTreeNode(db, kind, parent, org::Placing::Child, name);
    EXPECT_TRUE(o.changed) << o.message.toStdString();
    return o.node.value_or(org::TreeNode{});
}

qint64 addKpi(db::Database& db, const QString& name, qint64 classA, qint64 classB, bool isPublic,
              qint64 creator, const QStringList& scales) {
    // Ids of 0 are written as NULL, so 0 means no class or no creator. The memo is the name
    // followed by a fixed suffix.
    const qint64 id = db.insertReturning(
        QStringLiteral("insert into ExamContent(EC_Name,EC_Memo,EC_IfPub,E_ID,ST_ID,Con_ST_ID) "
                       "values (?,?,?,?,?,?)"),
        {name, name + QStringLiteral("的描述"), isPublic ? 1 : 0,
         creator ? QVariant(creator) : QVariant(), classA ? QVariant(classA) : QVariant(),
         classB ? QVariant(classB) : QVariant()},
        QStringLiteral("EC_ID"));
    // Each name in `scales` becomes a ContentConsult row of the new KPI.
    for (const QString& s : scales)
        db.exec(QStringLiteral("insert into ContentConsult(EC_ID,CCo_Name) values (?,?)"), {id, s});
    return id;
}

qint64 addTemplate(db::Database& db, const QString& name, qint64 group, bool isPublic,
                   qint64 creator) {
    // Every template gets a total of 100 and the same fixed creator name; `group` goes into ST_ID.
    return db.insertReturning(
        QStringLiteral("insert into ExamModel(EM_Name,EM_IfPub,EM_Total,ST_ID,E_ID,EM_CreateMan) "
                       "values (?,?,100,?,?,?)"),
        {name, isPublic ? 1 : 0, group, creator ? QVariant(creator) : QVariant(),
         QStringLiteral("测试")},
        QStringLiteral("EM_ID"));
}

qint64 addGradeTemplate(db::Database& db, const QString& name, int total, bool active) {
    // `active` is stored as CM_Flag 1 or 0.
    return db.insertReturning(
        QStringLiteral(
            "insert into CompanyModel(CM_Name,CM_Total,CM_CreateMan,CM_Flag) values (?,?,?,?)"),
        {name, total, QStringLiteral("管理员"), active ? 1 : 0}, QStringLiteral("CM_ID"));
}

qint64 addPayLevel(db::Database& db, const QString& name) {
    return db.insertReturning(QStringLiteral("insert into PayLevel(PL_Name) values (?)"), {name},
                              QStringLiteral("PL_ID"));
}

int count(db::Database& db, const QString& sql, const db::Params& params) {
    // A NULL scalar converts to 0.
    return db.scalar(sql, params).toInt();
}

}  // namespace zelta::test
