/*
 * Manages grade templates in CompanyModel and their grades in CMDetail, where each grade also gets
 * one EmpPay and one OgnPay row per pay level. Grades form a chain: a new grade's maximum is the
 * newest grade's minimum, or the template total for the first one, and only the newest grade can
 * be removed, so the bands run down from the total without gaps. Adding a grade, removing one and
 * deleting a template each run in a transaction that first locks the template row through
 * lockTemplate; this serialises concurrent editors and detects a template deleted meanwhile.
 * Refusals name the GradeField the dialog should focus.
 */
#include "resources/GradeTemplates.h"

#include "db/SqlValue.h"
#include "db/Transaction.h"

namespace zelta::resources {

namespace {

GradeTemplate templateFromRow(const db::Row& r) {
    GradeTemplate t;
    t.id = r.id(QStringLiteral("CM_ID"));
    t.name = r.text(QStringLiteral("CM_Name"));
    // A null total becomes an empty string rather than "0", so the dialog shows an empty box and
    // SaveGradeTemplate refuses it until it is filled.
    t.total = r.isNull(QStringLiteral("CM_Total"))
                  ? QString()
                  : QString::number(r.integer(QStringLiteral("CM_Total")));
    t.createMan = r.text(QStringLiteral("CM_CreateMan"));
    t.createTime = r.date(QStringLiteral("CM_CreateTime"));
    t.describe = r.text(QStringLiteral("CM_Describe"));
    t.active = r.integer(QStringLiteral("CM_Flag")) == 1;
    return t;
}

GradeOutcome refused(const QString& text, GradeField field) {
    return {false, text, field, 0};
}

// A whole number as the dialog's box holds it ("85", " 85 ", "+85", "-1").
bool parseWhole(const QString& text, int* out) {
    bool ok = false;
    // toInt fails on "12.5", "abc", an empty string and values outside int range, so each of these
    // is refused instead of being saved as 0.
    const int v = text.trimmed().toInt(&ok);
    if (ok) *out = v;
    return ok;
}

// The template's row, locked until commit: grade chains and the active mark of one template
// are changed by one user at a time. nullopt when the template is gone.
std::optional<db::Row> lockTemplate(db::Database& db, qint64 cmId) {
    return db.selectOne(QStringLiteral("select CM_ID,CM_Flag from CompanyModel where CM_ID=?") + db.forUpdate(),
                        {cmId});
}

QString templateGoneText() { return QStringLiteral("该模板已被其他用户删除。"); }

}  // namespace

std::vector<GradeTemplate> ListGradeTemplates(db::Database& db) {
    std::vector<GradeTemplate> out;
    for (const db::Row& r : db.select(QStringLiteral("select * from CompanyModel order by CM_ID")))
        out.push_back(templateFromRow(r));
    return out;
}

std::vector<Grade> ListGrades(db::Database& db, qint64 cmId) {
    std::vector<Grade> out;
    for (const db::Row& r : db.select(
             QStringLiteral("select * from CMDetail where CM_ID=? order by CMD_ID"), {cmId})) {
        Grade g;
        g.id = r.id(QStringLiteral("CMD_ID"));
        g.templateId = r.id(QStringLiteral("CM_ID"));
        g.name = r.text(QStringLiteral("CMD_Name"));
        g.max = r.integer(QStringLiteral("CMD_Max"));
        g.min = r.integer(QStringLiteral("CMD_Min"));
        g.say = r.text(QStringLiteral("CMD_Say"));
        out.push_back(g);
    }
    return out;
}

GradeTemplate newGradeTemplate(const QString& currentUserName, const QDate& today) {
    GradeTemplate t;
    t.createMan = currentUserName;
    t.createTime = today;
    return t;
}

GradeOutcome SaveGradeTemplate(db::Database& db, const GradeTemplate& row) {
    if (row.name.trimmed().isEmpty())
        return refused(QStringLiteral("名称不能为空！"), GradeField::Name);
    if (row.createMan.trimmed().isEmpty())
        return refused(QStringLiteral("创建人不能为空！"), GradeField::CreateMan);
    if (row.total.trimmed().isEmpty())
        return refused(QStringLiteral("模板总分不能为空！"), GradeField::Total);
    int total = 0;
    if (!parseWhole(row.total, &total))
        return refused(QStringLiteral("模板总分必须是整数！"), GradeField::Total);

    GradeOutcome done;
    // Id 0 means not yet saved; after the insert the caller has to take the new CM_ID from the
    // outcome, because the const row is not changed.
    if (row.id == 0) {
        done.id = db.insertReturning(
            QStringLiteral(
                "insert into CompanyModel(CM_Name,CM_Total,CM_CreateMan,CM_CreateTime,CM_Describe) "
                "values (?,?,?,?,?)"),
            {row.name, total, row.createMan, db::dateValue(row.createTime), row.describe},
            QStringLiteral("CM_ID"));
    } else {
        // CM_Flag is left out of both statements, so saving never changes which template is
        // active.
        db.exec(QStringLiteral(
                    "update CompanyModel set CM_Name=?,CM_Total=?,CM_Describe=? where CM_ID=?"),
                {row.name, total, row.describe, row.id});
        done.id = row.id;
    }
    return done;
}

bool isActiveGradeTemplate(db::Database& db, qint64 cmId) {
    return db.scalar(QStringLiteral("select CM_Flag from CompanyModel where CM_ID=?"), {cmId})
               .toInt() == 1;
}

db::Outcome DeleteGradeTemplate(db::Database& db, qint64 cmId) {
    // The active mark is checked on the locked row inside the delete's transaction, so a
    // template that another user makes current meanwhile is not deleted from under it.
    bool active = false;
    const db::Outcome o = db::tryInTransaction(db, QStringLiteral("删除失败："), [&] {
        const auto row = lockTemplate(db, cmId);
        // A template that is already gone leaves active false and deletes nothing, so the call
        // reports plain success.
        if (!row) return;
        active = row->integer(QStringLiteral("CM_Flag")) == 1;
        if (!active) db.exec(QStringLiteral("delete from CompanyModel where CM_ID=?"), {cmId});
    });
    // A database failure is returned as tryInTransaction built it, with the prefix "删除失败：".
    if (!o) return o;
    if (active) return db::Outcome::failure(QStringLiteral("模板正在使用中，不能删除！"));
    return db::Outcome::success();
}

db::Outcome SetActiveGradeTemplate(db::Database& db, qint64 cmId) {
    bool found = false;
    const db::Outcome o = db::tryInTransaction(db, QStringLiteral("设置失败："), [&] {
        // All flags are cleared before one is set, so at most one template is active after commit
        // even if several had been marked.
        db.exec(QStringLiteral("update CompanyModel set CM_Flag=0"));
        found =
            db.exec(QStringLiteral("update CompanyModel set CM_Flag=1 where CM_ID=?"), {cmId}) > 0;
        // A template deleted meanwhile would leave none active: keep the old choice instead.
        if (!found) throw db::DbError(QStringLiteral("模板不存在"));
    });
    if (!o) return o;
    return db::Outcome::success(QStringLiteral("设置成功！"));
}

int NextGradeMax(db::Database& db, qint64 cmId) {
    // The newest grade is the one with the highest CMD_ID. Example: total 100 with grades 85–100
    // and 60–85 gives 60 as the next maximum.
    const auto newest = db.selectOne(
        QStringLiteral("select CMD_Min from CMDetail where CM_ID=? order by CMD_ID desc"), {cmId});
    if (newest) return newest->integer(QStringLiteral("CMD_Min"));
    // With no grade yet the chain starts at the template total, e.g. 100.
    return db.scalar(QStringLiteral("select CM_Total from CompanyModel where CM_ID=?"), {cmId})
        .toInt();
}

GradeOutcome AddGrade(db::Database& db, qint64 cmId, const QString& name, const QString& minText,
                      const QString& say) {
    const QString n = name.trimmed();
    const QString m = minText.trimmed();
    const QString s = say.trimmed();
    if (n.isEmpty()) return refused(QStringLiteral("分档名称不能为空！"), GradeField::Name);
    // These checks look only at the typed text; range checks need the locked chain and run inside
    // the transaction.
    if (m.isEmpty()) return refused(QStringLiteral("请输入最低分数！"), GradeField::Min);
    if (s.isEmpty()) return refused(QStringLiteral("达标说明不能为空！"), GradeField::Say);
    int min = 0;
    if (!parseWhole(m, &min))
        return refused(QStringLiteral("“%1”不是有效的整数！").arg(m), GradeField::Min);

    GradeOutcome done;
    QString refusal;
    const db::Outcome o = db::tryInTransaction(db, QStringLiteral("保存失败："), [&] {
        // Read inside the transaction, on the template's locked row, so the chain holds even
        // if the dialog's preset is stale or another user adds a grade at the same moment.
        if (!lockTemplate(db, cmId)) {
            refusal = templateGoneText();
            return;
        }
        // The maximum is recomputed here instead of being taken from the dialog. Example: the
        // chain ends at 60; a minimum of 70 is refused as above the maximum, while 40 stores the
        // band 40–60.
        const int max = NextGradeMax(db, cmId);
        if (min > max) {
            refusal = QStringLiteral("最低分数不能高于最高分数！");
            return;
        }
        // Because the maximum is checked first, a negative minimum is refused for being below zero
        // only when it does not already exceed the maximum.
        if (min < 0) {
            refusal = QStringLiteral("最低分数不能小于零！");
            return;
        }
        done.id = db.insertReturning(
            QStringLiteral(
                "insert into CMDetail(CM_ID,CMD_Name,CMD_Max,CMD_Min,CMD_Say) values (?,?,?,?,?)"),
            {cmId, n, max, min, s}, QStringLiteral("CMD_ID"));
        // Every existing pay level gets one rule row for the new grade in each table; the cast
        // gives the bound CMD_ID a definite integer type in the select list.
        db.exec(
            QStringLiteral(
                "insert into EmpPay(PL_ID,CMD_ID) select PL_ID,cast(? as integer) from PayLevel"),
            {done.id});
        db.exec(
            QStringLiteral(
                "insert into OgnPay(PL_ID,CMD_ID) select PL_ID,cast(? as integer) from PayLevel"),
            {done.id});
    });
    // This covers engine errors only. A refusal returns normally from the lambda before anything
    // is written, so the empty transaction completes and the refusal is reported below.
    if (!o) return {false, o.message, GradeField::None, 0};
    if (!refusal.isEmpty())
        return refused(refusal, refusal == templateGoneText() ? GradeField::None : GradeField::Min);
    return done;
}

GradeOutcome DeleteNewestGrade(db::Database& db, qint64 cmId) {
    GradeOutcome done;
    const db::Outcome o = db::tryInTransaction(db, QString(), [&] {
        // A missing template or one without grades ends the lambda early, leaving id 0 and ok
        // true.
        if (!lockTemplate(db, cmId)) return;
        const auto newest = db.selectOne(
            QStringLiteral("select CMD_ID from CMDetail where CM_ID=? order by CMD_ID desc"),
            {cmId});
        if (!newest) return;
        done.id = newest->id(QStringLiteral("CMD_ID"));
        db.exec(QStringLiteral("delete from CMDetail where CMD_ID=?"), {done.id});
        db.exec(QStringLiteral("delete from EmpPay where CMD_ID=?"), {done.id});
        db.exec(QStringLiteral("delete from OgnPay where CMD_ID=?"), {done.id});
    });
    // The engine's text is dropped here, unlike in AddGrade, and a fixed message is returned.
    if (!o) return {false, QStringLiteral("删除失败,请重试!"), GradeField::None, 0};
    return done;
}

}  // namespace zelta::resources
