// The pay sheet and pay slip exports, read back and compared with committed workbooks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ExchangeTestUtil.h"
#include "exchange/PayExport.h"
#include "exchange/SheetReader.h"
#include "exchange/ZipArchive.h"

using namespace zelta::exchange;
using zelta::exchange::test::expectGrid;
using zelta::exchange::test::fixturePath;
using zelta::exchange::test::Rows;

namespace {

// The signature line expected alone in row 10 of the sheet, which the layout check requires to be
// merged across A10:I10; its date is the date given in heading().
const QString kSignature = QStringLiteral(
    "  财务部主任__________   审核人__________   制表人__________   制表日期：2026-12-13");

// Three employees as the pay window lists them: two user items, then the system columns.
PayListTable threeEmployees() {
    // A caption row, then three rows of text as the pay window gives them. 李四 has no post and 王五
    // has no bonus, so blanks have to survive in both a text column and an amount column; amounts
    // arrive as two-decimal strings.
    return {{"员工姓名", "所在部门", "所在岗位", "奖金", "绩效工资", "实发合计", "应扣合计",
             "应发合计"},
            {{"张三", "人事部", "经理", "100.10", "1500.00", "1566.77", "33.33", "1600.10"},
             {"李四", "财务部", "", "0.00", "800.00", "800.00", "0.00", "800.00"},
             {"王五", "技术部", "工程师", "", "2500.00", "2500.00", "0.00", "2500.00"}}};
}

// Account set, period, company and date. The title row is company plus period plus "工资表", and the
// sheet name in workbook.xml is account set, a blank, then period and "工资表".
PayExportHeading heading() {
    return {QStringLiteral("月度帐套"), QStringLiteral("2026年度考核"),
            QStringLiteral("示例公司"), QDate(2026, 12, 13)};
}

// Opens the saved workbook as a zip archive and returns one member's bytes. A missing member
// records a non-fatal failure with the archive's error and yields empty bytes, so every later
// contains check also fails instead of crashing.
QByteArray part(const QString& workbook, const QString& name) {
    ZipArchive zip(workbook);
    const auto bytes = zip.read(name);
    EXPECT_TRUE(bytes) << zip.error().toStdString();
    return bytes.value_or(QByteArray());
}

// A plain substring search on the raw XML, so attribute spelling and order must match exactly;
// each missing piece is reported on its own.
void expectContains(const QByteArray& xml, std::initializer_list<const char*> parts) {
    for (const char* p : parts) EXPECT_TRUE(xml.contains(p)) << p;
}

// The sheet as read back. The title is merged over A1:I3, so rows 2 and 3 read empty. A 编号 column
// is added in front, so 8 captions become 9 columns. Amounts are stored as numbers and lose
// trailing zeros ("100.10" reads "100.1"). Total row 8, e.g. column F: 1500 + 800 + 2500 = 4800;
// the blank bonus adds nothing to column E, which gives 100.1.
const Rows& sheetRows() {
    static const Rows rows{
        {"示例公司2026年度考核工资表"},
        {},
        {},
        {"编号", "员工姓名", "所在部门", "所在岗位", "奖金", "绩效工资", "实发合计", "应扣合计",
         "应发合计"},
        {"1", "张三", "人事部", "经理", "100.1", "1500", "1566.77", "33.33", "1600.1"},
        {"2", "李四", "财务部", "", "0", "800", "800", "0", "800"},
        {"3", "王五", "技术部", "工程师", "", "2500", "2500", "0", "2500"},
        {"＝＝ 合 计 ＝＝", "", "", "", "100.1", "4800", "4866.77", "33.33", "4900.1"},
        {},
        {kSignature},
    };
    return rows;
}

void expectSheetLayout(const QString& path) {
    const SheetReadResult read = SheetReader::read(path);
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    expectGrid(read.grid, sheetRows(), 9);
    // Each <f> is followed by a cached <v>, so a reader that does not recalculate still sees the
    // totals. The heading row is 21 points high and the total row is 20.
    expectContains(part(path, QStringLiteral("xl/worksheets/sheet1.xml")),
                   {"<mergeCell ref=\"A1:I3\"/>", "<mergeCell ref=\"A8:D8\"/>",
                    "<mergeCell ref=\"A10:I10\"/>", "<f>SUM(E5:E7)</f><v>100.1</v>",
                    "<f>SUM(F5:F7)</f><v>4800</v>", "<f>SUM(I5:I7)</f><v>4900.1</v>",
                    "<row r=\"4\" spans=\"1:9\" ht=\"21\"", "<row r=\"8\" spans=\"1:9\" ht=\"20\""});
    expectContains(part(path, QStringLiteral("xl/styles.xml")),
                   {"formatCode=\"#,##0.00_ \"", "rgb=\"FFC0C0C0\"", "<sz val=\"14\"/>"});
    expectContains(part(path, QStringLiteral("xl/workbook.xml")),
                   {"name=\"月度帐套 2026年度考核工资表\""});
}

// Each slip is a heading row, a data row and a blank row, so headings stand at rows 4, 7 and 10.
// The 日期 column adds a tenth column that holds the period. The title appears only once, at the
// top.
const Rows& slipRows() {
    static const QStringList head{"编号", "员工姓名", "所在部门", "所在岗位", "奖金",
                                  "绩效工资", "实发合计", "应扣合计", "应发合计", "日期"};
    static const Rows rows{
        {"示例公司2026年度考核工资条"}, {}, {}, head,
        {"1", "张三", "人事部", "经理", "100.1", "1500", "1566.77", "33.33", "1600.1", "2026年度考核"},
        {}, head,
        {"2", "李四", "财务部", "", "0", "800", "800", "0", "800", "2026年度考核"},
        {}, head,
        {"3", "王五", "技术部", "工程师", "", "2500", "2500", "0", "2500", "2026年度考核"},
    };
    return rows;
}

void expectSlipLayout(const QString& path) {
    const SheetReadResult read = SheetReader::read(path);
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    expectGrid(read.grid, slipRows(), 10);
    expectContains(part(path, QStringLiteral("xl/workbook.xml")),
                   {"name=\"月度帐套 2026年度考核工资条\""});
}

// Only when ZELTA_UPDATE_FIXTURES is set does this replace the committed fixture with fresh
// output. The old file is removed first because QFile::copy does not overwrite an existing file.
void keepAsFixture(const QString& path, const QString& name) {
    if (!qEnvironmentVariableIsSet("ZELTA_UPDATE_FIXTURES")) return;
    QFile::remove(fixturePath(name));
    ASSERT_TRUE(QFile::copy(path, fixturePath(name)));
}

}  // namespace

