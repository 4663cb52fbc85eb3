#pragma once

#include <QString>

#include "TestDatabase.h"
#include "setup/ShippedRows.h"
#include "db/Transaction.h"
#include "org/PathTree.h"
#include "org/StaffAccounts.h"

namespace zelta::test {

// Builds small organizations for the tree tests: units, posts and employees placed on them,
// written with the foundation's own insert so the operations under test build nothing of
// their own fixture.
class OrgFixture {
public:
    explicit OrgFixture(db::Database& db) : db_(db) {
        const auto r = setup::shipped::treeRoot(db, QStringLiteral("SysTree"));
        root_.id = r.id;
        root_.path = r.path;
        root_.idClass = org::RootNode;
        root_.level = 0;
    }

    const org::TreeNode& root() const { return root_; }

    org::TreeNode unit(const org::TreeNode& parent, const QString& name) {
        return node(org::TreeKind::Org, parent, name, org::UnitNode);
    }
    org::TreeNode post(const org::TreeNode& unitNode, const QString& name) {
        return node(org::TreeKind::Org, unitNode, name, org::PostNode);
    }
    // A node of any tree, one level below `parent`.
    org::TreeNode node(org::TreeKind kind, const org::TreeNode& parent, const QString& name, int idClass) {
        org::TreeNode n;
        n.idClass = idClass;
        n.level = parent.level + 1;
        n.parentPath = parent.path;
        n.text = name;
        db::inTransaction(db_, [&] { n.id = org::insertTreeRowIn(db_, kind, n.level, parent.path, name, idClass); });
        n.path = parent.path + QString::number(n.id) + QLatin1Char('_');
        return n;
    }

    // An active employee on `postNode` (held by `unitNode`), with login and rights.
    qint64 employee(const org::TreeNode& unitNode, const org::TreeNode& postNode, const QString& name,
                    bool head = false) {
        qint64 id = 0;
        db::inTransaction(db_, [&] {
            id = db_.insertReturning(
                QStringLiteral("insert into Employee(E_Num,E_Name,E_State,E_Admin,E_Dpt,E_Post) values (?,?,0,?,?,?)"),
                {QStringLiteral("N%1").arg(++counter_), name, db::yesNo(head), unitNode.text, postNode.text},
                QStringLiteral("E_ID"));
            org::writePlacement(db_, id, org::placementForPost(postNode.id, postNode.path, postNode.level));
            org::createLogin(db_, id);
        });
        return id;
    }

    // A chain of units from level 1 down to `depth`; the last is returned.
    org::TreeNode chain(int depth, const QString& prefix = QStringLiteral("L")) {
        org::TreeNode at = root_;
        for (int l = 1; l <= depth; ++l) at = unit(at, prefix + QString::number(l));
        return at;
    }

    QString textOf(const QString& sql, const db::Params& params) { return db_.scalar(sql, params).toString(); }
    int count(const QString& sql, const db::Params& params = {}) { return db_.scalar(sql, params).toInt(); }
    int flagOf(const org::TreeNode& n, const QString& table = QStringLiteral("SysTree")) {
        return db_.scalar(QStringLiteral("select ST_UseFlag from %1 where ST_ID=?").arg(table), {n.id}).toInt();
    }

private:
    db::Database& db_;
    org::TreeNode root_;
    int counter_ = 0;
};

}  // namespace zelta::test
