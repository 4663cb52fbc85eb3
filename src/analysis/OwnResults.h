#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "db/Database.h"

namespace zelta::analysis {

// An employee's own appraisal results, whatever his data scope: what the results of the
// appraisal about him are, in every project not deleted (the running one included, as its
// tables show them to him while he evaluates himself). Only objects whose appraisee is the
// employee himself (EO_Class 1, EO_Accept his E_ID) are ever read here.
struct OwnResult {
    qint64 eoId = 0;
    qint64 eifId = 0;
    QString project;
    QString beginTime;  // yyyy-MM-dd
    QString endTime;
    bool current = false;   // the running project
    bool finished = false;  // every table audited (EO_EndFlag)
    double selfSum = 0;
    double adminSum = 0;
    double adminEdit = 0;
    QString adminEditMemo;
    bool veto = false;
    QString vetoMemo;
    double sum = 0;
    QString grade;  // EO_CMDName, written when the project ended; empty before
    QString judge;
};

// Newest project first.
std::vector<OwnResult> ListOwnResults(db::Database& db, qint64 eId);
// One object, when it is the employee's own; nullopt otherwise (another person's, a unit's,
// of a deleted project, or no such object).
std::optional<OwnResult> ReadOwnResult(db::Database& db, qint64 eId, qint64 eoId);

}  // namespace zelta::analysis
