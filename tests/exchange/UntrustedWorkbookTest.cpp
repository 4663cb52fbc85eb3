// Workbooks from outside: what the readers make of crafted, oversized and damaged files, of
// the values old .xls workbooks keep (formula results, long texts, the active sheet), and
// what a written workbook does with text the file format cannot hold as it is.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "ChildRun.h"
#include "ExchangeTestUtil.h"
#include "WorkbookBytes.h"
#include "exchange/DelimitedTextReader.h"
#include "exchange/SheetBuilder.h"
#include "exchange/SheetReader.h"
#include "exchange/ZipArchive.h"

using namespace zelta::exchange;
using zelta::exchange::test::ChildRun;
using zelta::exchange::test::expectGrid;
using zelta::exchange::test::kSharedStringsPart;
using zelta::exchange::test::kSheetPart;
using zelta::exchange::test::putU16;
using zelta::exchange::test::record;
using zelta::exchange::test::RepeatedPart;
using zelta::exchange::test::Rows;
using zelta::exchange::test::runInChild;
using zelta::exchange::test::unicodeString;
using zelta::exchange::test::writeXlsx;
using zelta::exchange::test::writeXlsxParts;
using zelta::exchange::test::XlsBook;
using zelta::exchange::test::XlsSheet;
using zelta::exchange::test::xlsxParts;

namespace {

// Fixture for every test below. Each test gets a fresh QTemporaryDir, removed with the fixture, so
// a file written under a name in one test never reaches another.
class UntrustedWorkbook : public ::testing::Test {
  protected:
    // Only joins the name to the temporary directory; no file is created here.
    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes the bytes and returns the path for a reader. QFile's WriteOnly truncates, so reusing
    // a name such as "bad.xls" in a loop replaces the earlier content. The QFile closes when it
    // goes out of scope, before the caller opens the path. A failed open is recorded as a failed
    // expectation, and the path is still returned.
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    QTemporaryDir dir;
};

// Peak resident size of the whole test process as getrusage reports it, in kilobytes on Linux. It
// is a high-water mark, so the difference of two readings shows only how far a read pushed the
// peak above every earlier one.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A staff sheet as an old workbook keeps it: the second sheet active, a birth date and a sex
// computed by formulas, a remark longer than one record holds.
XlsBook staffWorkbook(const QString& longRemark) {
    XlsBook book;
    // Custom number format 164, a date code; XF 1 points at it.
    book.formats = {{164, QStringLiteral("yyyy\\-mm\\-dd")}};
    // The number format of XF 0 to 3 in order: XF 1 the custom code, XF 2 built-in format 14, XF 3
    // built-in format 20. The cells below choose an XF with their last argument.
    book.xfFormats = {0, 164, 14, 20};
    book.strings = {QStringLiteral("员工编号"), QStringLiteral("姓名"), QStringLiteral("张三"),
                    longRemark, QString(9000, u'x')};
    // The first sheet in the file but not the active one; its text must not appear in a read of
    // this book.
    XlsSheet notes(QStringLiteral("Notes"));
    notes.label(0, 0, QStringLiteral("not this sheet"));
    XlsSheet staff(QStringLiteral("Staff"));
    // Row 0 is the header, both texts taken from shared strings 0 and 1.
    staff.shared(0, 0, 0).shared(0, 1, 1);
    // Written as a label so the leading zeros of "0012" stay text.
    staff.label(1, 0, QStringLiteral("0012")).shared(1, 1, 2);
    // XF 1 gives the custom date format. Serial 31113 is 1985-01-01 (31048) plus 65 days, the date
    // the test expects.
    staff.formulaNumber(1, 2, 31113, 1);            // =DATE(1985,3,7)
    staff.formulaText(1, 3, QStringLiteral("男"));  // =IF(MOD(...),"男","女")
    // Read back as the text TRUE.
    staff.formulaBool(1, 4, true);
    // Shared strings 3 and 4, the long remark and 9,000 narrow characters, so both wide and narrow
    // strings cross CONTINUE records.
    staff.shared(1, 5, 3).shared(1, 6, 4);
    staff.number(2, 0, 1e300, 2);  // a date cell no calendar holds
    // rk stores -7 as an integer shifted left by two with the integer flag set; mulRk puts 1, 2
    // and 3 into columns 2 to 4 of the same row.
    staff.rk(2, 1, -7).mulRk(2, 2, {1, 2, 3});
    // 0.75 of a day under XF 3 is read as the time 18:00:00.
    staff.number(2, 5, 0.75, 3);
    // A boolean false, then error code 0x07 with the error flag set, which the test expects as
    // #DIV/0!.
    staff.boolErr(3, 0, 0, false).boolErr(3, 1, 0x07, true);
    book.sheets = {notes, staff};
    // Selects Staff, the second sheet; stream() writes this index into the 0x003D record, and the
    // reader must return that sheet.
    book.activeSheet = 1;
    return book;
}

}  // namespace

