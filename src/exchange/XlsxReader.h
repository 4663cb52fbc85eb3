#pragma once

#include <QString>

#include "exchange/SheetReadResult.h"

namespace zelta::exchange {

// Office Open XML workbooks (.xlsx): the zip container read with libzip, its parts with
// QXmlStreamReader. Reads the active sheet: shared and inline strings, numbers as General
// shows them, booleans, error values, cached formula results, and numbers under a date
// format as "yyyy-MM-dd" (times as "HH:mm:ss").
class XlsxReader {
  public:
    static SheetReadResult read(const QString& path);
};

}  // namespace zelta::exchange
