#include "org/PathTree.h"

#include "db/Transaction.h"

namespace zelta::org {

QString treeTable(TreeKind kind) {
    switch (kind) {
        case TreeKind::Org: return QStringLiteral("SysTree");
        case TreeKind::KpiClassA: return QStringLiteral("ContentClass");
        case TreeKind::KpiClassB: return QStringLiteral("ContentClass2");
        case TreeKind::TemplateGroup: return QStringLiteral("ExamModelGroup");
    }
    return {};
}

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
    db.exec(QStringLiteral("update %1 set ST_UseFlag=1 where ST_Path=?").arg(table), {parentPath});
    if (kind == TreeKind::Org) {
        if (idClass == PostNode)
            db.exec(QStringLiteral("insert into Post(ST_ID,P_Name) values(?,?)"), {id, name});
        else
            db.exec(QStringLiteral("insert into Organize(ST_ID,O_Name) values(?,?)"), {id, name});
    }
    return id;
}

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

Placement placementForPost(qint64 postId, const QString& postPath, int postLevel) {
    Placement p;
    p.post = postId;
    for (int k = 0; k < postLevel && k <= kMaxUnitLevel; ++k) p.es[k] = PathComponent(postPath, k);
    return p;
}

OwnUnit FindOwnUnit(const std::array<qint64, 11>& es) {
    for (int j = 0; j < 11; ++j) {
        if (es[j] == 0) {
            const int d = j - 1;
            return {d, d >= 0 ? es[d] : 0};
        }
    }
    return {10, es[10]};
}

}  // namespace zelta::org
