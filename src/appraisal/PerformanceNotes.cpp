/*
 * Keeps the performance notes of one evaluation table: it lists them, and it saves, deletes,
 * confirms and remarks on them. Each write runs as a refusable transaction whose lambda returns an
 * empty string to go ahead or a message to refuse. Writes to an existing note first go through
 * lockNote, which reads the note row for update and then asks checkEvaluator whether the caller
 * has the role the write demands. The PN_Check flag that a confirm sets blocks later saves and
 * deletes of the note's text.
 */
#include "appraisal/PerformanceNotes.h"

#include <QObject>

#include "appraisal/EvaluationTables.h"
#include "db/ServerRoles.h"

namespace zelta::appraisal {

using db::Database;
using db::Outcome;
using db::Row;

namespace {

// The evaluator role a write demands; Either lets the table's self evaluator or its main evaluator
// pass.
enum class Who { Self = 1, Main = 2, Either = 3 };

// The evaluators of a table as the note rules need them.
QString checkEvaluator(Database& db, qint64 etId, qint64 userId, Who who) {
    const auto t = db.selectOne(
        QStringLiteral("select ET_AcceptMan,ET_AdminMan from ExamTable where ET_ID=?"), {etId});
    // A missing table refuses with TableGoneText before any role is tested.
    if (!t) return TableGoneText();
    // A userId of 0 or below never matches, so a caller without an id is refused even when a table
    // column holds 0.
    const bool self = userId > 0 && t->id(QStringLiteral("ET_AcceptMan")) == userId;
    const bool main = userId > 0 && t->id(QStringLiteral("ET_AdminMan")) == userId;
    switch (who) {
        case Who::Self:
            return self ? QString() : QObject::tr("只有该表的自评人才能确认绩效信息！");
        case Who::Main:
            return main ? QString() : QObject::tr("只有该表的主评人才能记录绩效信息！");
        case Who::Either:
            return self || main ? QString() : QObject::tr("只有该表的自评人或主评人才能填写备注！");
    }
    // Reached only for a Who value outside the three enumerators, and then nothing is refused.
    return {};
}

// Locks the note and checks the caller; `row` receives it.
QString lockNote(Database& db, qint64 pnId, qint64 userId, Who who, std::optional<Row>* row) {
    *row = db.selectOne(
        QStringLiteral("select PN_ID,ET_ID,PN_Check from PerNote where PN_ID=?") + db.forUpdate(),
        {pnId});
    // A note deleted meanwhile refuses here, before its table is looked up.
    if (!*row) return QObject::tr("该信息已不存在！");
    // The table comes from the locked note row, so callers that pass a note id need no table id.
    return checkEvaluator(db, (*row)->id(QStringLiteral("ET_ID")), userId, who);
}

}  // namespace

// Notes come back in PN_ID order; a table without notes gives an empty vector.
std::vector<PerNoteRow> ListPerformanceNotes(Database& db, qint64 etId) {
    std::vector<PerNoteRow> out;
    for (const Row& r : db.select(
             QStringLiteral("select PN_ID,ET_ID,PN_Time,PN_Info,PN_Check,PN_Memo from PerNote "
                            "where ET_ID=? order by PN_ID"),
             {etId}))
        out.push_back({r.id(QStringLiteral("PN_ID")), r.id(QStringLiteral("ET_ID")),
                       r.text(QStringLiteral("PN_Time")), r.text(QStringLiteral("PN_Info")),
                       r.flag(QStringLiteral("PN_Check")), r.text(QStringLiteral("PN_Memo"))});
    return out;
}

NoteOutcome SavePerformanceNote(Database& db, qint64 etId, qint64 userId, const PerNoteRow& note) {
    NoteOutcome out;
    const Outcome o = RefusableTransaction(db, [&]() -> QString {
        // A pnId of 0 means a note not saved yet, which only needs the role check on the etId
        // argument.
        if (note.pnId == 0) {
            if (const QString r = checkEvaluator(db, etId, userId, Who::Main); !r.isEmpty())
                return r;
            // A new note always starts unconfirmed, whatever note.checked says, and its table is
            // the etId argument, not note.etId.
            out.id = db.insertReturning(
                QStringLiteral("insert into PerNote(ET_ID,PN_Time,PN_Info,PN_Check,PN_Memo) values "
                               "(?,?,?,?,?)"),
                {etId, note.time, note.info, false, note.memo}, QStringLiteral("PN_ID"));
            return {};
        }
        std::optional<Row> row;
        // For an existing note the role is checked against the note's own table, so the etId
        // argument is not used in this branch.
        if (const QString r = lockNote(db, note.pnId, userId, Who::Main, &row); !r.isEmpty())
            return r;
        // The flag is read from the locked row, so a confirm committed meanwhile is seen before
        // the update.
        if (row->flag(QStringLiteral("PN_Check"))) return QObject::tr("该信息已审核,不能修改!");
        db.exec(QStringLiteral("update PerNote set PN_Time=?, PN_Info=?, PN_Memo=? where PN_ID=?"),
                {note.time, note.info, note.memo, note.pnId});
        // An edit reports the id it was given, so callers read out.id the same way for both
        // branches.
        out.id = note.pnId;
        return {};
    });
    // On a refusal out.id keeps what the lambda had set, 0 when it refused before writing.
    out.ok = o.ok;
    out.message = o.message;
    return out;
}

Outcome DeletePerformanceNote(Database& db, qint64 pnId, qint64 userId) {
    return RefusableTransaction(db, [&]() -> QString {
        std::optional<Row> row;
        if (const QString r = lockNote(db, pnId, userId, Who::Main, &row); !r.isEmpty()) return r;
        if (row->flag(QStringLiteral("PN_Check"))) return QObject::tr("该信息已经过确认,不能删除!");
        // On a secured server the evaluator may not delete rows of the table himself (that
        // right would let him lock it against everyone): the server deletes his note.
        if (db::roles::active(db))
            db.scalar(QStringLiteral("select zelta_delete_note(cast(? as integer))"), {pnId});
        else
            db.exec(QStringLiteral("delete from PerNote where PN_ID=?"), {pnId});
        return {};
    });
}

Outcome ConfirmPerformanceNote(Database& db, qint64 pnId, qint64 userId) {
    return RefusableTransaction(db, [&]() -> QString {
        std::optional<Row> row;
        // Only the self evaluator passes; PN_Check is not tested, so confirming an already
        // confirmed note just sets the flag again.
        if (const QString r = lockNote(db, pnId, userId, Who::Self, &row); !r.isEmpty()) return r;
        db.exec(QStringLiteral("update PerNote set PN_Check=? where PN_ID=?"), {true, pnId});
        return {};
    });
}

Outcome SavePerformanceNoteRemark(Database& db, qint64 pnId, qint64 userId, const QString& memo) {
    return RefusableTransaction(db, [&]() -> QString {
        std::optional<Row> row;
        // PN_Check from the locked row is not consulted here, only the role.
        if (const QString r = lockNote(db, pnId, userId, Who::Either, &row); !r.isEmpty()) return r;
        db.exec(QStringLiteral("update PerNote set PN_Memo=? where PN_ID=?"), {memo, pnId});
        return {};
    });
}

}  // namespace zelta::appraisal