TEST(PayExport, SheetHasTotalRowFormulasAndSignature) {
    const SheetBuilder sheet = buildPaySheet(threeEmployees(), heading());
    // The total row is 8, after 3 data rows at 5..7. Column D (4) lies inside the A8:D8 label
    // merge, so it carries no formula.
    EXPECT_EQ(sheet.formulaA1(8, 5), QStringLiteral("=SUM(E5:E7)"));
    EXPECT_EQ(sheet.formulaA1(8, 9), QStringLiteral("=SUM(I5:I7)"));
    EXPECT_EQ(sheet.numericValue(8, 7), 4866.77);
    EXPECT_TRUE(sheet.formulaA1(8, 4).isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("工资表.xlsx"));
    ASSERT_TRUE(ExportPaySheet(threeEmployees(), heading(), path).ok());
    expectSheetLayout(path);
    keepAsFixture(path, QStringLiteral("pay_sheet.xlsx"));
    // Running the same checks on the committed fixture makes the test fail if the fixture and the
    // exporter drift apart.
    expectSheetLayout(fixturePath(QStringLiteral("pay_sheet.xlsx")));
}

TEST(PayExport, SlipsStandThreeRowsApartWithTheirHeadings) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("工资条.xlsx"));
    ASSERT_TRUE(ExportPaySlips(threeEmployees(), heading(), path).ok());
    expectSlipLayout(path);
    const SheetBuilder slips = buildPaySlips(threeEmployees(), heading());
    // Row 7 is the second slip's heading, copied from row 4.
    EXPECT_TRUE(slips.format(7, 1).bold);  // copied headings keep their format
    EXPECT_TRUE(slips.format(7, 1).fillRgb.has_value());
    keepAsFixture(path, QStringLiteral("pay_slips.xlsx"));
    expectSlipLayout(fixturePath(QStringLiteral("pay_slips.xlsx")));
}

TEST(PayExport, SheetNameTheFormatRefusesIsFittedAndAnEmptySheetStillSaves) {
    PayExportHeading h = heading();
    // "/", "[" and "]" are refused in sheet names, so the export must fit the name and not fail.
    h.accountSet = QStringLiteral("月度/帐套[一]");
    const PayListTable empty{threeEmployees().captions, {}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("空.xlsx"));
    ASSERT_TRUE(ExportPaySheet(empty, h, path).ok());
    // With no data rows the total row would fall at row 5, right after the heading, and no SUM
    // over an empty range is placed there.
    EXPECT_TRUE(buildPaySheet(empty, h).formulaA1(5, 5).isEmpty());
    EXPECT_TRUE(SheetBuilder::isValidSheetName(buildPaySlips(empty, h).sheetName()));
}

