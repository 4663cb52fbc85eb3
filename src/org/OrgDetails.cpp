/*
 * Reads and writes the company name and the descriptive columns of units (Organize) and posts
 * (Post), keyed by the tree node id ST_ID. Each read maps one row into a struct, or returns
 * nullopt when there is no row. Each save updates every descriptive column except the name through
 * saveOne, which turns zero affected rows or a DbError into a failure Outcome with a fixed text.
 */
#include "org/OrgDetails.h"

#include "db/ChangeNotice.h"

namespace zelta::org {

namespace {

const QString kSaved = QStringLiteral("保存成功!");
const QString kNotSaved = QStringLiteral("保存失败!");

// Fewer than one affected row means no row has that ST_ID. A database error gives the same failure
// text, so the caller cannot tell the two cases apart.
db::Outcome saveOne(db::Database& db, const QString& sql, const db::Params& params) {
    try {
        if (db.exec(sql, params) < 1) return db::Outcome::failure(kNotSaved);
    } catch (const db::DbError&) {
        return db::Outcome::failure(kNotSaved);
    }
    return db::Outcome::success(kSaved);
}

}  // namespace

QString ReadCompanyName(db::Database& db) {
    // If several root rows exist (ST_IDClass=0), the one first by ST_Order is used. With no root
    // row the name is an empty string.
    const auto row = db.selectOne(QStringLiteral("select ST_Info from SysTree where ST_IDClass=0 order by ST_Order"));
    return row ? row->text(QStringLiteral("ST_Info")) : QString();
}

// Blank input, or input equal to `current` once trimmed, writes nothing and raises no notice. A
// DbError from exec is not caught here. The OrgTree notice is raised only after the update
// returns.
bool SetCompanyName(db::Database& db, const QString& current, const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == current) return false;
    // Updates every row with ST_IDClass=0, not only the one ReadCompanyName reads.
    db.exec(QStringLiteral("update SysTree set ST_Info=? where ST_IDClass=0"), {trimmed});
    db::ChangeNotice::raise(db::Topic::OrgTree);
    return true;
}

// Returns nullopt when no Organize row exists for the node. stId is copied from the argument, not
// read from the row.
std::optional<UnitDetails> ReadUnitDetails(db::Database& db, qint64 stId) {
    const auto r = db.selectOne(QStringLiteral("select * from Organize where ST_ID=?"), {stId});
    if (!r) return std::nullopt;
    UnitDetails d;
    d.stId = stId;
    d.name = r->text(QStringLiteral("O_Name"));
    d.number = r->text(QStringLiteral("O_Number"));
    d.shortName = r->text(QStringLiteral("O_SName"));
    d.sort = r->text(QStringLiteral("O_Sort"));
    d.work = r->text(QStringLiteral("O_Work"));
    d.function = r->text(QStringLiteral("O_Function"));
    d.magArea = r->text(QStringLiteral("O_MagArea"));
    return d;
}

// The values follow the placeholders in order, with stId last for the where clause. O_Name is
// never written here.
db::Outcome SaveUnitDetails(db::Database& db, const UnitDetails& d) {
    return saveOne(db,
                   QStringLiteral("update Organize set O_Number=?,O_SName=?,O_Sort=?,O_Work=?,O_Function=?,"
                                  "O_MagArea=? where ST_ID=?"),
                   {d.number, d.shortName, d.sort, d.work, d.function, d.magArea, d.stId});
}

// Same shape as ReadUnitDetails, over Post and the P_ columns.
std::optional<PostDetails> ReadPostDetails(db::Database& db, qint64 stId) {
    const auto r = db.selectOne(QStringLiteral("select * from Post where ST_ID=?"), {stId});
    if (!r) return std::nullopt;
    PostDetails d;
    d.stId = stId;
    d.name = r->text(QStringLiteral("P_Name"));
    d.number = r->text(QStringLiteral("P_Number"));
    d.sort = r->text(QStringLiteral("P_Sort"));
    d.reqForLan = r->text(QStringLiteral("P_ReqForLan"));
    d.reqAge = r->text(QStringLiteral("P_ReqAge"));
    d.reqSex = r->text(QStringLiteral("P_ReqSex"));
    d.reqEdu = r->text(QStringLiteral("P_ReqEdu"));
    d.reqSpec = r->text(QStringLiteral("P_ReqSpec"));
    d.reqSkill = r->text(QStringLiteral("P_ReqSkill"));
    d.reqExper = r->text(QStringLiteral("P_ReqExper"));
    d.general = r->text(QStringLiteral("P_General"));
    d.duty = r->text(QStringLiteral("P_Duty"));
    d.right = r->text(QStringLiteral("P_Right"));
    d.magArea = r->text(QStringLiteral("P_MagArea"));
    return d;
}

// P_Name is left out of the update. stId binds the final where placeholder.
db::Outcome SavePostDetails(db::Database& db, const PostDetails& d) {
    return saveOne(db,
                   QStringLiteral("update Post set P_Number=?,P_Sort=?,P_ReqForLan=?,P_ReqAge=?,P_ReqSex=?,"
                                  "P_ReqEdu=?,P_ReqSpec=?,P_ReqSkill=?,P_ReqExper=?,P_General=?,P_Duty=?,"
                                  "P_Right=?,P_MagArea=? where ST_ID=?"),
                   {d.number, d.sort, d.reqForLan, d.reqAge, d.reqSex, d.reqEdu, d.reqSpec, d.reqSkill,
                    d.reqExper, d.general, d.duty, d.right, d.magArea, d.stId});
}

}  // namespace zelta::org