TEST_F(UntrustedWorkbook, XlsGivesFormulaResultsLongTextsAndTheActiveSheet) {
    // 20,000 characters: several records of shared strings, cut inside the text.
    const QString longRemark = QString(19999, u'长') + QStringLiteral("尾");
    // The book is read twice, with records cut at 8,224 data bytes and then at 1,000, so the
    // strings break at different places. 20,000 wide characters take 40,000 bytes, several records
    // in either case.
    for (int maxRecord : {8224, 1000}) {
        SCOPED_TRACE(maxRecord);
        // A fresh book each pass; only the record size differs.
        XlsBook book = staffWorkbook(longRemark);
        book.maxRecordData = maxRecord;
        const SheetReadResult read =
            SheetReader::read(write(QStringLiteral("staff.xls"), book.file()));
        ASSERT_TRUE(read.ok) << read.detail.toStdString();
        // Grid rows and columns count from 1. Only the active sheet is read, so the Notes text is
        // absent.
        const Rows rows{
            {"员工编号", "姓名"},
            {"0012", "张三", "1985-03-07", "男", "TRUE", longRemark, QString(9000, u'x')},
            {"1E+300", "-7", "1", "2", "3", "18:00:00"},
            {"FALSE", "#DIV/0!"},
        };
        // Seven columns, the width of the longest row.
        expectGrid(read.grid, rows, 7);
    }
}

TEST_F(UntrustedWorkbook, FormulaTextsAsSavedAndUnreadableResultsMarked) {
    // Results kept in a STRING record, wherever Excel puts it; results that cannot be read are
    // marked as such and left empty, never given a stand-in value.
    const QByteArray text = XlsSheet::kTextResult;
    // Turns a hex literal into the eight saved-result bytes a FORMULA record carries.
    auto result = [](const char* hex) { return QByteArray::fromHex(hex); };
    QByteArray continued;  // six characters, three in the STRING record and three after
    putU16(continued, 6);
    // Flag byte 0 marks 8-bit characters. The CONTINUE record in the "text continued" case starts
    // with its own flag byte before "def".
    continued += QByteArray(1, '\0') + "abc";
    // One formula per case: its saved result bytes, the records written right after the FORMULA
    // record, the value expected, and whether the cell must be marked unreadable.
    const struct {
        const char* what;
        QByteArray result;
        QByteArray after;
        QString value;
        bool unreadable;
    } cases[] = {
        {"text", text, record(0x0207, unicodeString(QStringLiteral("钱九"))),
         QStringLiteral("钱九"), false},
        {"text after a shared formula", text,
         record(0x04BC, QByteArray(10, '\0')) +
             record(0x0207, unicodeString(QStringLiteral("0500"))),
         QStringLiteral("0500"), false},
        {"text continued", text,
         record(0x0207, continued) + record(0x003C, QByteArray(1, '\0') + "def"),
         QStringLiteral("abcdef"), false},
        {"empty text", result("030000000000FFFF"), {}, QString(), false},
        {"an error", result("020007000000FFFF"), {}, QStringLiteral("#DIV/0!"), false},
        {"no STRING record", text, record(0x0208, QByteArray(16, '\0')), QString(), true},
        {"STRING record cut short", text, record(0x0207, result("0A0000616263")), QString(), true},
        {"a result of no known kind", result("070000000000FFFF"), {}, QString(), true},
        {"an error of no known code", result("020099000000FFFF"), {}, QString(), true},
    };
    XlsSheet sheet(QStringLiteral("S"));
    int row = 0;
    // Case i goes to row i, column 1 in file terms, and is read back as grid row i + 1, column 2.
    for (const auto& c : cases) sheet.formulaResult(row++, 1, c.result, c.after);
    XlsBook book;
    book.sheets = {sheet};
    const SheetReadResult read =
        SheetReader::read(write(QStringLiteral("formulas.xls"), book.file()));
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    // Grid rows count from 1.
    row = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(read.grid.cell(row, 2), c.value) << c.what;
        EXPECT_EQ(read.grid.isUnreadable(row, 2), c.unreadable) << c.what;
        ++row;
    }
    // The four cases whose unreadable flag is true.
    EXPECT_EQ(read.grid.unreadableCount(), 4);
    // Nine rows: the last case is unreadable and empty, yet it still counts as a row.
    EXPECT_EQ(read.grid.rowCount(), static_cast<int>(std::size(cases)));

    // In an .xlsx: a formula saved without its result.
    ASSERT_TRUE(writeXlsx(path(QStringLiteral("formulas.xlsx")),
                          "<row><c t=\"str\"><f>A2&amp;\"x\"</f><v>钱九</v></c>"
                          "<c t=\"str\"><f>A2&amp;\"x\"</f></c><c><f>1+1</f><v>2</v></c></row>"));
    const SheetReadResult xlsx = SheetReader::read(path(QStringLiteral("formulas.xlsx")));
    ASSERT_TRUE(xlsx.ok) << xlsx.detail.toStdString();
    // Three cells: saved text, a formula with no <v>, and a number formula with its value 2.
    expectGrid(xlsx.grid, {{"钱九", "", "2"}}, 3);
    EXPECT_FALSE(xlsx.grid.isUnreadable(1, 1));
    // Column 2 is the formula saved without a result: empty but marked, unlike the first cell,
    // whose saved text is read.
    EXPECT_TRUE(xlsx.grid.isUnreadable(1, 2));
}

