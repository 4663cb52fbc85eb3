/*
 * Exercises SheetBuilder, the in-memory worksheet model, by setting cells, formats, merges and
 * formulas and reading them back through its accessors (numericValue, displayText, format, merges,
 * columnWidth). Some tests also save the workbook and read it back with SheetReader, so the
 * written file is checked as well as the model. The save tests share a fixture that owns a
 * temporary folder. They check which status and user message each failure gives, and that a failed
 * save leaves no new file and an existing file untouched.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ExchangeTestUtil.h"
#include "exchange/SheetBuilder.h"
#include "exchange/SheetReader.h"

using namespace zelta::exchange;

TEST(SheetBuilder, TypedValuesBecomeNumbersUnlessTheCellIsText) {
    // typed is the input text, number says whether it must become a number, and shown is the
    // display text that results. Thousands separators are accepted only in groups of three ("1,23"
    // stays text), leading zeros and surrounding blanks are dropped, exponents are allowed, and a
    // date-like string stays text.
    const struct {
        const char* typed;
        bool number;
        const char* shown;
    } cases[] = {
        {"12", true, "12"},
        {"-3.5", true, "-3.5"},
        {"1,234.50", true, "1234.5"},
        {"0012", true, "12"},
        {" 7 ", true, "7"},
        {".5", true, "0.5"},
        {"1e3", true, "1000"},
        {"+4", true, "4"},
        {"12a", false, "12a"},
        {"2005-09-01", false, "2005-09-01"},
        {"1,23", false, "1,23"},
        {"张三", false, "张三"},
        {"", false, ""},
        {"-", false, "-"},
        {"1.2.3", false, "1.2.3"},
    };
    SheetBuilder sheet;
    // Each case takes its own row, so its column 2 can be formatted as text before the value is
    // set.
    int row = 1;
    for (const auto& c : cases) {
        sheet.setValue(row, 1, QString::fromUtf8(c.typed));
        EXPECT_EQ(sheet.numericValue(row, 1).has_value(), c.number) << c.typed;
        EXPECT_EQ(sheet.displayText(row, 1), QString::fromUtf8(c.shown)) << c.typed;
        // The same text in a cell formatted as text first is kept as typed.
        sheet.setNumberFormat(CellRange::cell(row, 2), kTextNumberFormat);
        sheet.setValue(row, 2, QString::fromUtf8(c.typed));
        EXPECT_FALSE(sheet.numericValue(row, 2).has_value()) << c.typed;
        EXPECT_EQ(sheet.displayText(row, 2), QString::fromUtf8(c.typed)) << c.typed;
        ++row;
    }
    // setText never converts.
    sheet.setText(1, 3, QStringLiteral("0012"));
    EXPECT_EQ(sheet.displayText(1, 3), QStringLiteral("0012"));
    EXPECT_FALSE(sheet.numericValue(1, 3));
}

// Every setter changes one attribute over its range. Turning bold off at (4,3) keeps that cell's
// size of 10, and cells just outside the range, (4,4) and (5,1), stay default.
TEST(SheetBuilder, RangeFormatsChangeOnlyTheirOwnAttributeAndRange) {
    SheetBuilder sheet;
    const CellRange heading(4, 1, 4, 3);
    sheet.setFontSize(heading, 10);
    sheet.setBold(heading, true);
    sheet.setAlignment(heading, HorizontalAlignment::Centre);
    sheet.setThinBorders(heading);
    sheet.setFill(heading, kGreyFillColour);
    sheet.setBold(CellRange::cell(4, 3), false);

    const CellFormat f = sheet.format(4, 2);
    EXPECT_EQ(f.fontSize, 10);
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(f.alignment, HorizontalAlignment::Centre);
    EXPECT_TRUE(f.thinBorders);
    ASSERT_TRUE(f.fillRgb);
    EXPECT_EQ(*f.fillRgb, 0xC0C0C0u);
    EXPECT_FALSE(sheet.format(4, 3).bold);
    EXPECT_EQ(sheet.format(4, 3).fontSize, 10);
    EXPECT_TRUE(sheet.format(4, 4).isDefault());
    EXPECT_TRUE(sheet.format(5, 1).isDefault());

    // The colour value is blue-green-red: a pure red in it is red in the file.
    sheet.setFill(CellRange::cell(9, 9), 0x0000FF);
    EXPECT_EQ(*sheet.format(9, 9).fillRgb, 0xFF0000u);
    // The first and third bytes are swapped: 0x123456 becomes 0x563412.
    EXPECT_EQ(rgbFromWindowsColour(0x123456), 0x563412u);
}

TEST(SheetBuilder, MergesFoldOverlapsAndShowTheTopLeftValue) {
    SheetBuilder sheet;
    sheet.setText(1, 1, QStringLiteral("标题"));
    sheet.setText(1, 2, QStringLiteral("被合并掉"));
    // The corners are normalised to top-left and bottom-right. The text set earlier at (1,2) is
    // hidden by the merge, not moved.
    sheet.merge(CellRange(3, 4, 1, 1));  // corners in any order
    ASSERT_EQ(sheet.merges().size(), 1);
    EXPECT_EQ(sheet.merges()[0], CellRange(1, 1, 3, 4));
    EXPECT_EQ(sheet.displayText(1, 1), QStringLiteral("标题"));
    EXPECT_TRUE(sheet.displayText(1, 2).isEmpty());

    sheet.merge(CellRange::cell(7, 7));  // a single cell is no merge
    EXPECT_EQ(sheet.merges().size(), 1);

    // Two separate merges, then one that overlaps both: a single merge covering all three.
    sheet.merge(CellRange(5, 1, 5, 2));
    sheet.merge(CellRange(5, 6, 6, 7));
    EXPECT_EQ(sheet.merges().size(), 3);
    // This merge touches both earlier ones, so all three fold into their bounding box (5,1)-(6,7);
    // the count falls from 3 to 2, and the result follows the title merge.
    sheet.merge(CellRange(5, 2, 5, 6));
    ASSERT_EQ(sheet.merges().size(), 2);
    EXPECT_EQ(sheet.merges()[1], CellRange(5, 1, 6, 7));
}

TEST(SheetBuilder, CopiedRangeKeepsFormatsMergesAndRelativeFormulas) {
    // A pay slip: heading row 4 and data row 5 with a total formula; the heading is copied
    // below each further slip.
    SheetBuilder sheet;
    sheet.setText(4, 1, QStringLiteral("编号"));
    sheet.setText(4, 2, QStringLiteral("员工姓名"));
    sheet.setText(4, 3, QStringLiteral("工资"));
    sheet.merge(CellRange(4, 4, 4, 5));
    sheet.setText(4, 4, QStringLiteral("合计"));
    const CellRange heading(4, 1, 4, 5);
    sheet.setBold(heading, true);
    sheet.setThinBorders(heading);
    sheet.setFill(heading, kGreyFillColour);
    sheet.setRowHeight(4, 21);
    sheet.setNumber(5, 3, 100);
    sheet.setNumber(5, 1, 7);
    // In R1C1 form at (5,4), RC[-1] is C5 and RC[-3] is A5.
    sheet.setFormulaR1C1(5, 4, QStringLiteral("=RC[-1]+RC[-3]"));
    // This text lies in the heading's target row and must be replaced by the copy.
    sheet.setText(7, 2, QStringLiteral("将被覆盖"));

    sheet.copyRange(heading, 7, 1);
    // The copied formula moves with its row, becoming =C8+A8, which gives 100 + 7 = 107.
    sheet.copyRange(CellRange(5, 1, 5, 4), 8, 1);

    EXPECT_EQ(sheet.displayText(7, 1), QStringLiteral("编号"));
    EXPECT_EQ(sheet.displayText(7, 2), QStringLiteral("员工姓名"));
    EXPECT_EQ(sheet.displayText(7, 4), QStringLiteral("合计"));
    EXPECT_EQ(sheet.format(7, 5), sheet.format(4, 5));
    EXPECT_TRUE(sheet.format(7, 5).bold);
    EXPECT_TRUE(sheet.merges().contains(CellRange(7, 4, 7, 5)));
    EXPECT_EQ(sheet.rowHeight(7), 0);  // row heights are the row's, not the range's

    EXPECT_EQ(sheet.formulaA1(8, 4), QStringLiteral("=C8+A8"));
    EXPECT_EQ(sheet.numericValue(8, 4), 107);

    // Copying onto an overlapping area reads the source as it was before the copy.
    SheetBuilder shift;
    for (int c = 1; c <= 4; ++c) shift.setNumber(1, c, c);
    shift.copyRange(CellRange(1, 1, 1, 3), 1, 2);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(shift.numericValue(1, c), c == 1 ? 1 : c - 1) << c;

    // A merge in the way of the copy is replaced, not left half-covered.
    SheetBuilder over;
    // B2:C3 overlaps the target A3:B3 at B3, so the whole merge is removed.
    over.merge(CellRange(2, 2, 3, 3));
    over.setText(1, 1, QStringLiteral("x"));
    over.copyRange(CellRange(1, 1, 1, 2), 3, 1);
    EXPECT_TRUE(over.merges().isEmpty());
    EXPECT_EQ(over.displayText(3, 1), QStringLiteral("x"));
}

TEST(SheetBuilder, FormulasCarryTheirComputedValue) {
    SheetBuilder sheet;
    sheet.setValue(5, 5, QStringLiteral("3500.00"));
    sheet.setValue(6, 5, QStringLiteral("1,200.50"));
    sheet.setText(7, 5, QStringLiteral("未定"));  // text is left out of a sum
    // Lowercase references and a range written bottom-to-top are accepted and normalised to E5:E7.
    // The sum is 3500 + 1200.5 = 4700.5, and row 9 is 4700.5 × 2 = 9401. The amount format adds
    // the trailing blank in "4,700.50 ".
    sheet.setFormulaR1C1(8, 5, QStringLiteral("=sum(r[-1]c:r[-3]c)"));
    sheet.setFormulaR1C1(9, 5, QStringLiteral("R[-1]C*2"));  // leading "=" optional
    sheet.setNumberFormat(CellRange(5, 5, 9, 5), kAmountNumberFormat);

    EXPECT_EQ(sheet.formulaA1(8, 5), QStringLiteral("=SUM(E5:E7)"));
    EXPECT_EQ(sheet.numericValue(8, 5), 4700.5);
    EXPECT_EQ(sheet.numericValue(9, 5), 9401);
    EXPECT_EQ(sheet.displayText(8, 5), QStringLiteral("4,700.50 "));

    // A formula that refers to itself, directly or through others, gives no value instead of
    // recursing for ever; so does one that depends on it.
    sheet.setFormulaR1C1(1, 1, QStringLiteral("=RC+1"));
    sheet.setFormulaR1C1(2, 1, QStringLiteral("=R[-1]C+1"));
    sheet.setFormulaR1C1(1, 2, QStringLiteral("=RC[1]"));
    sheet.setFormulaR1C1(1, 3, QStringLiteral("=RC[-1]"));
    EXPECT_FALSE(sheet.numericValue(1, 1));
    EXPECT_FALSE(sheet.numericValue(2, 1));
    EXPECT_FALSE(sheet.numericValue(1, 2));

    // A long chain of running totals is computed in row order without deep recursion.
    SheetBuilder chain;
    chain.setNumber(1, 1, 1);
    for (int r = 2; r <= 5000; ++r) chain.setFormulaR1C1(r, 1, QStringLiteral("=R[-1]C+1"));
    // Row r holds r, so the sum of rows 1..5000 is 5000 × 5001 / 2 = 12502500. The value is
    // checked after saving and reading back, so it must be written into the file.
    chain.setFormulaR1C1(5001, 1, QStringLiteral("=SUM(R[-5000]C:R[-1]C)"));
    QTemporaryDir dir;
    ASSERT_TRUE(chain.save(dir.filePath(QStringLiteral("chain.xlsx"))).ok());
    const SheetReadResult read = SheetReader::read(dir.filePath(QStringLiteral("chain.xlsx")));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.grid.cell(5000, 1), QStringLiteral("5000"));
    EXPECT_EQ(read.grid.cell(5001, 1), QStringLiteral("12502500"));
}

TEST(SheetBuilder, FitColumnsCountsChineseCharactersTwiceAndSkipsWideMerges) {
    SheetBuilder sheet;
    // A title merged across all columns must not widen column 1.
    sheet.merge(CellRange(1, 1, 1, 4));
    sheet.setText(1, 1, QStringLiteral("一个很长很长很长很长很长很长很长很长的标题"));
    sheet.setText(2, 1, QStringLiteral("0012"));             // 4 units
    sheet.setText(2, 2, QStringLiteral("员工编号"));         // 8 units
    sheet.setText(3, 2, QStringLiteral("E-MAIL"));           // 6 units
    sheet.setText(2, 3, QStringLiteral("＝＝ 合 计 ＝＝"));  // 4 full-width signs, 2 CJK, 3 blanks
    sheet.setNumber(2, 4, 12345.6);
    sheet.setNumberFormat(CellRange::cell(2, 4), kAmountNumberFormat);  // "12,345.60 "
    // A cell merged down one column still counts.
    sheet.merge(CellRange(4, 1, 6, 1));
    sheet.setText(4, 1, QStringLiteral("指标名称很长"));  // 12 units
    sheet.setText(2, 6, QStringLiteral("x"));
    sheet.setFontSize(CellRange::cell(2, 6), 22);

    // Each width is one more than the widest content in units. Column 1: the 12 units of the
    // vertical merge give 13, and the title merged across four columns is skipped. Column 3: 4
    // full-width signs × 2 + 2 CJK × 2 + 3 blanks = 15, giving 16. Column 4: "12,345.60 " is 10,
    // giving 11.
    sheet.fitColumns();
    EXPECT_EQ(sheet.columnWidth(1), 13);
    EXPECT_EQ(sheet.columnWidth(2), 9);
    EXPECT_EQ(sheet.columnWidth(3), 16);
    EXPECT_EQ(sheet.columnWidth(4), 11);
    EXPECT_EQ(sheet.columnWidth(5), 0);  // nothing in it: default width
    EXPECT_EQ(sheet.columnWidth(6), 3);  // larger type is wider
}

TEST(SheetBuilder, SheetNamesThatTheFileFormatRefusesCanBeFitted) {
    EXPECT_TRUE(SheetBuilder::isValidSheetName(QStringLiteral("员工资料")));
    EXPECT_FALSE(SheetBuilder::isValidSheetName(QString()));
    EXPECT_FALSE(SheetBuilder::isValidSheetName(QStringLiteral("a/b")));
    EXPECT_FALSE(SheetBuilder::isValidSheetName(QStringLiteral("'quoted'")));
    // 31 characters is the longest name allowed.
    EXPECT_FALSE(SheetBuilder::isValidSheetName(QString(32, u'工')));
    EXPECT_TRUE(SheetBuilder::isValidSheetName(QString(31, u'工')));

    const struct {
        const char* name;
        const char* fitted;
    } cases[] = {
        {"2024年1月:工资[表]", "2024年1月_工资_表_"},
        {"'引号'", "引号"},
        {"", "Sheet1"},
        {"a*b?c\\d/e", "a_b_c_d_e"},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三",
         "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"},
    };
    for (const auto& c : cases) {
        const QString fitted = SheetBuilder::fitSheetName(QString::fromUtf8(c.name));
        EXPECT_EQ(fitted, QString::fromUtf8(c.fitted)) << c.name;
        EXPECT_TRUE(SheetBuilder::isValidSheetName(fitted)) << c.name;
    }
}

// Each test gets a fresh temporary folder, removed when the test ends.
class SheetBuilderSave : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(SheetBuilderSave, AFileThatCannotBeCreatedIsReportedAsSuch) {
    SheetBuilder sheet;
    sheet.setText(1, 1, QStringLiteral("x"));
    // A folder that does not exist, a path that is a directory, and an empty path all give the
    // same status and user message.
    for (const QString& target :
         {path(QStringLiteral("no/such/folder/a.xlsx")), dir.path(), QString()}) {
        const SaveOutcome outcome = sheet.save(target);
        EXPECT_EQ(outcome.status, SaveOutcome::Status::CannotCreate) << target.toStdString();
        EXPECT_EQ(outcome.message(),
                  QStringLiteral("文件无法写入:请确定所选文件夹存在并且可以写入，文件没有被其他程序打开！"));
        EXPECT_FALSE(outcome.outcome().ok);
    }
}

TEST_F(SheetBuilderSave, AWriteFailureLeavesNoFileAndKeepsAnOldOne) {
    const QString old = path(QStringLiteral("old.xlsx"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous contents");
    }
    struct Case {
        const char* what;
        std::function<void(SheetBuilder&)> spoil;
    };
    // Each spoil is a setting that save refuses, such as a bad sheet name or a cell or range past
    // row 1048576 or column 16384. Save must then report WriteFailed with a detail, create no
    // file, and leave the existing file byte-for-byte unchanged.
    const Case cases[] = {
        {"sheet name", [](SheetBuilder& s) { s.setSheetName(QStringLiteral("工资[1月]")); }},
        {"sheet name too long", [](SheetBuilder& s) { s.setSheetName(QString(40, u'表')); }},
        {"row 0", [](SheetBuilder& s) { s.setText(0, 1, QStringLiteral("x")); }},
        {"column past the last", [](SheetBuilder& s) { s.setNumber(1, 16385, 1); }},
        {"range outside", [](SheetBuilder& s) { s.setBold(CellRange(1, 1, 1048577, 1), true); }},
    };
    for (const Case& c : cases) {
        SheetBuilder sheet;
        sheet.setText(1, 1, QStringLiteral("内容"));
        c.spoil(sheet);
        const QString fresh = path(QStringLiteral("fresh.xlsx"));
        SaveOutcome outcome = sheet.save(fresh);
        EXPECT_EQ(outcome.status, SaveOutcome::Status::WriteFailed) << c.what;
        EXPECT_EQ(outcome.message(), QStringLiteral("系统错误：请获取开发商技术支持！")) << c.what;
        EXPECT_FALSE(outcome.detail.isEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(fresh)) << c.what;

        outcome = sheet.save(old);
        EXPECT_FALSE(outcome.ok()) << c.what;
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("previous contents")) << c.what;
    }
    // Nothing but the old file is left behind in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.xlsx")});
}

// The existing file is not a workbook, yet it is replaced whole by the new workbook.
TEST_F(SheetBuilderSave, ASavedWorkbookReplacesTheOldFile) {
    const QString target = path(QStringLiteral("员工资料.xlsx"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous contents");
    }
    SheetBuilder sheet;
    sheet.setSheetName(QStringLiteral("员工资料"));
    sheet.setText(1, 1, QStringLiteral("员工编号"));
    const SaveOutcome outcome = sheet.save(target);
    ASSERT_TRUE(outcome.ok()) << outcome.detail.toStdString();
    EXPECT_TRUE(outcome.outcome().ok);
    EXPECT_TRUE(outcome.message().isEmpty());
    const SheetReadResult read = SheetReader::read(target);
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    EXPECT_EQ(read.grid.cell(1, 1), QStringLiteral("员工编号"));
}
