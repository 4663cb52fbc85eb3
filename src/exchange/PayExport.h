#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "exchange/SaveOutcome.h"
#include "exchange/SheetBuilder.h"

namespace zelta::exchange {

// The pay sheet as the pay window shows it: the captions "员工姓名", "所在部门", "所在岗位" and
// one per item, and each row's texts in that order. Exports copy it as shown.
struct PayListTable {
    QStringList captions;
    std::vector<QStringList> rows;
};

// Names that head both exports: the account set and the pay run of the loaded sheet, the
// company, and the day the sheet is signed.
struct PayExportHeading {
    QString accountSet;
    QString payRun;
    QString company;
    QDate today;
};

// One table: title over rows 1-3, headings in row 4, one row per employee from row 5 with a
// running number, then the total row (each amount column summed by formula) and the
// signature line two rows below.
SheetBuilder buildPaySheet(const PayListTable& table, const PayExportHeading& heading);
// One slip per employee: a heading row, a data row and a blank row (data rows 5, 8, 11, ...);
// the last column "日期" holds the pay run's name.
SheetBuilder buildPaySlips(const PayListTable& table, const PayExportHeading& heading);

SaveOutcome ExportPaySheet(const PayListTable& table, const PayExportHeading& heading,
                           const QString& path);
SaveOutcome ExportPaySlips(const PayListTable& table, const PayExportHeading& heading,
                           const QString& path);

}  // namespace zelta::exchange