TEST_F(UntrustedWorkbook, DamagedXlsIsRefusedNeverACrash) {
    // A well-formed book; each case overwrites a few bytes at an offset that compoundFile lays
    // out, keeping the file size.
    const QByteArray good = staffWorkbook(QStringLiteral("备注")).file();
    // replace() with the patch's own length, so no later byte moves.
    auto patched = [&good](qsizetype at, const QByteArray& bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    // Four 0xFF bytes.
    const QByteArray all = QByteArray::fromHex("FFFFFFFF");
    // Offsets follow compoundFile: 0x1E is the sector shift, 0x2C the count of allocation table
    // sectors, 0x30 the first directory sector, 0x4C the header's first allocation table entry.
    // Sector s starts at byte 512 × (s + 1), so the table sits at 512, the directory at 1024 and
    // the stream at 1536.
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
    // In this book, entry 3 of the table links the stream's second sector, so pointing it at 3
    // loops. The Workbook entry is 128 bytes into the directory with its size at 0x78, and 1536 +
    // 2 is the first record's length. Every case must give the same refusal message.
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
    // 3,000 rows, each with one cell in column XFD (16,384), then one text cell in row 1,048,576.
    for (int r = 1; r <= 3000; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) +
                "\"><v>1</v></c></row>";
    rows += "<row r=\"1048576\"><c r=\"A1048576\" t=\"inlineStr\"><is><t>last</t></is></c></row>";
    ASSERT_TRUE(writeXlsx(path(QStringLiteral("far.xlsx")), rows));
    // Taken just before the read, so the bound below covers the read alone.
    const long before = peakKilobytes();
    const SheetReadResult read = SheetReader::read(path(QStringLiteral("far.xlsx")));
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    // Under 100 MB of growth above the earlier peak.
    EXPECT_LT(peakKilobytes() - before, 100 * 1024);
    EXPECT_EQ(read.grid.rowCount(), 1048576);
    EXPECT_EQ(read.grid.columnCount(), 16384);
    // 3,001 cells: one per far row, plus the last-row text.
    EXPECT_EQ(read.grid.cellCount(), 3001);
    EXPECT_EQ(read.grid.cell(3000, 16384), QStringLiteral("1"));
    EXPECT_EQ(read.grid.cell(1048576, 1), QStringLiteral("last"));
    // The neighbour of a filled cell reads empty without a stored entry.
    EXPECT_TRUE(read.grid.cell(3000, 16383).isEmpty());
}

TEST_F(UntrustedWorkbook, XlsxPastTheLimitsIsRefusedNamingTheLimit) {
    QByteArray manyStrings;
    // One more empty shared-string item than kMaxCells.
    for (int i = 0; i <= SheetLimits::kMaxCells; ++i) manyStrings += "<si/>";
    QByteArray manyCells;
    // Values that differ, as a real sheet's do (a million copies of one cell would pack so
    // tightly that the element limit of so small a file would stop it first).
    for (int r = 1; r <= SheetLimits::kMaxCells / 16384 + 1; ++r) {
        manyCells += "<row>";
        for (int c = 0; c < 16384; ++c)
            manyCells +=
                "<c><v>" + QByteArray::number((r * 16384 + c) * 2654435761u % 1000003) + "</v></c>";
        manyCells += "</row>";
    }
    // Strings as long as a cell holds, more of them than the text of a sheet may add up to.
    const QByteArray longText =
        ("<si><t>" + QByteArray(SheetLimits::kMaxCellText, 'a') + "</t></si>")
            .repeated(SheetLimits::kMaxCharacters / SheetLimits::kMaxCellText + 1);
    // Each case: the sheet's <sheetData> content, the shared-string items, and the reason the
    // refusal must carry.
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
        // writeXlsx truncates the zip, so each case starts from an empty file of the same name.
        ASSERT_TRUE(writeXlsx(path(QStringLiteral("big.xlsx")), c.sheet, c.strings)) << c.what;
        const SheetReadResult read = SheetReader::read(path(QStringLiteral("big.xlsx")));
        EXPECT_FALSE(read.ok) << c.what;
        EXPECT_EQ(read.reason, c.reason) << c.what;
        // message() puts the reason on a second line after the general refusal.
        EXPECT_EQ(read.message(), QStringLiteral("打开失败！\n") + c.reason) << c.what;
    }
    // The message spells the limit out in digits.
    EXPECT_TRUE(SheetLimits::tooManyCellsMessage().contains(QStringLiteral("1000000")));
}

