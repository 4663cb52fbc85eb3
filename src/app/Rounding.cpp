#include "app/Rounding.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace zelta::app {

namespace {

// The decimal digits of |value| as 15 significant digits (every decimal of up to 15 digits
// survives the trip into a double and back; float noise beyond that is dropped).
struct Decimal {
    bool negative = false;
    std::string whole;     // digits before the point, at least "0"
    std::string fraction;  // digits after the point, maybe empty
};

bool toDecimal(double value, Decimal* out) {
    const double mag = std::fabs(value);
    if (!std::isfinite(value) || mag >= 1e15) return false;
    char buf[64];
    // %.15g writes plain digits for exponents -4..14; anything smaller rounds to zero anyway.
    if (mag < 1e-4) {
        out->negative = false;
        out->whole = "0";
        out->fraction.clear();
        return true;
    }
    std::snprintf(buf, sizeof buf, "%.15g", mag);
    const char* dot = std::strchr(buf, '.');
    out->negative = value < 0;
    if (dot) {
        out->whole.assign(buf, dot - buf);
        out->fraction.assign(dot + 1);
    } else {
        out->whole.assign(buf);
        out->fraction.clear();
    }
    if (out->whole.empty()) out->whole = "0";
    return true;
}

long long digitsValue(const std::string& digits) {
    long long v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
}

}  // namespace

double RoundToTenth(double value) {
    Decimal d;
    if (!toDecimal(value, &d)) return value;
    long long tenths = digitsValue(d.whole) * 10 + (d.fraction.empty() ? 0 : d.fraction[0] - '0');
    if (d.fraction.size() > 1 && d.fraction[1] >= '5') ++tenths;
    const double r = static_cast<double>(tenths) / 10.0;
    return d.negative && tenths != 0 ? -r : r;
}

int RoundGradeScore(double score) {
    Decimal d;
    if (!toDecimal(score, &d)) return static_cast<int>(std::nearbyint(score));
    long long whole = digitsValue(d.whole);
    if (!d.fraction.empty()) {
        const char first = d.fraction[0];
        const bool restZero = d.fraction.find_first_not_of('0', 1) == std::string::npos;
        if (first > '5' || (first == '5' && !restZero) ||
            (first == '5' && restZero && whole % 2 == 1))
            ++whole;
    }
    return static_cast<int>(d.negative ? -whole : whole);
}

}  // namespace zelta::app
