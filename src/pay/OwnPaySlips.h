#pragma once

#include <QString>
#include <vector>

#include "db/Database.h"
#include "db/SqlValue.h"

namespace zelta::pay {

// An employee's own pay slips: one per pay run and account set he has pay data in, newest run
// first; the lines in the pay sheet's column order (user items newest first, then 绩效工资 and
// the three totals), the totals computed as the pay sheet computes them.
struct PaySlipLine {
    QString name;
    int type = 0;
    db::Money amount;
};
struct PaySlip {
    qint64 payRunId = 0;  // EPN_ID
    QString payRun;       // the project's name
    qint64 accountSetId = 0;
    QString accountSet;
    std::vector<PaySlipLine> lines;
};
std::vector<PaySlip> LoadOwnPaySlips(db::Database& db, qint64 eId);

}  // namespace zelta::pay