// The reading of `file` in a child process: what it cost, and its detail and reason.
static ChildRun readInChild(const QString& file) {
    // The answer has two lines: "ok" or the detail, then the reason. The ChildRun also carries how
    // the child ended, its peak memory and its CPU time.
    return runInChild([&file] {
        const SheetReadResult read = SheetReader::read(file);
        return (read.ok ? QByteArray("ok") : read.detail.toUtf8()) + '\n' + read.reason.toUtf8();
    });
}

TEST_F(UntrustedWorkbook, XlsxBombsAreRefusedBeforeTheirMemoryIsTaken) {
    // Each a file of a few hundred kilobytes that unpacks to half a gigabyte of XML. The XML
    // reader would hold a whole text, tag or comment before answering, and parse every empty
    // element; these are refused while the part streams, naming the limit.
    constexpr qint64 kHalfBillion = 500'000'000;
    const QByteArray sheetHead =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>";
    const QByteArray sheetTail = "</sheetData></worksheet>";
    const QByteArray stringsHead =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // The reason most bombs expect: one run of text, attribute, comment or white space that is too
    // long.
    const QString longRun = SheetLimits::xmlRunTooLongMessage();
    // The comment unit "a->" never contains "--", so the comment stays open until the tail's
    // "-->". The 4-byte "<x/>" runs 125,000,000 times. The last unit is 1,000 bytes, repeated
    // 500,000 times, with gaps of only 996 spaces. An empty reason picks the element limit and
    // "size" the part size limit.
    const struct {
        const char* what;
        QByteArray part;
        RepeatedPart bytes;
        QString reason;
    } cases[] = {
        {"a cell of 500 million characters",
         kSheetPart,
         {sheetHead + "<row><c t=\"str\"><v>", "a", kHalfBillion, "</v></c></row>" + sheetTail},
         longRun},
        {"a shared string of 500 million characters",
         kSharedStringsPart,
         {stringsHead + "<si><t>", "a", kHalfBillion, "</t></si></sst>"},
         longRun},
        {"500 MB of white space", kSheetPart, {sheetHead, " ", kHalfBillion, sheetTail}, longRun},
        {"an attribute of 500 million characters",
         kSheetPart,
         {sheetHead + "<row><c r=\"A1\" x=\"", "a", kHalfBillion,
          "\"><v>1</v></c></row>" + sheetTail},
         longRun},
        {"a comment of 500 million characters",
         kSheetPart,
         {sheetHead + "<!--", "a->", kHalfBillion / 3, "-->" + sheetTail},
         longRun},
        {"125 million empty elements",
         kSheetPart,
         {sheetHead, "<x/>", kHalfBillion / 4, sheetTail},
         {}},
        {"500 MB of white space between elements",
         kSheetPart,
         {sheetHead, "<x/>" + QByteArray(996, ' '), kHalfBillion / 1000, sheetTail},
         QStringLiteral("size")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("bomb.xlsx"));
        // The base parts are written first. The repeated part shares a name with xlsxParts' sheet
        // or shared strings and, added with ZIP_FL_OVERWRITE, replaces it.
        ASSERT_TRUE(writeXlsxParts(file, xlsxParts("<row><c t=\"s\"><v>0</v></c></row>", "<si/>"),
                                   {{QString::fromLatin1(c.part), c.bytes}}));
        // Whatever it unpacks to, the file stays under 2.5 MB.
        EXPECT_LT(QFileInfo(file).size(), 2'500'000);
        const ChildRun run = readInChild(file);
        ASSERT_TRUE(run.finished) << "the child ended by signal " << run.signal;
        const QList<QByteArray> answer = run.output.split('\n');
        // The element limit of a part as small as this one in the file.
        const qint64 packed = ZipArchive(file).packedSize(QString::fromLatin1(c.part));
        const QString reason =
            c.reason.isEmpty()
                ? SheetLimits::tooManyElementsMessage(SheetLimits::xmlElementLimit(packed))
            : c.reason == u"size"
                ? SheetLimits::partTooLargeMessage(SheetLimits::partSizeLimit(packed))
                : c.reason;
        // Field 0 of the answer is the detail, shown when the reason differs.
        EXPECT_EQ(QString::fromUtf8(answer.value(1)), reason) << answer.value(0).toStdString();
        // The refusal must come within 48 MB of peak and one second of CPU, though the part
        // unpacks to 500 MB.
        EXPECT_LT(run.peakKb, 48 * 1024);
        EXPECT_LT(run.cpuSeconds, 1.0);
        // Printed for the log; nothing is checked here.
        std::printf("[ measured ] %s: %lld KB packed, peak %ld KB, %.3f s\n", c.what,
                    static_cast<long long>(QFileInfo(file).size() / 1024), run.peakKb,
                    run.cpuSeconds);
    }
}

