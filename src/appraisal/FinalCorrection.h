#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"

namespace zelta::appraisal {

// An object of the current project listed for its final corrector: a unit by its name, an
// employee by his.
struct CorrectionObjectNode {
    qint64 eoId = 0;
    QString name;
};

struct CorrectionObjectList {
    bool any = false;
    std::vector<CorrectionObjectNode> unitObjects;
    std::vector<CorrectionObjectNode> employeeObjects;
};

CorrectionObjectList ListCorrectionObjects(db::Database& db, qint64 userId);

// The object row as the final correction window shows it.
struct CorrectionObject {
    qint64 eoId = 0;
    qint64 adminMan = 0;
    int nowPower = 0;
    double selfSum = 0;
    double adminSum = 0;
    bool endFlag = false;
    double sum = 0;
    double adminEdit = 0;
    QString adminEditMemo;
    bool ifOneNo = false;
    QString oneNoMemo;
    QString judge;
};

std::optional<CorrectionObject> ReadCorrectionObject(db::Database& db, qint64 eoId);

// What the final corrector enters.
struct CorrectionInput {
    double adminEdit = 0;
    QString adminEditMemo;
    bool ifOneNo = false;
    QString oneNoMemo;
    QString judge;
};

// Stores the correction, the veto and the three texts without touching the final score. Only
// the object's final corrector may, and only in the current project.
db::Outcome SaveModify(db::Database& db, qint64 eoId, qint64 userId, const CorrectionInput& input);

// Stores them and sets the final score in one transaction on the locked object row: 0 under
// the veto, else the main score as it stands now plus the correction.
db::Outcome SubmitFinalCorrection(db::Database& db, qint64 eoId, qint64 userId,
                                  const CorrectionInput& input);

}  // namespace zelta::appraisal
