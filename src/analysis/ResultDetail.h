#pragma once

#include <optional>
#include <vector>

#include "analysis/AnalysisScope.h"
#include "analysis/Statistics.h"
#include "db/Database.h"

namespace zelta::analysis {

// The full result of one appraisal object in one project, read-only: the object's row, its
// tables, one table's row and items, and the table's performance notes.

// The object's row of V_DptObject (unit) or V_EmpObject (employee); no row when the appraisee
// has no object in the project. Refused outside the user's data scope.
Answer<std::optional<db::Row>> LoadUnitResult(db::Database& db, const Viewer& viewer, qint64 eifId,
                                              qint64 stId);
Answer<std::optional<db::Row>> LoadEmployeeResult(db::Database& db, const Viewer& viewer,
                                                  qint64 eifId, qint64 eId);

// The object's tables: ET_ID, ET_Name, ET_Power, in the order they were made.
struct ObjectTable {
    qint64 etId = 0;
    QString name;
    int power = 0;
};
std::vector<ObjectTable> ListObjectTables(db::Database& db, qint64 eoId);

// One table's row and its items in the order they were made; no table when it has been
// deleted meanwhile (or lies outside the user's scope).
struct TableResult {
    std::optional<db::Row> table;
    db::Rows items;
};
TableResult LoadTableResult(db::Database& db, const Viewer& viewer, qint64 etId);

}  // namespace zelta::analysis