TEST_F(UntrustedWorkbook, XlsxTextsUpToWhatACellHolds) {
    // The full 32,767 characters of a cell are read however they are written (the widest
    // escape takes seven bytes a character); one more is refused, naming the limit.
    const auto full = [](QByteArray unit, int count) { return unit.repeated(count); };
    const int most = SheetLimits::kMaxCellText;
    // "&amp;" is one character in five bytes. The runs case adds a one-character run "b" to most -
    // 1 characters, exactly the limit. Each "one too long" case holds most + 1 characters, the
    // number cell included.
    const struct {
        const char* what;
        QByteArray sheet;
        QByteArray strings;
        int length;  // of cell A1 when read; 0 when refused
    } cases[] = {
        {"inline text",
         "<row><c t=\"inlineStr\"><is><t>" + full("a", most) + "</t></is></c></row>",
         {},
         most},
        {"formula text",
         "<row><c t=\"str\"><v>" + full("_x000D_", most) + "</v></c></row>",
         {},
         most},
        {"shared string in runs", "<row><c t=\"s\"><v>0</v></c></row>",
         "<si><r><t>" + full("&amp;", most - 1) + "</t></r><r><t>b</t></r></si>", most},
        {"inline text one too long",
         "<row><c t=\"inlineStr\"><is><t>" + full("a", most + 1) + "</t></is></c></row>",
         {},
         0},
        {"formula text one too long",
         "<row><c t=\"str\"><v>" + full("a", most + 1) + "</v></c></row>",
         {},
         0},
        {"number cell one too long", "<row><c><v>" + full("x", most + 1) + "</v></c></row>", {}, 0},
        {"shared string one too long", "<row><c t=\"s\"><v>0</v></c></row>",
         "<si><r><t>" + full("a", most) + "</t></r><r><t>b</t></r></si>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeXlsx(path(QStringLiteral("texts.xlsx")), c.sheet, c.strings));
        const SheetReadResult read = SheetReader::read(path(QStringLiteral("texts.xlsx")));
        // A length of 0 marks a case that must be refused.
        if (c.length > 0) {
            ASSERT_TRUE(read.ok) << read.detail.toStdString();
            // Cell A1 is grid row 1, column 1.
            EXPECT_EQ(read.grid.cell(1, 1).size(), c.length);
        } else {
            EXPECT_FALSE(read.ok);
            EXPECT_EQ(read.reason, SheetLimits::cellTextTooLongMessage());
            // The reason names the limit in digits.
            EXPECT_TRUE(read.reason.contains(QStringLiteral("32767")));
        }
    }
}

TEST_F(UntrustedWorkbook, XlsSharedStringsAreCountedAcrossAllTheirTables) {
    // Twenty tables of a million empty strings each, 60 MB: every table alone is within the
    // limit, all of them together are twenty times over it.
    XlsBook book;
    // An empty string takes 3 bytes (count and flag), so one table costs 3 × kMaxCells bytes.
    // Twenty tables make 60 MB when kMaxCells is a million.
    book.strings = QStringList(SheetLimits::kMaxCells, QString());
    // stream() repeats the whole SST with its CONTINUE records this many times in a row.
    book.sharedStringTables = 20;
    XlsSheet sheet(QStringLiteral("S"));
    // One cell, pointing at string 0, so the sheet itself is tiny.
    sheet.shared(0, 0, 0);
    book.sheets = {sheet};
    const QString file = write(QStringLiteral("tables.xls"), book.file());
    book.strings.clear();
    const ChildRun run = readInChild(file);
    ASSERT_TRUE(run.finished) << "the child ended by signal " << run.signal;
    // Field 1 of the child's answer is the reason.
    EXPECT_EQ(QString::fromUtf8(run.output.split('\n').value(1)),
              SheetLimits::tooManyCellsMessage())
        << run.output.toStdString();
    // The file itself is held twice (the file and its workbook stream): 120 MB of the peak.
    EXPECT_LT(run.peakKb, 200 * 1024);
    EXPECT_LT(run.cpuSeconds, 1.0);
    std::printf("[ measured ] 20 string tables: %lld KB, peak %ld KB, %.3f s\n",
                static_cast<long long>(QFileInfo(file).size() / 1024), run.peakKb, run.cpuSeconds);

    // One string longer than a cell holds.
    XlsBook longString;
    // One character past kMaxCellText; the file is small, so it is read in this process.
    longString.strings = {QString(SheetLimits::kMaxCellText + 1, u'x')};
    // Reuses the one-cell sheet pointing at string 0.
    longString.sheets = {sheet};
    const SheetReadResult read =
        SheetReader::read(write(QStringLiteral("long.xls"), longString.file()));
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.reason, SheetLimits::cellTextTooLongMessage());
}