namespace {

// A pay sheet as wide as a real one: fourteen amount columns.
PayListTable manyEmployees(int n) {
    PayListTable t;
    // Seventeen captions: three text columns and fourteen amounts.
    t.captions = QStringList{"员工姓名", "所在部门", "所在岗位", "基本工资", "岗位工资", "绩效工资",
                             "加班费", "交通补贴", "餐费补贴", "奖金", "养老保险", "医疗保险",
                             "住房公积金", "个人所得税", "应发合计", "应扣合计", "实发合计"};
    for (int i = 1; i <= n; ++i) {
        QStringList row{QStringLiteral("员工%1").arg(i), QStringLiteral("研发中心第%1事业部").arg(i % 7),
                        QStringLiteral("高级工程师")};
        // For example, i = 1 and c = 0 give 1000 + 3.17 + 0 = "1003.17". Departments repeat over i
        // % 7.
        for (int c = 0; c < 14; ++c) row << QString::number(1000 + i * 3.17 + c * 101.5, 'f', 2);
        t.rows.push_back(row);
    }
    return t;
}

// ZELTA_PAY_XLSX_DIR keeps the workbooks for printing and looking at.
void keepWorkbook(const SheetBuilder& sheet, const QString& name) {
    // Saves only when the variable is non-empty; otherwise nothing is written.
    const QString dir = qEnvironmentVariable("ZELTA_PAY_XLSX_DIR");
    if (!dir.isEmpty()) EXPECT_TRUE(sheet.save(QDir(dir).filePath(name)).ok());
}

}  // namespace

// The sheet prints across A4, one page wide, with the headings atop every page.
TEST(PayExport, SheetPrintsAcrossOnePageWideWithHeadingsOnEveryPage) {
    const SheetBuilder sheet = buildPaySheet(manyEmployees(120), heading());
    keepWorkbook(sheet, QStringLiteral("pay-sheet-120.xlsx"));
    const PrintSetup& print = sheet.printSetup();
    EXPECT_TRUE(print.landscape);
    EXPECT_EQ(print.paper, PrintSetup::kA4);
    EXPECT_TRUE(print.fitToWidth);
    // Row 4 is the caption row, repeated as the print title; 120 rows make sure the sheet runs
    // over several pages.
    EXPECT_EQ(print.repeatFirstRow, 4);
    EXPECT_EQ(print.repeatLastRow, 4);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("工资表.xlsx"));
    ASSERT_TRUE(sheet.save(path).ok());
    expectContains(part(path, QStringLiteral("xl/worksheets/sheet1.xml")),
                   {"<pageSetUpPr fitToPage=\"1\"/>", "paperSize=\"9\"", "orientation=\"landscape\"",
                    "fitToHeight=\"0\""});
    expectContains(part(path, QStringLiteral("xl/workbook.xml")),
                   {"_xlnm.Print_Titles", "$4:$4"});
}

// Slips print one page wide, and a page break comes before any slip that would not fit whole
// on its page at the largest scale the width allows: every break stands at a slip's heading
// row, and the slips between two breaks fit in the page's height.
TEST(PayExport, SlipsAreNeverSplitAcrossPages) {
    for (int n : {3, 200, 1000}) {
        SCOPED_TRACE(n);
        const SheetBuilder slips = buildPaySlips(manyEmployees(n), heading());
        keepWorkbook(slips, QStringLiteral("pay-slips-%1.xlsx").arg(n));
        const PrintSetup& print = slips.printSetup();
        EXPECT_TRUE(print.landscape);
        EXPECT_EQ(print.paper, PrintSetup::kA4);
        EXPECT_TRUE(print.fitToWidth);
        EXPECT_EQ(print.repeatFirstRow, 0);  // each slip has its own headings
        // Adds up the column widths in points. Fit-to-width shrinks the sheet but never enlarges
        // it, so the scale is capped at 1. A sheet twice the printable width gives a scale of 0.5,
        // and a page then holds rows of twice the printable height.
        double width = 0;
        for (int c = 1; c <= slips.columnCount(); ++c) width += slips.columnWidthPoints(c);
        const double scale = std::min(1.0, print.printableWidthPoints() / width);
        const double pageHeight = print.printableHeightPoints() / scale;
        std::vector<int> starts{1};
        for (int b : print.pageBreaks) {
            // Heading rows are 4, 7, 10, …, all 1 mod 3.
            EXPECT_EQ(b % 3, 1) << "break at row " << b;  // heading rows are 4, 7, 10, ...
            starts.push_back(b);
        }
        // A sentinel one past the last row closes the last page.
        starts.push_back(slips.rowCount() + 1);
        for (size_t i = 0; i + 1 < starts.size(); ++i) {
            double used = 0;
            for (int r = starts[i]; r < starts[i + 1]; ++r) used += slips.rowHeightPoints(r);
            // the blank row after a page's last slip may run over; the slip may not
            if ((starts[i + 1] - 1) % 3 == 0) used -= slips.rowHeightPoints(starts[i + 1] - 1);
            EXPECT_LE(used, pageHeight) << "page " << i + 1;
        }
        // Three slips fit on one page with no break, while a thousand need many.
        if (n == 3) EXPECT_TRUE(print.pageBreaks.empty());
        if (n == 1000) EXPECT_GT(print.pageBreaks.size(), 10u);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("工资条.xlsx"));
    // A separate export of 200 slips confirms that the breaks reach the file as <rowBreaks>.
    ASSERT_TRUE(ExportPaySlips(manyEmployees(200), heading(), path).ok());
    const QByteArray xml = part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    expectContains(xml, {"<pageSetUpPr fitToPage=\"1\"/>", "orientation=\"landscape\"",
                         "paperSize=\"9\"", "fitToHeight=\"0\"", "<rowBreaks"});
}
