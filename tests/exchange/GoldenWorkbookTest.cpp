/*
 * Builds workbooks with SheetBuilder, saves them to a temporary .xlsx, reads them back with
 * SheetReader and compares every cell with the expected rows. The pay sheet is also checked inside
 * the saved archive by searching the sheet, style and workbook XML parts for merges, formulas with
 * their cached values, row heights, a fitted width and formats. A committed copy of the builder's
 * output is read the same way, and setting ZELTA_UPDATE_FIXTURES replaces that copy with the one
 * just built. The staff sheet checks that text-formatted cells come back exactly as written.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ExchangeTestUtil.h"
#include "exchange/SheetBuilder.h"
#include "exchange/SheetReader.h"
#include "exchange/ZipArchive.h"

using namespace zelta::exchange;
using zelta::exchange::test::expectGrid;
using zelta::exchange::test::fixturePath;
using zelta::exchange::test::Rows;

namespace {

// Shared by the builder and the expected rows, so the two cannot drift apart.
const QString kSignature = QStringLiteral(
    "  财务部主任__________   审核人__________   制表人__________   制表日期：2024-01-31");

// A pay sheet of three employees, laid out and formatted as the pay export does, with a
// staff number column in text format so that leading zeros must survive.
SheetBuilder paySheet() {
    SheetBuilder sheet;
    sheet.setSheetName(QStringLiteral("绩效 2024年1月工资表"));
    const int last = 8;

    // The title covers rows 1 to 3, so expected rows 2 and 3 are empty and the sheet must carry
    // the merge A1:H3.
    const CellRange title(1, 1, 3, last);
    sheet.merge(title);
    sheet.setFontSize(title, 14);
    sheet.setBold(title, true);
    sheet.setAlignment(title, HorizontalAlignment::Centre);
    sheet.setText(1, 1, QStringLiteral("示例公司2024年1月工资表"));

    const QStringList headings{"编号",     "员工编号", "员工姓名", "所在部门",
                               "所在岗位", "基本工资", "绩效工资", "实发合计"};
    for (int c = 1; c <= last; ++c) sheet.setValue(4, c, headings[c - 1]);
    const CellRange headingRow(4, 1, 4, last);
    sheet.setFontSize(headingRow, 10);
    sheet.setBold(headingRow, true);
    sheet.setAlignment(headingRow, HorizontalAlignment::Centre);
    sheet.setThinBorders(headingRow);
    sheet.setRowHeight(4, 21);
    sheet.setFill(headingRow, kGreyFillColour);

    const QList<QStringList> people{
        {"0012", "张三", "人事部", "经理", "3500.00", "1200.50", "4700.50"},
        {"0100", "李四", "财务部", "", "3000", "800", "3800"},
        {"00007", "Ann Lee", "技术部", "工程师", "4,200.75", "0", "4200.75"},
    };
    const int n = static_cast<int>(people.size());
    // Column 2 of rows 5 to 7 takes the text format, which is how "0012" and "00007" keep their
    // leading zeros.
    sheet.setNumberFormat(CellRange(5, 2, 4 + n, 2), kTextNumberFormat);
    for (int i = 1; i <= n; ++i) {
        sheet.setNumber(i + 4, 1, i);
        // Each person's list starts at column 2, hence the index c - 2.
        for (int c = 2; c <= last; ++c) sheet.setValue(i + 4, c, people[i - 1][c - 2]);
    }
    // Rows 5 to n + 5 include the total row (row 8), so it is bordered and centred along with the
    // body.
    const CellRange body(5, 1, n + 5, last);
    sheet.setThinBorders(body);
    sheet.setFontSize(body, 10);
    sheet.setBold(body, false);
    sheet.setAlignment(body, HorizontalAlignment::Centre);
    const CellRange amounts(5, 6, n + 5, last);
    // Outside the text column, numeric text reads back as a number: "3500.00" as 3500 and
    // "4,200.75" as 4200.75.
    sheet.setNumberFormat(amounts, kAmountNumberFormat);
    sheet.setAlignment(amounts, HorizontalAlignment::Right);

    const int total = n + 5;
    sheet.merge(CellRange(total, 1, total, 5));
    sheet.setRowHeight(total, 20);
    sheet.setText(total, 1, QStringLiteral("＝＝ 合 计 ＝＝"));
    sheet.setBold(CellRange(total, 1, total, 5), true);
    for (int c = 6; c <= last; ++c) {
        sheet.setBold(CellRange::cell(total, c), true);
        // With n = 3, the formula in row 8, column 6 becomes SUM(F5:F7), whose cached value is
        // 3500 + 3000 + 4200.75 = 10700.75, as the layout check expects.
        sheet.setFormulaR1C1(total, c, QStringLiteral("=sum(r[-1]c:r[-%1]c)").arg(n));
    }
    // The signature goes in row 10, leaving row 9 empty.
    sheet.merge(CellRange(n + 7, 1, n + 7, last));
    sheet.setText(n + 7, 1, kSignature);
    sheet.fitColumns();
    return sheet;
}

// Built once and shared by both pay sheet tests.
const Rows& paySheetRows() {
    static const Rows rows{
        {"示例公司2024年1月工资表"},
        {},
        {},
        {"编号", "员工编号", "员工姓名", "所在部门", "所在岗位", "基本工资", "绩效工资",
         "实发合计"},
        {"1", "0012", "张三", "人事部", "经理", "3500", "1200.5", "4700.5"},
        {"2", "0100", "李四", "财务部", "", "3000", "800", "3800"},
        {"3", "00007", "Ann Lee", "技术部", "工程师", "4200.75", "0", "4200.75"},
        {"＝＝ 合 计 ＝＝", "", "", "", "", "10700.75", "2000.5", "12701.25"},
        {},
        {kSignature},
    };
    return rows;
}

QByteArray part(const QString& workbook, const QString& name) {
    ZipArchive zip(workbook);
    // EXPECT rather than ASSERT: a missing part is reported and yields empty bytes, so each search
    // in it then fails too.
    EXPECT_TRUE(zip.isOpen()) << zip.error().toStdString();
    const auto bytes = zip.read(name);
    EXPECT_TRUE(bytes) << zip.error().toStdString();
    return bytes.value_or(QByteArray());
}

// What the file must carry beyond the cell values: merges, formulas with their values, row
// heights, fitted widths, and the formats.
void expectPaySheetLayout(const QString& workbook) {
    const QByteArray sheetXml = part(workbook, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char* expected :
         {"<mergeCell ref=\"A1:H3\"/>", "<mergeCell ref=\"A8:E8\"/>",
          "<mergeCell ref=\"A10:H10\"/>", "<f>SUM(F5:F7)</f><v>10700.75</v>",
          "<f>SUM(G5:G7)</f><v>2000.5</v>", "<f>SUM(H5:H7)</f><v>12701.25</v>",
          "<row r=\"4\" spans=\"1:8\" ht=\"21\"", "<row r=\"8\" spans=\"1:8\" ht=\"20\"",
          "<col min=\"3\" max=\"3\" width=\"9.7"}) {
        EXPECT_TRUE(sheetXml.contains(expected)) << expected;
    }
    const QByteArray styles = part(workbook, QStringLiteral("xl/styles.xml"));
    // numFmtId 49 is the built-in text format of the spreadsheet standard.
    for (const char* expected :
         {"formatCode=\"#,##0.00_ \"", "numFmtId=\"49\"", "<sz val=\"14\"/>", "<sz val=\"10\"/>",
          "<b/>", "rgb=\"FFC0C0C0\"", "patternType=\"solid\"", "<left style=\"thin\">",
          "horizontal=\"center\"", "horizontal=\"right\""}) {
        EXPECT_TRUE(styles.contains(expected)) << expected;
    }
    const QByteArray workbookXml = part(workbook, QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(workbookXml.contains("name=\"绩效 2024年1月工资表\""));
}

}  // namespace

TEST(GoldenWorkbook, BuiltSheetReadsBackCellForCell) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("工资表.xlsx"));
    const SaveOutcome saved = paySheet().save(path);
    ASSERT_TRUE(saved.ok()) << saved.detail.toStdString();

    const SheetReadResult read = SheetReader::read(path);
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    expectGrid(read.grid, paySheetRows(), 8);
    expectPaySheetLayout(path);

    // The committed fixture is overwritten only when the variable is set. The old copy is removed
    // first because QFile::copy does not replace an existing file.
    if (qEnvironmentVariableIsSet("ZELTA_UPDATE_FIXTURES")) {
        QFile::remove(fixturePath(QStringLiteral("builder_written.xlsx")));
        ASSERT_TRUE(QFile::copy(path, fixturePath(QStringLiteral("builder_written.xlsx"))));
    }
}

// Reads the committed workbook, so any reader change that breaks files already written shows up
// here.
TEST(GoldenWorkbook, CommittedBuilderWorkbookStillReads) {
    const QString path = fixturePath(QStringLiteral("builder_written.xlsx"));
    const SheetReadResult read = SheetReader::read(path);
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    expectGrid(read.grid, paySheetRows(), 8);
    expectPaySheetLayout(path);
}

TEST(GoldenWorkbook, StaffSheetKeepsLeadingZerosBlanksAndLongNumbers) {
    // The staff export formats each data row as text before writing it.
    const Rows rows{
        {"员工编号", "姓名", "性别", "出生日期(如:2005-09-01)", "证件号码", "手机", "身高"},
        {"0012", "张三", "男", "1985-03-07", "110101198503070012", "13800138000", "175.5"},
        {"007", "李四", "", "", "", "", ""},
        {"1e3", " 王五 ", "女", "", "X123", "", "0.10"},
    };
    SheetBuilder sheet;
    sheet.setSheetName(QStringLiteral("员工资料"));
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        // The heading row keeps the default format. Rows 2 to 4 are text, so "1e3", "0.10", the
        // 18-digit number and the spaces around " 王五 " all come back verbatim.
        if (r > 1) sheet.setNumberFormat(CellRange(r, 1, r, 7), kTextNumberFormat);
        for (int c = 1; c <= 7; ++c) sheet.setValue(r, c, rows[r - 1][c - 1]);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("员工资料.xlsx"));
    ASSERT_TRUE(sheet.save(path).ok());
    const SheetReadResult read = SheetReader::read(path);
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    expectGrid(read.grid, rows, 7);
}
