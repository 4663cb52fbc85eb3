// The performance-pay sum: exact decimals, rounded once to the cent.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "db/DbError.h"
#include "pay/PayAmount.h"

using namespace zelta;

namespace {

// Shorthand for building an amount from whole cents.
db::Money cents(qint64 c) {
    return db::Money::fromCents(c);
}

}  // namespace

TEST(PayAmount, ExactDecimalsRoundedOnceHalvesAwayFromZero) {
    struct Case {
        const char* what;
        std::vector<pay::PayPart> parts;
        qint64 expectedCents;
    };
    // Each part is a coefficient times a base in yuan. The parts are added as exact decimals and
    // the sum is rounded once to the cent, with halves going away from zero. For example, 0.125 −
    // 0.25 gives −0.125, which becomes −0.13, and 3833.295 − 0.005 lands exactly on 3833.29.
    const Case cases[] = {
        // The double nearest 1.15 × 3333.30 lies below the half and rounded to 3833.29.
        {"1.15 × 3333.30 = 3833.295", {{1.15, cents(333330)}}, 383330},
        {"0.35 × 3333.30 = 1166.655", {{0.35, cents(333330)}}, 116666},
        {"2.05 × 3333.30 = 6833.265", {{2.05, cents(333330)}}, 683327},
        // Rounding each part first would give 500.00 + 500.00.
        {"parts added before rounding", {{1.5, cents(33333)}, {1.5, cents(33333)}}, 99999},
        {"whole amounts", {{1.1, cents(100000)}, {0.5, cents(200000)}}, 210000},
        {"a half cent goes up", {{0.005, cents(100)}}, 1},
        {"just below a half cent goes down", {{0.0049, cents(100)}}, 0},
        {"0.333 × 0.05 = 0.01665", {{0.333, cents(5)}}, 2},
        {"negative halves go away from zero", {{-1.15, cents(333330)}}, -383330},
        {"a negative part cancels the half", {{1.15, cents(333330)}, {-0.005, cents(100)}}, 383329},
        {"parts of opposite sign across zero", {{0.125, cents(100)}, {-0.25, cents(100)}}, -13},
        {"fifteen significant digits", {{1.23456789012345, cents(10000)}}, 12346},
        {"large base", {{1.5, cents(9999999999999)}}, 14999999999999},  // 149999999999.985
        {"far below a cent", {{1e-20, cents(100)}}, 0},
        {"zero coefficient", {{0, cents(333330)}}, 0},
        {"no rule", {}, 0},
    };
    // Each expected value is compared in cents.
    for (const Case& c : cases)
        EXPECT_EQ(pay::PayAmount(c.parts).cents(), c.expectedCents) << c.what;
}

TEST(PayAmount, RefusesWhatNoAmountCanHold) {
    // NaN, infinity and huge coefficients must throw DbError instead of returning an amount. For
    // example, 1e17 times a base of 1000000.00 comes to 1e23.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), 1e300, 1e17};
    for (double coefficient : bad)
        EXPECT_THROW(pay::PayAmount({{coefficient, cents(100000000)}}), db::DbError) << coefficient;
}
