/*
 * Reads, creates, saves, deletes, copies and filters appraisal templates kept in ExamModel, with
 * their lines in ExamModelData. Rows become ExamTemplate values through templateFromRow, which
 * both readTemplate and LoadTemplateList use. NewTemplate only prepares a value with id 0; nothing
 * reaches the database until SaveTemplate inserts it and stores the new EM_ID back into the same
 * object, after which further saves update its editable fields. Deleting and copying run inside
 * tryInTransaction and replace any database failure with a fixed message. BuildTemplateFilter
 * validates the filter inputs before TemplateFilter::matches is applied to loaded rows.
 */
#include "resources/AppraisalTemplates.h"

#include "db/SqlValue.h"
#include "db/Transaction.h"
#include "resources/ScopedList.h"

namespace zelta::resources {

ExamTemplate templateFromRow(const db::Row& r) {
    ExamTemplate t;
    t.id = r.id(QStringLiteral("EM_ID"));
    t.name = r.text(QStringLiteral("EM_Name"));
    // Only the value 1 counts as public; any other value, including null read as a number, leaves
    // the flag off.
    t.isPublic = r.integer(QStringLiteral("EM_IfPub")) == 1;
    t.total = r.integer(QStringLiteral("EM_Total"));
    t.nowTotal = r.integer(QStringLiteral("EM_NowTotal"));
    t.usable = r.flag(QStringLiteral("EM_Flag"));
    t.describe = r.text(QStringLiteral("EM_Describe"));
    t.groupId = r.id(QStringLiteral("ST_ID"));
    // A null E_ID leaves creator empty, and SaveTemplate then writes a null E_ID rather than 0.
    if (!r.isNull(QStringLiteral("E_ID"))) t.creator = r.id(QStringLiteral("E_ID"));
    t.createTime = r.date(QStringLiteral("EM_CreateTime"));
    t.createMan = r.text(QStringLiteral("EM_CreateMan"));
    return t;
}

std::optional<ExamTemplate> readTemplate(db::Database& db, qint64 emId) {
    const auto r = db.selectOne(QStringLiteral("select * from ExamModel where EM_ID=?"), {emId});
    if (!r) return std::nullopt;
    return templateFromRow(*r);
}

std::vector<ExamTemplate> LoadTemplateList(db::Database& db, qint64 groupId, qint64 eId,
                                           int scope) {
    std::vector<ExamTemplate> out;
    // Which rows of the group are returned is decided by ListScoped from the user id and scope;
    // each row is converted the same way readTemplate converts one.
    for (const db::Row& r : ListScoped(db, ScopedInstance::TemplateGroup, groupId, eId, scope))
        out.push_back(templateFromRow(r));
    return out;
}

NewTemplateResult NewTemplate(db::Database& db, const org::TreeNode& group, qint64 eId,
                              const QString& userName, const QDate& today) {
    // The root node stands for no real group, so a template filed there would have no ST_ID; this
    // refusal is an information box, not an error.
    if (group.isRoot()) return {std::nullopt, QStringLiteral("新增失败,无法确定模板分组!"), false};
    // Several rows may carry CM_Flag=1; ordering by CM_ID makes the oldest of them supply the
    // total.
    const auto active = db.selectOne(
        QStringLiteral("select CM_Total from CompanyModel where CM_Flag=1 order by CM_ID"));
    if (!active) return {std::nullopt, QStringLiteral("当前没有可用的分档模板，请检查！"), true};
    ExamTemplate t;
    t.creator = eId;
    t.groupId = group.id;
    t.createMan = userName;
    t.total = active->integer(QStringLiteral("CM_Total"));
    t.createTime = today;
    // The id stays 0, so the first SaveTemplate on this value inserts it.
    return {t, {}, false};
}

db::Outcome SaveTemplate(db::Database& db, ExamTemplate& row) {
    if (row.name.trimmed().isEmpty()) return db::Outcome::failure(QStringLiteral("名称不能为空!"));
    if (row.createMan.trimmed().isEmpty())
        return db::Outcome::failure(QStringLiteral("创建人不能为空!"));
    try {
        // Inserting leaves EM_NowTotal and EM_Flag out of the column list, so they take whatever
        // the table gives them.
        if (row.id == 0) {
            row.id = db.insertReturning(
                QStringLiteral(
                    "insert into ExamModel(EM_Name,EM_IfPub,EM_Total,EM_Describe,ST_ID,E_ID,"
                    "EM_CreateTime,EM_CreateMan) values (?,?,?,?,?,?,?,?)"),
                {row.name, row.isPublic ? 1 : 0, row.total, row.describe, row.groupId,
                 row.creator ? QVariant(*row.creator) : QVariant(), db::dateValue(row.createTime),
                 row.createMan},
                QStringLiteral("EM_ID"));
        } else {
            // Total, group, creator and creation data are fixed after the insert; only these three
            // fields are ever rewritten here.
            db.exec(QStringLiteral(
                        "update ExamModel set EM_Name=?,EM_IfPub=?,EM_Describe=? where EM_ID=?"),
                    {row.name, row.isPublic ? 1 : 0, row.describe, row.id});
        }
    } catch (const db::DbError&) {
        return db::Outcome::failure(QStringLiteral("保存失败，请重试!"));
    }
    return db::Outcome::success();
}

db::Outcome DeleteTemplate(db::Database& db, qint64 emId) {
    // An empty prefix is passed because any failure text is replaced below by "删除失败！"; on success
    // the outcome from tryInTransaction is returned as it is.
    const db::Outcome o = db::tryInTransaction(db, QString(), [&] {
        db.exec(QStringLiteral("delete from ExamModelData where EM_ID=?"), {emId});
        db.exec(QStringLiteral("delete from ExamModel where EM_ID=?"), {emId});
    });
    if (!o) return db::Outcome::failure(QStringLiteral("删除失败！"));
    return o;
}

SaveAsResult SaveTemplateAs(db::Database& db, qint64 emId, qint64 groupId, const QString& name,
                            qint64 eId, const QString& userName, const QDate& today) {
    const QString newName = name.trimmed();
    if (newName.isEmpty()) return {false, QStringLiteral("新名称不能为空!"), 0};
    SaveAsResult result;
    const db::Outcome o = db::tryInTransaction(db, QString(), [&] {
        const auto src =
            db.selectOne(QStringLiteral("select * from ExamModel where EM_ID=?"), {emId});
        // Throwing aborts the transaction, so a missing source produces no copy and the caller
        // sees only "保存失败!".
        if (!src) throw db::DbError(QStringLiteral("模板不存在"));
        // Read and written back as values rather than insert ... select, so each value keeps
        // its column's type on both engines.
        result.newId = db.insertReturning(
            QStringLiteral("insert into "
                           "ExamModel(EM_IfPub,EM_Total,EM_NowTotal,EM_Describe,EM_Flag,ST_ID,E_ID,"
                           "EM_Name,EM_CreateTime,EM_CreateMan) values (?,?,?,?,?,?,?,?,?,?)"),
            {src->integer(QStringLiteral("EM_IfPub")), src->integer(QStringLiteral("EM_Total")),
             src->integer(QStringLiteral("EM_NowTotal")), src->value(QStringLiteral("EM_Describe")),
             src->yesNo(QStringLiteral("EM_Flag")), groupId, eId, newName, db::dateValue(today),
             userName},
            QStringLiteral("EM_ID"));
        // The lines are copied in EMD_ID order so the new rows get ids in the source's order; the
        // cast gives the bound new id a definite integer type in the select list.
        db.exec(QStringLiteral(
                    "insert into ExamModelData(EC_ID,EMD_ExamContent,EMD_Point,EM_ID) "
                    "select EC_ID,EMD_ExamContent,EMD_Point,cast(? as integer) from ExamModelData "
                    "where EM_ID=? order by EMD_ID"),
                {result.newId, emId});
    });
    if (!o) return {false, QStringLiteral("保存失败!"), 0};
    result.ok = true;
    result.message = QStringLiteral("保存成功!");
    return result;
}

bool TemplateFilter::matches(const ExamTemplate& t) const {
    if (!on) return true;
    // The name is matched as a case-insensitive substring, so "考核" keeps "年度考核表" and "考核B".
    if (byName && !t.name.contains(name.trimmed(), Qt::CaseInsensitive)) return false;
    // The usable flag must equal usableOnly exactly once the filter is on.
    return t.usable == usableOnly;
}

TemplateFilterResult BuildTemplateFilter(bool on, bool byName, const QString& name,
                                         bool usableOnly) {
    // A filter that is off is returned with no refusal; its matches keeps every row.
    if (!on) return {TemplateFilter{}, {}};
    if (byName && name.trimmed().isEmpty())
        return {std::nullopt, QStringLiteral("模板名称不能空！")};
    // The name is stored trimmed, and matches trims it again before comparing.
    return {TemplateFilter{true, byName, name.trimmed(), usableOnly}, {}};
}

}  // namespace zelta::resources
