/*
 * Checks three parts of formula handling: naming and parsing A1 cell addresses, translating R1C1
 * formulas into A1 text for a given formula cell, and evaluating a small subset of arithmetic and
 * SUM against a lookup of cell values. Each table case names its input in the failure message.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "ExchangeTestUtil.h"
#include "exchange/CellAddress.h"
#include "exchange/FormulaEvaluator.h"
#include "exchange/R1C1Formula.h"

using namespace zelta::exchange;

// Columns count in bijective base 26: 26 is Z, 27 is AA, and 703 = 26·26 + 26 + 1 is AAA. 16384
// (XFD) is the last column, so 0, 16385 and XFE have no name or number.
TEST(CellAddress, NamesAndParsesColumnsAndCells) {
    const struct {
        int column;
        const char* name;
    } columns[] = {{1, "A"},   {26, "Z"},   {27, "AA"},   {52, "AZ"},
                   {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& c : columns) {
        EXPECT_EQ(CellAddress::columnName(c.column), QLatin1String(c.name));
        EXPECT_EQ(CellAddress::columnNumber(QString::fromLatin1(c.name)), c.column) << c.name;
    }
    EXPECT_TRUE(CellAddress::columnName(0).isEmpty());
    EXPECT_TRUE(CellAddress::columnName(16385).isEmpty());
    EXPECT_EQ(CellAddress::columnNumber(u"XFE"), 0);

    const auto b3 = CellAddress::parse(u"B3");
    ASSERT_TRUE(b3);
    EXPECT_EQ(b3->row, 3);
    EXPECT_EQ(b3->column, 2);
    // Parsing ignores case and accepts $ marks; 1048576 is the last row.
    const auto abs = CellAddress::parse(u"$xfd$1048576");
    ASSERT_TRUE(abs);
    EXPECT_EQ(abs->row, 1048576);
    EXPECT_EQ(abs->column, 16384);
    for (const char* bad : {"", "B", "3", "B0", "A1048577", "XFE1", "B3C", "B-3", "$$B3"}) {
        EXPECT_FALSE(CellAddress::parse(QString::fromLatin1(bad))) << bad;
    }
}

// Relative offsets count from the formula cell, and a range is written top to bottom: in row 8,
// column 5, r[-1]c is E7 and r[-3]c is E5, giving SUM(E5:E7). Absolute parts gain a $, text
// outside quotes is upper-cased, and a reference that leaves the sheet becomes #REF!.
TEST(R1C1Formula, TranslatesToA1ForTheFormulaCell) {
    const struct {
        const char* formula;
        int row;
        int column;
        const char* a1;
    } cases[] = {
        // the pay sheet total: n = 3 employees in rows 5 to 7, total in row 8
        {"=sum(r[-1]c:r[-3]c)", 8, 5, "=SUM(E5:E7)"},
        {"=SUM(R[-5]C:R[-1]C)", 10, 3, "=SUM(C5:C9)"},
        {"=SUM(R[-1]C:R[-1]C)", 2, 1, "=SUM(A1:A1)"},
        {"=RC", 4, 4, "=D4"},
        {"=R[1]C[1]", 1, 1, "=B2"},
        {"=R[-1]C[-1]*2", 3, 3, "=B2*2"},
        {"=R1C1", 9, 9, "=$A$1"},
        {"=R2C[1]", 5, 1, "=B$2"},
        {"=R[2]C3", 5, 1, "=$C7"},
        {"=SUM(R1C1:RC[-1])", 3, 4, "=SUM($A$1:C3)"},
        {"=SUM(R[-1]C,R[-2]C)", 3, 2, "=SUM(B2,B1)"},
        {"=R[-1]C+R[-2]C-RC[-1]", 3, 2, "=B2+B1-A3"},
        // leaving the sheet
        {"=R[-1]C", 1, 1, "=#REF!"},
        {"=RC[-1]", 1, 1, "=#REF!"},
        {"=R0C1", 1, 1, "=#REF!"},
        // names that start like a reference are left alone
        {"=ROUND(R[-1]C,2)", 2, 1, "=ROUND(A1,2)"},
        {"=rc2name", 1, 1, "=RC2NAME"},
        {"=RC(1)", 1, 1, "=RC(1)"},
        {"=ARC", 1, 1, "=ARC"},
        // quoted text and sheet names stay as written
        {"=\"r[-1]c\"&RC[1]", 2, 1, "=\"r[-1]c\"&B2"},
        {"=\"say \"\"rc\"\"\"&rc", 2, 2, "=\"say \"\"rc\"\"\"&B2"},
        {"='r1c1 sheet'!R1C1", 2, 2, "='r1c1 sheet'!$A$1"},
        // malformed parts are not references
        {"=R[x]C", 2, 2, "=R[X]C"},
        {"=R[-1", 2, 2, "=R[-1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(R1C1Formula::toA1(QString::fromUtf8(c.formula), c.row, c.column),
                  QString::fromUtf8(c.a1))
            << c.formula << " in row " << c.row << ", column " << c.column;
    }
}

TEST(FormulaEvaluator, ComputesSumsAndArithmetic) {
    // A1..A3 = 1, 2, 3; B1 = 10; anything else empty.
    const QHash<QString, double> cells{{"A1", 1}, {"A2", 2}, {"A3", 3}, {"B1", 10}};
    // Cells absent from the table read as 0.
    const FormulaEvaluator::CellValue value = [&cells](int r, int c) {
        return cells.value(CellAddress::name(r, c), 0);
    };
    const struct {
        const char* formula;
        double expected;
    } cases[] = {
        {"=SUM(A1:A3)", 6},   {"=SUM(A3:A1)", 6},     {"=sum(a1:b1)", 11},
        {"=SUM($A$1:A3)", 6}, {"=SUM(A1,B1,4)", 15},  {"=SUM(A1:A3,B1:B3)", 16},
        {"=SUM()", 0},        {"=A1+B1*2", 21},       {"=(A1+B1)*2", 22},
        {"=-A3+1", -2},       {"=SUM(A1:A3)/4", 1.5}, {"=SUM(C1:C1048576)", 0},
        {"=1.5e2", 150},      {"=SUM(A1*2,B1)", 12},
    };
    for (const auto& c : cases) {
        // SUM(A3:A1) is 6 as a reversed range. A1+B1*2 is 1 + 20 = 21, so * binds before +.
        const auto result = FormulaEvaluator::evaluate(QString::fromLatin1(c.formula), value, 3, 2);
        ASSERT_TRUE(result) << c.formula;
        EXPECT_DOUBLE_EQ(*result, c.expected) << c.formula;
    }
    // Each of these yields no value: an unknown function, division by zero, a bare range, an
    // unclosed bracket, text, two operands with no operator, and a whole-column range.
    for (const char* unsupported :
         {"=AVERAGE(A1:A3)", "=A1/0", "=A1:A3", "=SUM(A1", "=\"x\"", "=A1 A2", "=SUM(A:A)"}) {
        EXPECT_FALSE(FormulaEvaluator::evaluate(QString::fromLatin1(unsupported), value, 3, 2))
            << unsupported;
    }
}
