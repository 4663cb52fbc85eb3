#include "pay/PayAmount.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "db/DbError.h"

namespace zelta::pay {

namespace {

using Wide = __int128;

// Fractions are carried to at most this many decimals of a cent. A typed coefficient has at
// most 15 significant digits, so only one far below 1e-20 could reach past them.
constexpr int kMaxScale = 36;

Wide pow10(int n) {
    Wide p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

[[noreturn]] void outOfRange() {
    throw db::DbError(QStringLiteral("绩效工资金额超出范围，请检查绩效工资系数和基数！"));
}

// The coefficient as digits × 10^exponent, the digits being its 15 significant decimal
// digits without trailing zeros.
void decimalOf(double value, long long* digits, int* exponent) {
    if (!std::isfinite(value)) outOfRange();
    if (value == 0) {
        *digits = 0;
        *exponent = 0;
        return;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);  // "-d.dddddddddddddde+XX"
    long long m = 0;
    bool negative = false;
    const char* p = buf;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') m = m * 10 + (*p - '0');
    int e = (*p == 'e') ? std::atoi(p + 1) - 14 : 0;
    while (m != 0 && m % 10 == 0) {
        m /= 10;
        ++e;
    }
    *digits = negative ? -m : m;
    *exponent = e;
}

}  // namespace

db::Money PayAmount(const std::vector<PayPart>& parts) {
    // Each product is whole cents plus a fraction of a cent held at `scale` decimals; the
    // fractions are brought to one scale and added, so nothing is rounded before the end.
    struct Product {
        Wide cents = 0;
        Wide fraction = 0;  // same sign as the product
        int scale = 0;
    };
    std::vector<Product> products;
    int scale = 0;
    for (const PayPart& part : parts) {
        long long digits = 0;
        int exponent = 0;
        decimalOf(part.coefficient, &digits, &exponent);
        Wide product = Wide(digits) * Wide(part.base.cents());  // < 1e15 × 9.3e18: fits
        Product out;
        if (exponent >= 0) {
            if (exponent > 20 && product != 0) outOfRange();
            if (__builtin_mul_overflow(product, pow10(exponent), &out.cents)) outOfRange();
        } else {
            int k = -exponent;
            if (k > kMaxScale) {
                // Far below a cent: keep its first kMaxScale decimals.
                product /= pow10(std::min(k - kMaxScale, 38));
                k = kMaxScale;
            }
            const Wide unit = pow10(k);
            out.cents = product / unit;
            out.fraction = product % unit;
            out.scale = k;
            scale = std::max(scale, k);
        }
        products.push_back(out);
    }
    Wide cents = 0;
    Wide fraction = 0;
    for (const Product& p : products) {
        if (__builtin_add_overflow(cents, p.cents, &cents)) outOfRange();
        fraction += p.fraction * pow10(scale - p.scale);  // each below 10^36 in magnitude
    }
    const Wide unit = pow10(scale);
    cents += fraction / unit;
    fraction %= unit;
    // Give the fraction the sign of the whole, then round the half away from zero.
    if (cents > 0 && fraction < 0) {
        --cents;
        fraction += unit;
    } else if (cents < 0 && fraction > 0) {
        ++cents;
        fraction -= unit;
    }
    if (fraction != 0 && 2 * (fraction < 0 ? -fraction : fraction) >= unit)
        cents += fraction < 0 ? -1 : 1;
    if (cents > std::numeric_limits<qint64>::max() || cents < std::numeric_limits<qint64>::min())
        outOfRange();
    return db::Money::fromCents(qint64(cents));
}

}  // namespace zelta::pay
