#pragma once

#include <QString>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"

namespace zelta::appraisal {

// A performance note the main evaluator keeps on a table; its self evaluator confirms it and
// may add a remark.
struct PerNoteRow {
    qint64 pnId = 0;  // 0 for a note not saved yet
    qint64 etId = 0;
    QString time;
    QString info;
    bool checked = false;
    QString memo;
};

std::vector<PerNoteRow> ListPerformanceNotes(db::Database& db, qint64 etId);

// Writes a new note (pnId 0) or the time and text of an existing one. Only the table's main
// evaluator keeps notes, and a confirmed note is no longer changed ("该信息已审核,不能修改!").
// The new note's id comes back in `id`.
struct NoteOutcome {
    bool ok = true;
    QString message;
    qint64 id = 0;
    explicit operator bool() const { return ok; }
};
NoteOutcome SavePerformanceNote(db::Database& db, qint64 etId, qint64 userId,
                                const PerNoteRow& note);

// Deletes a note of the caller's table unless it is confirmed ("该信息已经过确认,不能删除!").
db::Outcome DeletePerformanceNote(db::Database& db, qint64 pnId, qint64 userId);

// The self evaluator confirms a note; from then on neither side can change its text.
db::Outcome ConfirmPerformanceNote(db::Database& db, qint64 pnId, qint64 userId);

// The remark stays writable for both evaluators of the table, confirmed or not.
db::Outcome SavePerformanceNoteRemark(db::Database& db, qint64 pnId, qint64 userId,
                                      const QString& memo);

}  // namespace zelta::appraisal
