#pragma once

#include <QString>

#include "exchange/SheetReadResult.h"

namespace zelta::exchange {

// Reads the cells of a workbook's sheet as text, without any spreadsheet program:
// .xlsx and .xls (the active sheet, normally the first), and tab- or
// comma-separated .txt/.csv/.tsv in UTF-8, UTF-16 with a byte-order mark, or GB18030.
// The kind is recognised from the file's first bytes, so a workbook saved under the other
// extension still opens. A missing, empty, damaged, encrypted or foreign file gives a
// failure whose message is "打开失败！", followed by the reason where one helps the user
// (a limit of SheetLimits passed, the line of an unclosed quote). `progress` is told how far
// reading a workbook has got and may stop it (the result is then cancelled).
class SheetReader {
  public:
    static SheetReadResult read(const QString& path, const ReadProgress& progress = {});
    // The file dialog's filter for the files read() understands.
    static QString fileDialogFilter();
};

}  // namespace zelta::exchange
