/*
 * Checks the delimited-text reader in three ways: how parse splits text into rows and fields for a
 * given separator, how detectSeparator chooses between tab and comma, and how decode turns file
 * bytes into text. Each parse case goes through expectGrid, so the row and column counts are
 * checked as well as every cell.
 */
#include <gtest/gtest.h>

#include <QStringEncoder>

#include "ExchangeTestUtil.h"
#include "exchange/DelimitedTextReader.h"

using namespace zelta::exchange;
using zelta::exchange::test::expectGrid;
using zelta::exchange::test::Rows;

// The column count is that of the widest row. Trailing rows with no text are dropped ("a,b\n\n"
// gives one row, ",,\n,\n" gives none), while leading empty rows stay and spaces around fields are
// kept.
TEST(DelimitedText, SplitsFieldsAndRowsAsSpreadsheetsWriteThem) {
    const struct {
        const char* text;
        Rows rows;
        int columns;
    } cases[] = {
        {"a,b\n", {{"a", "b"}}, 2},
        {"a,b", {{"a", "b"}}, 2},
        {"a,,c\r\nd\r\n", {{"a", "", "c"}, {"d"}}, 3},
        {"a\rb", {{"a"}, {"b"}}, 1},
        {"\"x,y\",z", {{"x,y", "z"}}, 2},
        {"\"say \"\"hi\"\"\",2", {{"say \"hi\"", "2"}}, 2},
        {"\"line1\nline2\",x\ny", {{"line1\nline2", "x"}, {"y"}}, 2},
        {"\"\",b", {{"", "b"}}, 2},
        {"ab\"c,d", {{"ab\"c", "d"}}, 2},
        {"\n\n,,x", {{}, {}, {"", "", "x"}}, 3},
        {",,\n,\n", {}, 0},
        {" 0012 , 张三 ", {{" 0012 ", " 张三 "}}, 2},
        {"a,b\n\n", {{"a", "b"}}, 2},
    };
    for (const auto& c : cases) {
        // Labels each failure with its input, since the loop gives no other clue to which case
        // failed.
        SCOPED_TRACE(c.text);
        const SheetReadResult read = DelimitedTextReader::parse(QString::fromUtf8(c.text), u',');
        ASSERT_TRUE(read.ok) << read.detail.toStdString();
        expectGrid(read.grid, c.rows, c.columns);
    }
}

// Only the first line counts: "a,b\nc\td" gives comma, a tab inside quotes is ignored, and a line
// with neither gives comma.
TEST(DelimitedText, DetectsTheSeparatorOnTheFirstLine) {
    EXPECT_EQ(DelimitedTextReader::detectSeparator(u"a\tb,c\nd,e"_qs), u'\t');
    EXPECT_EQ(DelimitedTextReader::detectSeparator(u"a,b\nc\td"_qs), u',');
    EXPECT_EQ(DelimitedTextReader::detectSeparator(u"\"a\tb\",c"_qs), u',');
    EXPECT_EQ(DelimitedTextReader::detectSeparator(u"single"_qs), u',');
}

TEST(DelimitedText, DecodesByByteOrderMarkThenUtf8ThenGb18030) {
    const QString text = QStringLiteral("员工编号,姓名\n0012,𠮷野\n");
    QStringEncoder utf16le(QStringConverter::Utf16LE);
    QStringEncoder utf16be(QStringConverter::Utf16BE);
    QStringEncoder gb18030("GB18030");
    ASSERT_TRUE(gb18030.isValid()) << "Qt lacks GB18030 (built without ICU?)";
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16LE with BOM", QByteArray("\xFF\xFE") + QByteArray(utf16le.encode(text))},
        {"UTF-16BE with BOM", QByteArray("\xFE\xFF") + QByteArray(utf16be.encode(text))},
        {"GB18030", QByteArray(gb18030.encode(text))},
    };
    for (const auto& c : cases) {
        const auto decoded = DelimitedTextReader::decode(c.bytes);
        ASSERT_TRUE(decoded) << c.what;
        EXPECT_EQ(*decoded, text) << c.what;
    }
    // Bytes holding a NUL yield no text at all.
    EXPECT_FALSE(DelimitedTextReader::decode(QByteArray("a,b\0c", 5)));
}
