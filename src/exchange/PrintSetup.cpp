/*
 * Works out the printable page area in points: the paper's long or short side, chosen by
 * orientation, for A4 or else Letter, less fixed margins on both sides.
 */
#include "exchange/PrintSetup.h"

namespace zelta::exchange {

namespace {

// A4, and US Letter for the printer's default, in points.
constexpr double kA4Long = 841.89, kA4Short = 595.28;
constexpr double kLetterLong = 792, kLetterShort = 612;
// Each is twice one margin in points; A4 across prints 841.89 - 100.8 = 741.09 points wide.
constexpr double kSideMargins = 2 * 0.7 * 72, kTopBottomMargins = 2 * 0.75 * 72;

}  // namespace

double PrintSetup::printableWidthPoints() const {
    const bool a4 = paper == kA4;
    const double width = landscape ? (a4 ? kA4Long : kLetterLong) : (a4 ? kA4Short : kLetterShort);
    return width - kSideMargins;
}

double PrintSetup::printableHeightPoints() const {
    const bool a4 = paper == kA4;
    const double height = landscape ? (a4 ? kA4Short : kLetterShort) : (a4 ? kA4Long : kLetterLong);
    return height - kTopBottomMargins;
}

}  // namespace zelta::exchange
