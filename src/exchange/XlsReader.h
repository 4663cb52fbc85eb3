#pragma once

#include <QString>

#include "exchange/SheetReadResult.h"

namespace zelta::exchange {

// Excel 97-2003 workbooks (.xls): the compound file and the workbook's records read by our
// own code, every length and offset checked against the file, so a damaged workbook ends in
// a failure rather than a crash. Reads the sheet that was active when the workbook was saved
// (else the first worksheet): shared strings of any length, numbers as General shows them,
// numbers under a date format as "yyyy-MM-dd" (times as "HH:mm:ss"), booleans, error values,
// and the values formulas had when the workbook was saved. Password-protected workbooks and
// Excel 5.0/95 workbooks are refused. Reading stops at the limits of SheetLimits and when
// `progress` answers false.
class XlsReader {
  public:
    static SheetReadResult read(const QString& path, const ReadProgress& progress = {});
};

}  // namespace zelta::exchange
