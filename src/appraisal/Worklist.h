#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "db/Database.h"

namespace zelta::appraisal {

// What waits for a user in the current project.
enum class WorkKind {
    SelfEvaluation,   // a table he has not submitted his self evaluation of
    MainEvaluation,   // a table he scores as main evaluator, not audited yet
    FinalCorrection,  // an object whose tables are all audited, its final correction not
                      // submitted since the last audit
};

struct WorkItem {
    WorkKind kind = WorkKind::SelfEvaluation;
    qint64 etId = 0;  // 0 for a final correction
    qint64 eoId = 0;
    QString tableName;   // empty for a final correction
    QString objectName;  // the employee's or the unit's name
};

struct Worklist {
    bool hasProject = false;
    QString projectName;
    QDate endDate;     // invalid when the project has none
    int daysLeft = 0;  // from `today` to the end date; negative once overdue
    std::vector<WorkItem> selfTables;
    std::vector<WorkItem> mainTables;
    std::vector<WorkItem> corrections;

    bool empty() const { return selfTables.empty() && mainTables.empty() && corrections.empty(); }
    const std::vector<WorkItem>& of(WorkKind kind) const;
};

// The lines of `list`, self evaluations first, then main evaluations, then final
// corrections: only those of `kind` when it is given, and only those whose table or object
// name contains `text` (trimmed, letter case ignored) when it is not blank.
std::vector<WorkItem> FilterWorklist(const Worklist& list, std::optional<WorkKind> kind,
                                     const QString& text);

// Reads the worklist of `userId` (an employee id) from the current project; each list in
// creation order.
Worklist LoadWorklist(db::Database& db, qint64 userId, const QDate& today);

}  // namespace zelta::appraisal
