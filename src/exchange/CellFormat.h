#pragma once

#include <QString>
#include <optional>

namespace zelta::exchange {

enum class HorizontalAlignment { General, Left, Centre, Right };

// How one cell looks. Font size 0 means the workbook's default font size.
struct CellFormat {
    double fontSize = 0;
    bool bold = false;
    HorizontalAlignment alignment = HorizontalAlignment::General;
    bool thinBorders = false;
    std::optional<unsigned> fillRgb;  // 0xRRGGBB
    QString numberFormat;             // empty: General

    bool isDefault() const { return *this == CellFormat{}; }
    bool operator==(const CellFormat&) const = default;
};

// The grey of heading rows as the Windows colour value (blue, green, red from the high byte).
inline constexpr int kGreyFillColour = 12632256;
// The text number format: what is typed stays as typed (leading zeros, long digit strings).
inline const QString kTextNumberFormat = QStringLiteral("@");
// Amounts with thousands separators and two decimals, as the pay sheets show them.
inline const QString kAmountNumberFormat = QStringLiteral("#,##0.00_ ");

// Converts a Windows colour value (0x00BBGGRR) into 0xRRGGBB.
inline constexpr unsigned rgbFromWindowsColour(int colour) {
    const auto c = static_cast<unsigned>(colour);
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

}  // namespace zelta::exchange
