// Workbooks from outside: what the readers make of crafted, oversized and damaged files, of
// the values old .xls workbooks keep (formula results, long texts, the active sheet), and
// what a written workbook does with text the file format cannot hold as it is.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>

#include "ExchangeTestUtil.h"
#include "WorkbookBytes.h"
#include "exchange/DelimitedTextReader.h"
#include "exchange/SheetBuilder.h"
#include "exchange/SheetReader.h"

using namespace zelta::exchange;
using zelta::exchange::test::expectGrid;
using zelta::exchange::test::Rows;
using zelta::exchange::test::writeXlsx;
using zelta::exchange::test::XlsBook;
using zelta::exchange::test::XlsSheet;

namespace {

class UntrustedWorkbook : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    QTemporaryDir dir;
};

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A staff sheet as an old workbook keeps it: the second sheet active, a birth date and a sex
// computed by formulas, a remark longer than one record holds.
XlsBook staffWorkbook(const QString& longRemark) {
    XlsBook book;
    book.formats = {{164, QStringLiteral("yyyy\\-mm\\-dd")}};
    book.xfFormats = {0, 164, 14, 20};
    book.strings = {QStringLiteral("员工编号"), QStringLiteral("姓名"), QStringLiteral("张三"),
                    longRemark, QString(9000, u'x')};
    XlsSheet notes(QStringLiteral("Notes"));
    notes.label(0, 0, QStringLiteral("not this sheet"));
    XlsSheet staff(QStringLiteral("Staff"));
    staff.shared(0, 0, 0).shared(0, 1, 1);
    staff.label(1, 0, QStringLiteral("0012")).shared(1, 1, 2);
    staff.formulaNumber(1, 2, 31113, 1);            // =DATE(1985,3,7)
    staff.formulaText(1, 3, QStringLiteral("男"));  // =IF(MOD(...),"男","女")
    staff.formulaBool(1, 4, true);
    staff.shared(1, 5, 3).shared(1, 6, 4);
    staff.number(2, 0, 1e300, 2);  // a date cell no calendar holds
    staff.rk(2, 1, -7).mulRk(2, 2, {1, 2, 3});
    staff.number(2, 5, 0.75, 3);
    staff.boolErr(3, 0, 0, false).boolErr(3, 1, 0x07, true);
    book.sheets = {notes, staff};
    book.activeSheet = 1;
    return book;
}

}  // namespace

TEST_F(UntrustedWorkbook, XlsGivesFormulaResultsLongTextsAndTheActiveSheet) {
    // 20,000 characters: several records of shared strings, cut inside the text.
    const QString longRemark = QString(19999, u'长') + QStringLiteral("尾");
    for (int maxRecord : {8224, 1000}) {
        SCOPED_TRACE(maxRecord);
        XlsBook book = staffWorkbook(longRemark);
        book.maxRecordData = maxRecord;
        const SheetReadResult read =
            SheetReader::read(write(QStringLiteral("staff.xls"), book.file()));
        ASSERT_TRUE(read.ok) << read.detail.toStdString();
        const Rows rows{
            {"员工编号", "姓名"},
            {"0012", "张三", "1985-03-07", "男", "TRUE", longRemark, QString(9000, u'x')},
            {"1E+300", "-7", "1", "2", "3", "18:00:00"},
            {"FALSE", "#DIV/0!"},
        };
        expectGrid(read.grid, rows, 7);
    }
}

TEST_F(UntrustedWorkbook, DamagedXlsIsRefusedNeverACrash) {
    const QByteArray good = staffWorkbook(QStringLiteral("备注")).file();
    auto patched = [&good](qsizetype at, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const QByteArray all = QByteArray::fromHex("FFFFFFFF");
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"allocation table count beyond the file", patched(0x2C, all)},
        {"directory outside the file", patched(0x30, QByteArray::fromHex("00FFFF00"))},
        {"allocation table sector outside the file",
         patched(0x4C, QByteArray::fromHex("00FFFF00"))},
        {"chain that loops", patched(512 + 4 * 3, QByteArray::fromHex("03000000"))},
        {"sector size of 2^255", patched(0x1E, QByteArray::fromHex("FF00"))},
        {"stream size beyond the file", patched(512 * 2 + 128 + 0x78, all)},
        {"first record longer than the stream", patched(512 * 3 + 2, QByteArray::fromHex("FFFF"))},
        {"header only", good.left(512)},
        {"cut in the records", good.left(good.size() - 700)},
    };
    for (const auto& c : cases) {
        const SheetReadResult read = SheetReader::read(write(QStringLiteral("bad.xls"), c.bytes));
        EXPECT_FALSE(read.ok) << c.what;
        EXPECT_EQ(read.message(), QStringLiteral("打开失败！")) << c.what;
    }
    // Every cut of the workbook's records: refused or read, and nothing else.
    for (qsizetype size = 1536; size < good.size(); size += 97) {
        QByteArray cut = good.left(size);
        cut.resize(good.size(), '\0');
        const SheetReadResult read = SheetReader::read(write(QStringLiteral("cut.xls"), cut));
        if (!read.ok) EXPECT_FALSE(read.detail.isEmpty()) << size;
    }
}

