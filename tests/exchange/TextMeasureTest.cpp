/*
 * Tests NumberText, which renders numbers as a spreadsheet displays them (the general format, and
 * with number format codes), and TextWidth, which measures text in character columns.
 */
#include <gtest/gtest.h>

#include "ExchangeTestUtil.h"
#include "exchange/NumberText.h"
#include "exchange/TextWidth.h"

using namespace zelta::exchange;

// Values are rounded to at most 15 significant digits: 0.1 + 0.2 shows as 0.3, and the 18-digit ID
// number becomes 1.1010119850307E+17 once its trailing zero is dropped.
TEST(NumberText, ShowsNumbersAsTheGeneralFormatDoes) {
    const struct {
        double value;
        const char* shown;
    } cases[] = {
        {12, "12"},
        {12.0000000001, "12.0000000001"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {-3, "-3"},
        {-0.0, "0"},
        {175.5, "175.5"},
        {13800138000, "13800138000"},
        {110101198503070012.0, "1.1010119850307E+17"},
        {1e-7, "1E-07"},
        {123456789012345, "123456789012345"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText::general(c.value), QLatin1String(c.shown)) << c.shown;
    }
}

// An empty format, "@" and "General" fall back to the general display; "_ " leaves a trailing
// space.
TEST(NumberText, ShowsAmountsWithTheirFormat) {
    const struct {
        double value;
        const char* format;
        const char* shown;
    } cases[] = {
        {1234.5, "#,##0.00_ ", "1,234.50 "},
        {-1234567.891, "#,##0.00_ ", "-1,234,567.89 "},
        {0, "#,##0.00_ ", "0.00 "},
        {1234.5, "0.00", "1234.50"},
        {1234.5, "#,##0", "1,235"},
        {1234.5, "", "1234.5"},
        {1234.5, "@", "1234.5"},
        {1234.5, "General", "1234.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText::formatted(c.value, QString::fromLatin1(c.format)),
                  QLatin1String(c.shown))
            << c.format;
    }
}

// Wide characters count 2, narrow ones 1 (half-width katakana included), a combining accent 0, and
// a character outside the BMP counts once. Multi-line text measures its longest line: 10, not 12.
TEST(TextWidth, CountsWideCharactersTwice) {
    const struct {
        const char* text;
        int width;
    } cases[] = {
        {"", 0},
        {"E-MAIL", 6},
        {"员工编号", 8},
        {"出生日期(如:2005-09-01)", 8 + 1 + 2 + 1 + 10 + 1},
        {"＝＝ 合 计 ＝＝", 15},
        {"ｶﾀｶﾅ", 4},  // half-width katakana are narrow
        {"한국어", 6},
        {"𠮷野", 4},
        {"é", 1},        // composed
        {"e\u0301", 1},  // e and a combining accent
        {"短\n很长的一行", 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextWidth::of(QString::fromUtf8(c.text)), c.width) << c.text;
    }
}
