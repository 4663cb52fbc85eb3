#pragma once

#include <QString>

#include "exchange/SheetReadResult.h"

namespace zelta::exchange {

// Office Open XML workbooks (.xlsx): the zip container read with libzip, its parts with
// QXmlStreamReader. Reads the active sheet: shared and inline strings, numbers as General
// shows them, booleans, error values, cached formula results, and numbers under a date
// format as "yyyy-MM-dd" (times as "HH:mm:ss").
// The shared strings and the sheet are unpacked as they are parsed, never held whole.
class XlsxReader {
  public:
    // Reading stops at the limits of SheetLimits, and when `progress` answers false.
    static SheetReadResult read(const QString& path, const ReadProgress& progress = {});
};

}  // namespace zelta::exchange
