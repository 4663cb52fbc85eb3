#pragma once

#include <QString>

#include "exchange/SheetReadResult.h"

namespace zelta::exchange {

// Excel 97-2003 workbooks (.xls), read with FreeXL: the first sheet's cells as text, numbers
// as General shows them, dates as "yyyy-MM-dd". Password-protected workbooks are refused.
class XlsReader {
  public:
    static SheetReadResult read(const QString& path);
};

}  // namespace zelta::exchange
