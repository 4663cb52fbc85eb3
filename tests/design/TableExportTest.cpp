/*
 * Exports a saved unit table or template to a sheet. tableExportContent gathers a sheet name, fact
 * line, headings and item rows for one export kind. buildTableSheet lays that content out with
 * merges and formats, and ExportTable writes the workbook, which SheetReader reads back. Expected
 * rows are compared cell by cell from column 1, which stays empty. The unit layout is also checked
 * against a committed workbook in the fixtures directory, which is rewritten when
 * ZELTA_UPDATE_FIXTURES is set.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "DesignFixture.h"
#include "exchange/ExchangeMessages.h"
#include "exchange/SheetReader.h"
#include "exchange/TableExport.h"

using namespace zelta;
using namespace zelta::exchange;
using zelta::test::DesignFixture;
using zelta::test::TestDatabase;

namespace {

using Rows = std::vector<QStringList>;

QString fixture(const QString& name) {
    // The directory macro is a string literal, so it joins the subfolder at compile time.
    return QStringLiteral(ZELTA_FIXTURES_DIR "/design/") + name;
}

// Compares a sheet, as built or as read back, with the expected rows cell for cell.
void expectRows(int rowCount, const std::function<QString(int, int)>& cell, const Rows& expected,
                int columns) {
    // Rows and columns are 1-based. The row count must match exactly, while a short expected row
    // counts its missing cells as empty, so trailing blanks need not be written.
    EXPECT_EQ(rowCount, static_cast<int>(expected.size()));
    for (int r = 1; r <= static_cast<int>(expected.size()); ++r)
        for (int c = 1; c <= columns; ++c) {
            const QStringList& row = expected[static_cast<size_t>(r - 1)];
            EXPECT_EQ(cell(r, c).toStdString(),
                      (c <= row.size() ? row[c - 1] : QString()).toStdString())
                << "row " << r << ", column " << c;
        }
}
// Compares the built sheet's display text, before any file is written.
void expectCells(const SheetBuilder& sheet, const Rows& expected, int columns) {
    expectRows(
        sheet.rowCount(), [&](int r, int c) { return sheet.displayText(r, c); }, expected, columns);
}
// Compares a grid read back from a written workbook.
void expectGrid(const SheetGrid& grid, const Rows& expected, int columns) {
    expectRows(
        grid.rowCount(), [&](int r, int c) { return grid.cell(r, c); }, expected, columns);
}

// A unit table of three items: one without scale descriptions, one with three, one with one.
struct ExportFixture {
    // The database is declared before the design fixture, so it is built first and the fixture can
    // take its connection.
    TestDatabase t;
    DesignFixture f{t.db()};
    appraisal::DesignTable table;
    qint64 em = 0;

    ExportFixture() {
        const qint64 eo = f.unitObject(f.org.unit(f.org.root(), QStringLiteral("销售部")));
        const qint64 k1 = f.kpi(QStringLiteral("出勤率"));
        const qint64 k2 = f.kpi(
            QStringLiteral("销售额完成率"),
            {QStringLiteral("低于80%"), QStringLiteral("80%到100%"), QStringLiteral("超过100%")});
        const qint64 k3 = f.kpi(QStringLiteral("客户投诉"), {QStringLiteral("无投诉")});
        // Item weights 20+50+30 total 100. The middle KPI has three descriptions and the last has
        // one.
        em = f.templ(QStringLiteral("销售模板"), {{k1, 20}, {k2, 50}, {k3, 30}});
        table = appraisal::NewTable(eo);
        table.name = QStringLiteral("销售部考核表");
        table.power = 60;
        table.adminName = QStringLiteral("王总");
        table.acceptName = QStringLiteral("李经理");
        appraisal::DesignItemList items;
        appraisal::ApplyTemplate(t.db(), table, items, f.choice(em));
        // Every export test relies on this save succeeding.
        EXPECT_TRUE(appraisal::SaveTable(t.db(), table, items).ok);
    }
};

// The built sheet, the read-back file and the committed workbook all share these rows. The item
// with three scales fills rows 5 to 7, with its name and weight on the first of them only.
const Rows& unitRows() {
    static const Rows rows = {
        {"", "销售部考核表"},
        {"", "该表权重：60%", " 主考：王总", " 被考：李经理"},
        {"", "指标名称", "指标权重", "标度查看"},
        {"", "出勤率", "20", ""},
        {"", "销售额完成率", "50", "低于80%"},
        {"", "", "", "80%到100%"},
        {"", "", "", "超过100%"},
        {"", "客户投诉", "30", "无投诉"},
    };
    return rows;
}

TEST(TableExport, UnitTableLayout) {
    ExportFixture x;
    const auto content = tableExportContent(x.t.db(), TableExportKind::UnitDesign, x.table.id,
                                            QStringLiteral("销售部"));
    const SheetBuilder sheet = buildTableSheet(content);
    EXPECT_EQ(sheet.sheetName(), QStringLiteral("销售部"));
    expectCells(sheet, unitRows(), 4);
    // Title over columns 2 to 4; the item of three scales merged over its three rows; the
    // item without scales on one row with nothing merged.
    const QList<CellRange> merges = sheet.merges();
    // The title spans row 1, columns 2 to 4. The three-scale item merges rows 5 to 7 in its name
    // and weight columns. With exactly three merges, the one-scale and no-scale items merge
    // nothing.
    EXPECT_TRUE(merges.contains(CellRange(1, 2, 1, 4)));
    EXPECT_TRUE(merges.contains(CellRange(5, 2, 7, 2)));
    EXPECT_TRUE(merges.contains(CellRange(5, 3, 7, 3)));
    EXPECT_EQ(merges.size(), 3);
    EXPECT_TRUE(sheet.format(1, 2).bold);
    EXPECT_EQ(sheet.format(1, 2).fontSize, 14);
    EXPECT_EQ(sheet.format(2, 2).fontSize, 10);
    // The heading row 3 falls in the body range and so is not bold; it keeps its grey.
    EXPECT_FALSE(sheet.format(3, 3).bold);
    EXPECT_TRUE(sheet.format(3, 3).fillRgb.has_value());
    EXPECT_TRUE(sheet.format(8, 4).thinBorders);
    EXPECT_FALSE(sheet.format(4, 1).thinBorders);
    // Weights are numbers in the sheet.
    EXPECT_EQ(sheet.numericValue(5, 3), 50);

    // Written and read back, and against the committed workbook.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    ASSERT_TRUE(ExportTable(x.t.db(), TableExportKind::UnitDesign, x.table.id, path,
                            QStringLiteral("销售部"))
                    .ok());
    const auto read = SheetReader::read(path);
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    expectGrid(read.grid, unitRows(), 4);
    // With the variable set, the fresh output replaces the committed workbook before the
    // comparison.
    if (qEnvironmentVariableIsSet("ZELTA_UPDATE_FIXTURES")) {
        QFile::remove(fixture(QStringLiteral("unit_table_export.xlsx")));
        ASSERT_TRUE(QFile::copy(path, fixture(QStringLiteral("unit_table_export.xlsx"))));
    }
    const auto golden = SheetReader::read(fixture(QStringLiteral("unit_table_export.xlsx")));
    ASSERT_TRUE(golden.ok) << golden.detail.toStdString();
    expectGrid(golden.grid, unitRows(), 4);
}

// A template export has no fact row, so the heading moves to row 2 and the three-scale block to
// rows 4 to 6.
TEST(TableExport, TemplateHeadingOnRowTwo) {
    ExportFixture x;
    const SheetBuilder sheet =
        buildTableSheet(tableExportContent(x.t.db(), TableExportKind::Template, x.em));
    EXPECT_EQ(sheet.sheetName(), QStringLiteral("销售模板"));
    const Rows rows = {
        {"", "销售模板"},
        {"", "指标名称", "指标权重", "标度查看"},
        {"", "出勤率", "20", ""},
        {"", "销售额完成率", "50", "低于80%"},
        {"", "", "", "80%到100%"},
        {"", "", "", "超过100%"},
        {"", "客户投诉", "30", "无投诉"},
    };
    expectCells(sheet, rows, 4);
    // The heading row stays bold; the borders start on the first item row.
    EXPECT_TRUE(sheet.format(2, 2).bold);
    EXPECT_TRUE(sheet.format(2, 2).thinBorders);
    EXPECT_TRUE(sheet.format(3, 2).thinBorders);
    EXPECT_FALSE(sheet.format(3, 2).bold);
    EXPECT_TRUE(sheet.merges().contains(CellRange(4, 2, 6, 2)));
}

TEST(TableExport, EvaluationMembersCarryScores) {
    ExportFixture x;
    // Only the first item gets scores, and ET_Sum sets the table's final score.
    x.t.db().exec(QStringLiteral("update ExamData set ED_SelfRight=80,ED_SelfPoint=16,"
                                 "ED_AdminRight=90,ED_AdminPoint=18 where ED_ExamContent=?"),
                  {QStringLiteral("出勤率")});
    x.t.db().exec(QStringLiteral("update ExamTable set ET_Sum=88.5"));
    struct Case {
        TableExportKind kind;
        QStringList facts;
        QStringList headings;
        QStringList first;
    };
    // Self evaluation shows the main evaluator and puts the self columns first; main evaluation
    // shows the evaluated person and puts the main columns first; employee design shows no score
    // fields or score columns.
    const Case cases[] = {
        {TableExportKind::SelfEvaluation,
         {"该表权重：60%", " 主考：王总", " 表分值：100", " 最终得分：88.5"},
         {"指标名称", "指标权重", "自评打分", "自评得分", "主评打分", "主评得分"},
         {"出勤率", "20", "80", "16", "90", "18"}},
        {TableExportKind::MainEvaluation,
         {"该表权重：60%", " 被考：李经理", " 表分值：100", " 最终得分：88.5"},
         {"指标名称", "指标权重", "主评打分", "主评得分", "自评打分", "自评得分"},
         {"出勤率", "20", "90", "18", "80", "16"}},
        {TableExportKind::EmployeeDesign,
         {"该表权重：60%", " 主考：王总", " 被考：李经理"},
         {"指标名称", "指标权重"},
         {"出勤率", "20"}},
    };
    for (const Case& c : cases) {
        const auto content = tableExportContent(x.t.db(), c.kind, x.table.id);
        EXPECT_EQ(content.sheetName, QStringLiteral("销售部考核表"));
        EXPECT_EQ(content.facts, c.facts);
        EXPECT_EQ(content.headings, c.headings);
        ASSERT_EQ(content.items.size(), 3u);
        EXPECT_EQ(content.items[0].values, c.first);
        const SheetBuilder sheet = buildTableSheet(content);
        // Headings start in column 2, so the scale column follows them: six headings put it in
        // column 8, and two put it in column 4.
        const int last = 2 + static_cast<int>(c.headings.size());
        EXPECT_EQ(sheet.displayText(3, last), QStringLiteral("标度查看"));
        // The four score cells are merged down the three-scale block as well.
        for (int col = 2; col < last; ++col)
            EXPECT_TRUE(sheet.merges().contains(CellRange(5, col, 7, col))) << col;
    }
}

TEST(TableExport, UnwritablePathSaysTheFileCannotBeWritten) {
    ExportFixture x;
    QTemporaryDir dir;
    const SaveOutcome out =
        ExportTable(x.t.db(), TableExportKind::UnitDesign, x.table.id, dir.path(), {});
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.message(), zelta::exchange::cannotWriteFileMessage());
}

}  // namespace
