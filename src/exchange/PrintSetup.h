#pragma once

#include <vector>

namespace zelta::exchange {

// How a worksheet prints: page, orientation, scale, rows repeated atop each page and the rows
// that start a page. Rows count from 1.
struct PrintSetup {
    static constexpr int kA4 = 9;  // the paper code of the file format

    bool landscape = false;
    int paper = 0;  // 0: the printer's default
    // One page wide and as many down as the rows need, the scale left to the program that
    // prints. Manual page breaks still hold, as the height is left open.
    bool fitToWidth = false;
    int repeatFirstRow = 0;  // 0: nothing repeated
    int repeatLastRow = 0;
    std::vector<int> pageBreaks;  // each row here begins a new page; at most kMaxPageBreaks

    static constexpr int kMaxPageBreaks = 1023;  // the file format's limit

    // The printable area of the page in points with the margins the workbook writer uses
    // (0.7 inch left and right, 0.75 inch top and bottom).
    double printableWidthPoints() const;
    double printableHeightPoints() const;
};

}  // namespace zelta::exchange