TEST_F(UntrustedWorkbook, XlsxRowNumbersAndDatesAtTheirExtremes) {
    // Written with a date style so that 1E+300 would be a date if it could be one.
    const QByteArray styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    // A row without r follows the one before, so after row 2147483647 the next passes the int
    // range, and after 1,048,576 it would be 1,048,577. A cell without r after XFD would be column
    // 16,385. 2958465 reads as 9999-12-31, 1E+300 and -1 stay numbers, and NaN becomes #NUM!.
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
        // The parts are spelled out rather than taken from xlsxParts, because this workbook needs
        // a styles part and its relationship.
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
        // The detail is printed when ok differs from the case.
        EXPECT_EQ(read.ok, c.ok) << c.what << ": " << read.detail.toStdString();
        if (c.ok) expectGrid(read.grid, c.rows, c.columns);
    }
}

TEST_F(UntrustedWorkbook, ReadingCanBeStoppedAndReportsItsProgress) {
    QByteArray rows;
    // 20,000 rows of inline text, long enough for more than one progress report.
    for (int r = 1; r <= 20000; ++r)
        rows +=
            "<row><c t=\"inlineStr\"><is><t>员工" + QByteArray::number(r) + "</t></is></c></row>";
    ASSERT_TRUE(writeXlsx(path(QStringLiteral("long.xlsx")), rows));
    // 1,000 lines of "a,b".
    const QString csv = write(QStringLiteral("long.csv"), QByteArray("a,b\n").repeated(1000));
    // A 30,000-character remark makes the .xls stream long.
    const QString xls =
        write(QStringLiteral("long.xls"), staffWorkbook(QString(30000, u'x')).file());
    for (const QString& file : {path(QStringLiteral("long.xlsx")), xls}) {
        SCOPED_TRACE(file.toStdString());
        int calls = 0;
        int last = -1;
        int total = 0;
        // The callback gets the units done and the total. Done must never go back or pass the
        // total; returning true lets the read go on.
        const SheetReadResult all = SheetReader::read(file, [&](int done, int of) {
            ++calls;
            EXPECT_GE(done, last);
            EXPECT_LE(done, of);
            last = done;
            total = of;
            return true;
        });
        ASSERT_TRUE(all.ok) << all.detail.toStdString();
        // At least two reports, a start and an end.
        EXPECT_GE(calls, 2);
        EXPECT_EQ(last, total);

        // Returning false at the first report stops the read: not ok, and flagged cancelled rather
        // than left as a plain failure.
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
        // Parsed from text already in memory, with a comma as the delimiter.
        const SheetReadResult read = DelimitedTextReader::parse(QString::fromUtf8(c.text), u',');
        EXPECT_FALSE(read.ok) << c.text;
        // The message names the line where the unclosed quote opens, even when the text runs on
        // past it.
        EXPECT_EQ(read.message(),
                  QStringLiteral("打开失败！\n第%1行的引号没有配对的结束引号。").arg(c.line))
            << c.text;
    }
}