TEST_F(UntrustedWorkbook, XlsxCellsFarOutCostOnlyWhatTheyHold) {
    // Rows holding one cell in the last column: the grid keeps one entry per cell, not a row
    // padded to 16,384 columns (which took hundreds of megabytes before).
    QByteArray rows;
    for (int r = 1; r <= 3000; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) +
                "\"><v>1</v></c></row>";
    rows += "<row r=\"1048576\"><c r=\"A1048576\" t=\"inlineStr\"><is><t>last</t></is></c></row>";
    ASSERT_TRUE(writeXlsx(path(QStringLiteral("far.xlsx")), rows));
    const long before = peakKilobytes();
    const SheetReadResult read = SheetReader::read(path(QStringLiteral("far.xlsx")));
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    EXPECT_LT(peakKilobytes() - before, 100 * 1024);
    EXPECT_EQ(read.grid.rowCount(), 1048576);
    EXPECT_EQ(read.grid.columnCount(), 16384);
    EXPECT_EQ(read.grid.cellCount(), 3001);
    EXPECT_EQ(read.grid.cell(3000, 16384), QStringLiteral("1"));
    EXPECT_EQ(read.grid.cell(1048576, 1), QStringLiteral("last"));
    EXPECT_TRUE(read.grid.cell(3000, 16383).isEmpty());
}

TEST_F(UntrustedWorkbook, XlsxPastTheLimitsIsRefusedNamingTheLimit) {
    QByteArray manyStrings;
    for (int i = 0; i <= SheetLimits::kMaxCells; ++i) manyStrings += "<si/>";
    QByteArray manyCells;
    for (int r = 1; r <= SheetLimits::kMaxCells / 16384 + 1; ++r) {
        manyCells += "<row>";
        for (int c = 0; c < 16384; ++c) manyCells += "<c><v>1</v></c>";
        manyCells += "</row>";
    }
    const QByteArray longText =
        "<si><t>" + QByteArray(SheetLimits::kMaxCharacters + 1, 'a') + "</t></si>";
    const struct {
        const char* what;
        QByteArray sheet;
        QByteArray strings;
        QString reason;
    } cases[] = {
        {"shared strings", "<row><c t=\"s\"><v>0</v></c></row>", manyStrings,
         SheetLimits::tooManyCellsMessage()},
        {"cells", manyCells, {}, SheetLimits::tooManyCellsMessage()},
        {"text", "<row><c t=\"s\"><v>0</v></c></row>", longText, SheetLimits::tooMuchTextMessage()},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeXlsx(path(QStringLiteral("big.xlsx")), c.sheet, c.strings)) << c.what;
        const SheetReadResult read = SheetReader::read(path(QStringLiteral("big.xlsx")));
        EXPECT_FALSE(read.ok) << c.what;
        EXPECT_EQ(read.reason, c.reason) << c.what;
        EXPECT_EQ(read.message(), QStringLiteral("打开失败！\n") + c.reason) << c.what;
    }
    EXPECT_TRUE(SheetLimits::tooManyCellsMessage().contains(QStringLiteral("1000000")));
}

TEST_F(UntrustedWorkbook, XlsxRowNumbersAndDatesAtTheirExtremes) {
    // Written with a date style so that 1E+300 would be a date if it could be one.
    const QByteArray styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    const struct {
        const char* what;
        QByteArray sheet;
        bool ok;
        Rows rows;
        int columns;
    } cases[] = {
        {"row 2147483647",
         "<row r=\"2147483647\"><c><v>1</v></c></row><row><c><v>2</v></c></row>",
         false,
         {},
         0},
        {"row past the last", "<row r=\"1048577\"><c><v>1</v></c></row>", false, {}, 0},
        {"last row, then one more", "<row r=\"1048576\"/><row><c><v>1</v></c></row>", false, {}, 0},
        {"column past the last",
         "<row><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>",
         false,
         {},
         0},
        {"dates beyond the calendar",
         "<row><c s=\"1\"><v>1E+300</v></c><c s=\"1\"><v>-1</v></c><c s=\"1\"><v>2958465</v></c>"
         "<c s=\"1\"><v>NaN</v></c></row>",
         true,
         {{"1E+300", "-1", "9999-12-31", "#NUM!"}},
         4},
    };
    for (const auto& c : cases) {
        const QString file = path(QStringLiteral("extreme.xlsx"));
        ASSERT_TRUE(zelta::exchange::test::writeXlsxParts(
            file,
            {{QStringLiteral("xl/workbook.xml"),
              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"s1\"/></sheets></workbook>"},
             {QStringLiteral("xl/_rels/workbook.xml.rels"),
              "<Relationships "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"s1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"st\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
              "Target=\"styles.xml\"/></Relationships>"},
             {QStringLiteral("xl/styles.xml"), styles},
             {QStringLiteral("xl/worksheets/sheet1.xml"),
              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              "<sheetData>" +
                  c.sheet + "</sheetData></worksheet>"}}));
        const SheetReadResult read = SheetReader::read(file);
        EXPECT_EQ(read.ok, c.ok) << c.what << ": " << read.detail.toStdString();
        if (c.ok) expectGrid(read.grid, c.rows, c.columns);
    }
}

