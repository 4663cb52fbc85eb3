/*
 * Maps ExamContent and ContentConsult rows to Kpi and Scale values and writes them back with
 * parameterised SQL through db::Database. KPI lists go through ListScoped, which applies the
 * user's data scope, while SearchKPIs reads every row by name. NewKPI only builds an unsaved Kpi
 * with id 0, so the next SaveKPI inserts it and stores the new EC_ID. Later saves update only the
 * name, memo and public flag, and a KPI's class changes only through AssignKPIClass. Filtering
 * happens in memory: BuildKPIFilter checks the dialog input, and KpiFilter::matches is then
 * applied to the rows already loaded.
 */
#include "resources/KpiLibrary.h"

#include "db/SqlValue.h"
#include "resources/ScopedList.h"

namespace zelta::resources {

namespace {

// A NULL column becomes an empty optional, so a KPI with no creator or class keeps that state
// instead of reading as id 0.
std::optional<qint64> optionalId(const db::Row& r, const QString& column) {
    if (r.isNull(column)) return std::nullopt;
    return r.id(column);
}

// This is the reverse of optionalId: an empty optional binds as a null QVariant, so the insert
// writes NULL rather than 0.
QVariant bindable(const std::optional<qint64>& v) {
    return v ? QVariant(*v) : QVariant();
}

QString noClassMessage(org::TreeKind tree) {
    return tree == org::TreeKind::KpiClassB ? QStringLiteral("新增失败,无法确定指标分类B!")
                                            : QStringLiteral("新增失败,无法确定指标分类A!");
}

}  // namespace

Kpi kpiFromRow(const db::Row& r) {
    Kpi k;
    k.id = r.id(QStringLiteral("EC_ID"));
    k.name = r.text(QStringLiteral("EC_Name"));
    k.memo = r.text(QStringLiteral("EC_Memo"));
    // Only the value 1 counts as public; 0, NULL or any other number reads as private.
    k.isPublic = r.integer(QStringLiteral("EC_IfPub")) == 1;
    k.creator = optionalId(r, QStringLiteral("E_ID"));
    k.classA = optionalId(r, QStringLiteral("ST_ID"));
    k.classB = optionalId(r, QStringLiteral("Con_ST_ID"));
    return k;
}

std::vector<Kpi> LoadKPIList(db::Database& db, org::TreeKind tree, qint64 classId, qint64 eId,
                             int scope) {
    std::vector<Kpi> out;
    for (const db::Row& r : ListScoped(db, kpiInstanceOf(tree), classId, eId, scope))
        out.push_back(kpiFromRow(r));
    return out;
}

NewKpiResult NewKPI(org::TreeKind tree, const org::TreeNode& node, qint64 eId) {
    // The root is no class, so no Kpi is built and the caller gets only the refusal that names
    // tree A or B.
    if (node.isRoot()) return {std::nullopt, noClassMessage(tree)};
    Kpi k;
    k.creator = eId;
    // Only the column of the node's tree is set: a node of tree B with id 7 gives classB 7 and
    // leaves classA empty.
    if (tree == org::TreeKind::KpiClassB)
        k.classB = node.id;
    else
        k.classA = node.id;
    return {k, {}};
}

db::Outcome SaveKPI(db::Database& db, Kpi& kpi) {
    // The name is checked trimmed but stored as typed, so "  " is refused while " a " is saved
    // with its spaces.
    if (kpi.name.trimmed().isEmpty()) return db::Outcome::failure(QStringLiteral("名称不能为空!"));
    try {
        // kpi.id is set only when insertReturning returns, so after a failed insert it stays 0 and
        // the next save inserts again.
        if (kpi.id == 0) {
            kpi.id = db.insertReturning(
                QStringLiteral(
                    "insert into ExamContent(EC_Name,EC_Memo,EC_IfPub,E_ID,ST_ID,Con_ST_ID) "
                    "values (?,?,?,?,?,?)"),
                {kpi.name, kpi.memo, kpi.isPublic ? 1 : 0, bindable(kpi.creator),
                 bindable(kpi.classA), bindable(kpi.classB)},
                QStringLiteral("EC_ID"));
        } else {
            // The update leaves the creator and both class columns as they are; only the insert
            // writes them.
            db.exec(QStringLiteral(
                        "update ExamContent set EC_Name=?,EC_Memo=?,EC_IfPub=? where EC_ID=?"),
                    {kpi.name, kpi.memo, kpi.isPublic ? 1 : 0, kpi.id});
        }
    } catch (const db::DbError&) {
        return db::Outcome::failure(QStringLiteral("保存失败，请重试!"));
    }
    return db::Outcome::success();
}

void DeleteKPI(db::Database& db, qint64 ecId) {
    db.exec(QStringLiteral("delete from ExamContent where EC_ID=?"), {ecId});
}

db::Outcome AssignKPIClass(db::Database& db, qint64 ecId, org::TreeKind tree,
                           const org::TreeNode& node) {
    if (node.isRoot()) return db::Outcome::failure(QStringLiteral("请选择一个分类！"));
    const QString sql = tree == org::TreeKind::KpiClassB
                            ? QStringLiteral("update ExamContent set Con_ST_ID=? where EC_ID=?")
                            : QStringLiteral("update ExamContent set ST_ID=? where EC_ID=?");
    // The count of updated rows is not checked, so an unknown ecId still reports success.
    db.exec(sql, {node.id, ecId});
    return db::Outcome::success();
}

std::vector<Kpi> SearchKPIs(db::Database& db, const QString& keyword) {
    std::vector<Kpi> out;
    const QString sql = QStringLiteral("select * from ExamContent where ") +
                        db::likeContains(QStringLiteral("EC_Name")) +
                        QStringLiteral(" order by EC_ID");
    for (const db::Row& r : db.select(sql, {db::likeContainsPattern(keyword.trimmed())}))
        out.push_back(kpiFromRow(r));
    return out;
}

bool KpiFilter::matches(const Kpi& kpi) const {
    if (!on) return true;
    // The stored name is trimmed again here and must appear somewhere in the KPI's name, in any
    // letter case.
    if (byName && !kpi.name.contains(name.trimmed(), Qt::CaseInsensitive)) return false;
    // Whenever the filter is on, the public flag must equal publicOnly, so with publicOnly false
    // only private KPIs pass.
    return kpi.isPublic == publicOnly;
}

KpiFilterResult BuildKPIFilter(bool on, bool byName, const QString& name, bool publicOnly) {
    // An off filter is a default KpiFilter, whose on is false, so matches lets every KPI through.
    if (!on) return {KpiFilter{}, {}};
    if (byName && name.trimmed().isEmpty()) return {std::nullopt, QStringLiteral("指标不能空！")};
    return {KpiFilter{true, byName, name.trimmed(), publicOnly}, {}};
}

std::vector<Scale> LoadScales(db::Database& db, qint64 ecId) {
    std::vector<Scale> out;
    for (const db::Row& r :
         db.select(QStringLiteral("select * from ContentConsult where EC_ID=? order by CCo_ID"),
                   {ecId})) {
        Scale s;
        s.id = r.id(QStringLiteral("CCo_ID"));
        s.kpiId = r.id(QStringLiteral("EC_ID"));
        s.name = r.text(QStringLiteral("CCo_Name"));
        s.exp = r.number(QStringLiteral("CCo_Exp"));
        out.push_back(s);
    }
    return out;
}

void SaveScale(db::Database& db, Scale& scale) {
    // Only the text is written; CCo_Exp is left out of both statements, and database errors are
    // not caught here.
    if (scale.id == 0) {
        scale.id = db.insertReturning(
            QStringLiteral("insert into ContentConsult(EC_ID,CCo_Name) values (?,?)"),
            {scale.kpiId, scale.name}, QStringLiteral("CCo_ID"));
    } else {
        db.exec(QStringLiteral("update ContentConsult set CCo_Name=? where CCo_ID=?"),
                {scale.name, scale.id});
    }
}

void DeleteScale(db::Database& db, qint64 ccoId) {
    db.exec(QStringLiteral("delete from ContentConsult where CCo_ID=?"), {ccoId});
}

}  // namespace zelta::resources
