#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "appraisal/EvaluationTables.h"
#include "web/WebRequest.h"

// The parts of a table page that the self and the main evaluation share: the table's facts,
// the item grid with one side's score boxes, the reading of typed scores.
namespace zelta::web::evaluation {

// "是"/"否".
QString yesNo(bool v);
// The facts of the table header, as the evaluation windows show them.
QString facts(const appraisal::EvalTable& t, appraisal::EvaluatorRole role);
// The item grid. `typed` holds what the user typed per ED_ID (shown instead of the stored
// score, so a refused form keeps it); `open` makes the own side's scores editable.
QString items(db::Database& db, const appraisal::EvalTable& t, const std::vector<appraisal::EvalItem>& items,
              appraisal::EvaluatorRole role, const QHash<qint64, QString>& typed, bool open);
// The hidden fields of a table's form: the table, whether it was shown audited, and the
// stamp (EvalSideStamp) of what the user is about to change, which his save hands back.
QString tableFields(const QString& csrf, const appraisal::EvalTable& t, const std::vector<appraisal::EvalItem>& items,
                    appraisal::EvaluatorRole role);
// The stamp a form brought back; empty when it brought none.
QString heldStamp(const WebRequest& r);
// A read-only text block.
QString memo(const QString& caption, const QString& text);

// The scores typed into the form "s<ED_ID>" for the table's own items (fields of other ids
// are not looked at). Each typed score is checked as the desktop checks it as it is typed:
// a number ("评分必须是数字！"), within 0..full score; an empty box leaves the score alone.
struct TypedScores {
    QHash<qint64, QString> typed;            // every box as typed
    std::vector<appraisal::ScoreEdit> changed;  // the valid scores that differ from the stored ones
    QString refusal;                         // the first refusal, empty when all are valid
};
TypedScores readScores(const WebRequest& r, const appraisal::EvalTable& t,
                       const std::vector<appraisal::EvalItem>& items, appraisal::EvaluatorRole role);

// A text box's content as the desktop stores it: line ends as "\n".
QString typedText(const WebRequest& r, const char* field);

// Whether `etId` is one of the user's tables in `role` in the current project (the list the
// desktop's evaluation window offers).
bool isEvaluatorOf(db::Database& db, appraisal::EvaluatorRole role, qint64 userId, qint64 etId);

}  // namespace zelta::web::evaluation