TEST_F(UntrustedWorkbook, ReadingCanBeStoppedAndReportsItsProgress) {
    QByteArray rows;
    for (int r = 1; r <= 20000; ++r)
        rows +=
            "<row><c t=\"inlineStr\"><is><t>员工" + QByteArray::number(r) + "</t></is></c></row>";
    ASSERT_TRUE(writeXlsx(path(QStringLiteral("long.xlsx")), rows));
    const QString csv = write(QStringLiteral("long.csv"), QByteArray("a,b\n").repeated(1000));
    const QString xls =
        write(QStringLiteral("long.xls"), staffWorkbook(QString(30000, u'x')).file());
    for (const QString& file : {path(QStringLiteral("long.xlsx")), xls}) {
        SCOPED_TRACE(file.toStdString());
        int calls = 0;
        int last = -1;
        int total = 0;
        const SheetReadResult all = SheetReader::read(file, [&](int done, int of) {
            ++calls;
            EXPECT_GE(done, last);
            EXPECT_LE(done, of);
            last = done;
            total = of;
            return true;
        });
        ASSERT_TRUE(all.ok) << all.detail.toStdString();
        EXPECT_GE(calls, 2);
        EXPECT_EQ(last, total);

        const SheetReadResult stopped = SheetReader::read(file, [](int, int) { return false; });
        EXPECT_FALSE(stopped.ok);
        EXPECT_TRUE(stopped.cancelled);
    }
    EXPECT_TRUE(SheetReader::read(csv, [](int, int) { return false; }).ok);  // read at once
}

TEST_F(UntrustedWorkbook, AnUnclosedQuoteNamesItsLine) {
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"a,b\n\"c,d\ne,f\n", 2},
        {"a\r\n\"x\ny\",z\r\n\"open", 4},
        {"\"", 1},
    };
    for (const auto& c : cases) {
        const SheetReadResult read = DelimitedTextReader::parse(QString::fromUtf8(c.text), u',');
        EXPECT_FALSE(read.ok) << c.text;
        EXPECT_EQ(read.message(),
                  QStringLiteral("打开失败！\n第%1行的引号没有配对的结束引号。").arg(c.line))
            << c.text;
    }
}

TEST_F(UntrustedWorkbook, WrittenTextComesBackAsWrittenOrCutWithNotice) {
    const QString tooLong = QString(32766, u'x') + QStringLiteral("𠮷tail");
    SheetBuilder sheet;
    sheet.setText(1, 1, QStringLiteral("_x0041_ and _x005F_ and _x00"));
    sheet.setText(1, 2, QStringLiteral("\x01控制\t字符\r"));
    sheet.setText(2, 1, tooLong);
    sheet.setText(3, 3, QString(40000, u'y'));
    sheet.setText(4, 1, QString(32767, u'z'));
    const SaveOutcome saved = sheet.save(path(QStringLiteral("texts.xlsx")));
    ASSERT_TRUE(saved.ok()) << saved.detail.toStdString();
    EXPECT_EQ(saved.truncatedCells, (QStringList{QStringLiteral("A2"), QStringLiteral("C3")}));
    EXPECT_EQ(saved.notice(),
              QStringLiteral("以下单元格的文字超过32767个字符，只保存了前32767个字符：A2、C3"));

    const SheetReadResult read = SheetReader::read(path(QStringLiteral("texts.xlsx")));
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    EXPECT_EQ(read.grid.cell(1, 1), QStringLiteral("_x0041_ and _x005F_ and _x00"));
    EXPECT_EQ(read.grid.cell(1, 2), QStringLiteral("\x01控制\t字符\r"));
    EXPECT_EQ(read.grid.cell(2, 1), QString(32766, u'x'));  // never half a surrogate pair
    EXPECT_EQ(read.grid.cell(3, 3), QString(32767, u'y'));
    EXPECT_EQ(read.grid.cell(4, 1), QString(32767, u'z'));
}
