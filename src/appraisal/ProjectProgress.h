#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "db/Database.h"

namespace zelta::appraisal {

// The six questions of the progress monitor, kinds 1 to 6 in this order.
QStringList ProgressQuestions();

// The block one question appends to the monitor text: a rule, the total, "其中:", the unit
// line, the employee line and a rule around `now`. `kind` is 1 to 6; anything else yields
// nothing.
QStringList ProgressSummary(db::Database& db, int kind, qint64 eifId, const QDateTime& now);

// The detail lists of a question: two radio items for kinds 2, 4, 5 and 6 (units first, then
// employees), none for kinds 1 and 3.
QStringList ProgressListChoices(int kind);

struct ProgressListRows {
    QStringList columns;
    std::vector<QStringList> rows;  // cells in column order
};
// The unfinished units, employees or tables of one question; `choice` is 0 (units) or 1
// (employees), as ProgressListChoices lists them.
ProgressListRows ProgressList(db::Database& db, int kind, int choice, qint64 eifId);

}  // namespace zelta::appraisal