TEST_F(UntrustedWorkbook, WrittenTextComesBackAsWrittenOrCutWithNotice) {
    // 32,766 x, then 𠮷 as a surrogate pair and "tail": 32,772 UTF-16 units. A cut at 32,767 would
    // fall between the pair's halves.
    const QString tooLong = QString(32766, u'x') + QStringLiteral("𠮷tail");
    SheetBuilder sheet;
    // Text that looks like the format's _xHHHH_ escapes must come back literally, not decoded.
    sheet.setText(1, 1, QStringLiteral("_x0041_ and _x005F_ and _x00"));
    // A control character, a tab and a carriage return must come back unchanged.
    sheet.setText(1, 2, QStringLiteral("\x01控制\t字符\r"));
    sheet.setText(2, 1, tooLong);
    // 40,000 characters, to be cut to 32,767.
    sheet.setText(3, 3, QString(40000, u'y'));
    // Exactly at the limit: kept whole and not listed.
    sheet.setText(4, 1, QString(32767, u'z'));
    const SaveOutcome saved = sheet.save(path(QStringLiteral("texts.xlsx")));
    ASSERT_TRUE(saved.ok()) << saved.detail.toStdString();
    // setText takes row, then column, from 1: (2, 1) is A2 and (3, 3) is C3.
    EXPECT_EQ(saved.truncatedCells, (QStringList{QStringLiteral("A2"), QStringLiteral("C3")}));
    // The notice names the limit, then the cut cells joined by "、".
    EXPECT_EQ(saved.notice(),
              QStringLiteral("以下单元格的文字超过32767个字符，只保存了前32767个字符：A2、C3"));

    const SheetReadResult read = SheetReader::read(path(QStringLiteral("texts.xlsx")));
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    EXPECT_EQ(read.grid.cell(1, 1), QStringLiteral("_x0041_ and _x005F_ and _x00"));
    EXPECT_EQ(read.grid.cell(1, 2), QStringLiteral("\x01控制\t字符\r"));
    // The whole pair is dropped, one unit short of the limit.
    EXPECT_EQ(read.grid.cell(2, 1), QString(32766, u'x'));  // never half a surrogate pair
    EXPECT_EQ(read.grid.cell(3, 3), QString(32767, u'y'));
    EXPECT_EQ(read.grid.cell(4, 1), QString(32767, u'z'));
}
