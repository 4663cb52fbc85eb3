#pragma once

#include <vector>

#include "db/SqlValue.h"

namespace zelta::pay {

// One coefficient × base of a performance pay: the employee part or the unit part.
struct PayPart {
    double coefficient = 0;  // as stored; its decimal value is the one the user typed
    db::Money base;
};

// The sum of coefficient × base over the parts, computed on the decimals (1.15 × 3333.30 is
// 3833.295, not the double just below it), added exactly and rounded once to the cent, halves
// away from zero: 1.15 × 3333.30 gives 3833.30, 1.5 × 333.33 twice gives 999.99 (not
// 500.00 + 500.00). A coefficient is read back as its 15 significant digits, which every
// typed decimal of up to 15 digits survives. Throws db::DbError for a coefficient that is
// not a number or an amount beyond what a Money holds.
db::Money PayAmount(const std::vector<PayPart>& parts);

}  // namespace zelta::pay
