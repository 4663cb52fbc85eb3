#pragma once

#include <QString>

namespace zelta::exchange {

// Numbers shown as the spreadsheet shows them.
class NumberText {
  public:
    // The General format: "12", not "12.0"; "0.1"; at most 15 significant digits, so binary
    // noise such as 0.30000000000000004 reads "0.3"; very large or small values in E notation.
    static QString general(double value);
    // `value` under a number format. Formats with thousands separators and fixed decimals
    // ("#,##0.00_ ", "0.00") are honoured; anything else falls back to General.
    static QString formatted(double value, const QString& numberFormat);
};

}  // namespace zelta::exchange
