#pragma once

#include <QString>

namespace zelta::exchange {

// Formulas given in R1C1 notation ("=SUM(R[-5]C:R[-1]C)") rewritten in A1 notation for the
// cell that holds them, since the file format stores A1 only.
class R1C1Formula {
  public:
    // `row` and `column` are the formula cell's own, from 1. Relative parts ([n]) count from
    // it; plain numbers are absolute and become $-references; a range is written with its
    // top-left corner first. A reference that falls outside the sheet becomes #REF!, as the
    // spreadsheet shows it. Outside quoted text and quoted sheet names, names are
    // upper-cased ("sum" -> "SUM").
    static QString toA1(const QString& formula, int row, int column);
};

}  // namespace zelta::exchange
