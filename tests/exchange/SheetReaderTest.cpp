/*
 * Checks SheetReader against committed fixtures and crafted bytes: xlsx, xls and delimited text
 * (UTF-8, GB18030 and tab-separated) are each read into a grid of display strings, which is
 * compared with the expected rows. The file's kind is found from its content, not its extension.
 * Every unreadable input gives the same result: ok false, a fixed user message, a non-empty detail
 * and an empty grid. A workbook that is valid but empty is read successfully as a grid with no
 * rows.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ExchangeTestUtil.h"
#include "exchange/SheetBuilder.h"
#include "exchange/SheetReader.h"

using namespace zelta::exchange;
using zelta::exchange::test::expectGrid;
using zelta::exchange::test::fixturePath;
using zelta::exchange::test::Rows;

namespace {

// lo_source.csv as a spreadsheet shows it: dates in the date columns, numbers in General.
const Rows& libreOfficeRows() {
    // Leading zeros in 员工编号 survive because those cells are text. Row 5 is empty, and row 6 has a
    // value only in column 10, so the grid is 10 columns wide.
    static const Rows rows{
        {"员工编号", "姓名", "性别", "出生日期", "证件号码", "身高", "手机", "备注", "来公司时间"},
        {"0012", "张三", "男", "1985-03-07", "110101198503070012", "175.5", "13800138000",
         "他说：\"你好\"", "2005-09-01"},
        {"0100", "李四", "女", "1990-12-31", "", "160"},
        {"A-7", "王五", "", "2001-01-01", "X123", "0.1", "", "有逗号,在内"},
        {},
        {"", "", "", "", "", "", "", "", "", "尾"},
    };
    return rows;
}

const Rows& staffTextRows() {
    // The same rows must come from every text encoding and delimiter. Quoted fields keep their
    // commas, doubled quotes and embedded newline, and 𠮷 lies outside the Basic Multilingual
    // Plane.
    static const Rows rows{
        {"员工编号", "姓名", "性别", "出生日期(如:2005-09-01)", "备注"},
        {"0012", "张三", "男", "1985-03-07", "含逗号,和\"引号\""},
        {"0100", "𠮷野", "女", "", "两行\n文字"},
        {},
        {"A-7", "王五", "", "2001-01-01"},
    };
    return rows;
}

QByteArray fixtureBytes(const QString& name) {
    QFile f(fixturePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(SheetReader, ReadsWorkbooksWrittenByLibreOffice) {
    for (const QString name : {"lo_written.xlsx", "lo_written.xls"}) {
        SCOPED_TRACE(name.toStdString());
        const SheetReadResult read = SheetReader::read(fixturePath(name));
        ASSERT_TRUE(read.ok) << read.detail.toStdString();
        expectGrid(read.grid, libreOfficeRows(), 10);
    }
}

TEST(SheetReader, ReadsWhatOtherXlsxWritersProduce) {
    // handmade.xlsx: see the fixture folder's README for what each cell exercises.
    const SheetReadResult read = SheetReader::read(fixturePath(QStringLiteral("handmade.xlsx")));
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    const Rows rows{
        {"工号", "姓名", "AB"},
        {"0012", "TRUE", "#DIV/0!", "2005-09-01", "12:00:00", "1904-01-01", "12345", "0.0015"},
        {},
        {},
        {"", "", "行一\r行二", "", "0.3", "-3"},
    };
    expectGrid(read.grid, rows, 8);
}

TEST(SheetReader, ReadsDelimitedTextInEitherEncoding) {
    for (const QString name : {"staff_utf8.csv", "staff_gb18030.csv", "staff_tab.txt"}) {
        SCOPED_TRACE(name.toStdString());
        const SheetReadResult read = SheetReader::read(fixturePath(name));
        ASSERT_TRUE(read.ok) << read.detail.toStdString();
        expectGrid(read.grid, staffTextRows(), 5);
    }
}

TEST(SheetReader, RecognisesTheKindByContentNotByName) {
    QTemporaryDir dir;
    // Each fixture is copied under the other kind's extension; reading must still give the same
    // grid.
    const QString xlsxAsXls = dir.filePath(QStringLiteral("saved-as.xls"));
    const QString xlsAsXlsx = dir.filePath(QStringLiteral("saved-as.xlsx"));
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("lo_written.xlsx")), xlsxAsXls));
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("lo_written.xls")), xlsAsXlsx));
    for (const QString& path : {xlsxAsXls, xlsAsXlsx}) {
        const SheetReadResult read = SheetReader::read(path);
        ASSERT_TRUE(read.ok) << read.detail.toStdString();
        expectGrid(read.grid, libreOfficeRows(), 10);
    }
}

TEST(SheetReader, RefusesWhatIsNoReadableSheet) {
    QTemporaryDir dir;
    const QByteArray xlsx = fixtureBytes(QStringLiteral("lo_written.xlsx"));
    const QByteArray xls = fixtureBytes(QStringLiteral("lo_written.xls"));
    ASSERT_FALSE(xlsx.isEmpty());
    ASSERT_FALSE(xls.isEmpty());

    // The sheet's compressed data overwritten: the checksum no longer matches.
    QByteArray damaged = xlsx;
    const QByteArray sheetName("xl/worksheets/sheet1.xml");
    const qsizetype name = damaged.indexOf(sheetName);
    ASSERT_GE(name, 30);
    const auto word = [&damaged](qsizetype at) {
        return static_cast<uchar>(damaged[at]) | (static_cast<uchar>(damaged[at + 1]) << 8);
    };
    const qsizetype header = name - 30;
    // A zip local file header has 30 fixed bytes, with the 16-bit little-endian name length at
    // offset 26 and the extra-field length at 28; the member's data starts after both. Forty bytes
    // from 40 bytes into the data are then altered.
    const qsizetype data = header + 30 + word(header + 26) + word(header + 28);
    for (qsizetype i = data + 40; i < data + 80; ++i)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);

    // A compound document without a workbook stream, as an encrypted .xlsx is.
    QByteArray noWorkbook = xls;
    const QByteArray workbookName = QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    ASSERT_GE(noWorkbook.indexOf(workbookName), 0);
    // The name is UTF-16LE and the replacement has the same length, so only the stream's name
    // changes and the file layout stays as it was.
    noWorkbook.replace(workbookName, QByteArray("P\0a\0c\0k\0a\0g\0e\0s\0", 16));

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.xlsx", QByteArray()},
        {"empty.csv", QByteArray()},
        {"half.xlsx", xlsx.left(xlsx.size() / 2)},
        {"no-end.xlsx", xlsx.left(xlsx.size() - 1)},
        {"damaged.xlsx", damaged},
        {"half.xls", xls.left(xls.size() / 2)},
        {"no-workbook.xls", noWorkbook},
        {"picture.xls", QByteArray::fromHex("89504E470D0A1A0A0000000D49484452")},
        {"text.xlsx", QByteArray("员工编号,姓名\n0012,张三\n")},
        {"binary.csv", QByteArray("a,b\n\0\0\x01\x02", 8)},
        {"notes.doc", QByteArray("plain words")},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        writeFile(path, c.bytes);
        const SheetReadResult read = SheetReader::read(path);
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_EQ(read.message(), QStringLiteral("打开失败！")) << c.name;
        EXPECT_FALSE(read.outcome().ok) << c.name;
        EXPECT_FALSE(read.detail.isEmpty()) << c.name;
        EXPECT_EQ(read.grid.rowCount(), 0) << c.name;
    }
    // A fixture that is no workbook, a file that does not exist, and a directory must fail with
    // the same message.
    for (const QString& path : {fixturePath(QStringLiteral("not_a_workbook.xlsx")),
                                dir.filePath(QStringLiteral("missing.xlsx")), dir.path()}) {
        const SheetReadResult read = SheetReader::read(path);
        EXPECT_FALSE(read.ok) << path.toStdString();
        EXPECT_EQ(read.message(), QStringLiteral("打开失败！"));
    }
}

TEST(SheetReader, AWorkbookWithNothingInItIsAnEmptySheet) {
    // Unlike an empty file, this is a real workbook: reading it succeeds with no rows.
    SheetBuilder sheet;
    sheet.setBold(CellRange(1, 1, 3, 3), true);  // formatted but empty cells are no content
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blank.xlsx"));
    ASSERT_TRUE(sheet.save(path).ok());
    const SheetReadResult read = SheetReader::read(path);
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    // A workbook with only formatting reads as zero rows and zero columns, and any cell reads
    // empty.
    EXPECT_EQ(read.grid.rowCount(), 0);
    EXPECT_EQ(read.grid.columnCount(), 0);
    EXPECT_TRUE(read.grid.cell(1, 1).isEmpty());
}
