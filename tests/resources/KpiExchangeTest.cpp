/*
 * Checks KPI export and import against golden tab-separated fixtures. Export builds a sheet from
 * LoadKPIList results, one row per KPI with its name, memo and scale names. The test saves the
 * sheet, reads it back with SheetReader and compares it cell by cell. Import goes from a file, or
 * an in-memory SheetGrid through importKpiGrid, into private KPIs under the chosen class of one
 * tree. Skipped or partly read rows go into a report, and nothing is written when the progress
 * callback stops the run or a write fails. kpiRows and goldenRows put database content and
 * fixtures into the same list-of-cells shape.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ResourcesFixture.h"
#include "exchange/KpiExchange.h"
#include "exchange/SheetReader.h"
#include "resources/KpiLibrary.h"

using namespace zelta;
using namespace zelta::resources;
using zelta::test::TestDatabase;

namespace {

// ZELTA_FIXTURES_DIR must expand to a string literal, since it is joined to the subfolder by
// literal concatenation.
QString fixture(const QString& name) {
    return QStringLiteral(ZELTA_FIXTURES_DIR "/resources/") + name;
}

// Only empty cells at the end are dropped, so padding columns read from a sheet match a golden
// line while empty cells in the middle are kept.
QStringList withoutTrailingBlanks(QStringList cells) {
    while (!cells.isEmpty() && cells.back().isEmpty()) cells.removeLast();
    return cells;
}

// The golden file's rows, tab-separated cells.
QList<QStringList> goldenRows(const QString& name) {
    QFile f(fixture(name));
    // EXPECT is used because gtest's ASSERT cannot appear in a function returning a value; a
    // missing file yields no rows and fails the size comparison later.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QList<QStringList> rows;
    for (const QString& line :
         QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows << withoutTrailingBlanks(line.split(QLatin1Char('\t')));
    return rows;
}

// Every KPI of a class as "name, memo, scales..." in creation order.
QList<QStringList> kpiRows(db::Database& db, org::TreeKind tree, qint64 classId) {
    QList<QStringList> rows;
    // User 0 with scope 3 lists private KPIs that have no creator, which is how imported ones are
    // filed.
    for (const Kpi& k : LoadKPIList(db, tree, classId, 0, 3)) {
        QStringList r{k.name, k.memo};
        for (const Scale& s : LoadScales(db, k.id)) r << s.name;
        rows << withoutTrailingBlanks(r);
    }
    return rows;
}

}  // namespace

TEST(KpiExchange, ExportWritesTheGoldenSheetCellByCell) {
    TestDatabase t;
    auto& db = t.db();
    const org::TreeNode cls =
        test::addClass(db, org::TreeKind::KpiClassA, test::classRoot(db, org::TreeKind::KpiClassA),
                       QStringLiteral("通用指标"));
    // The first KPI has five scales and the admin as creator; the next two test a number-like name
    // and an apostrophe against the golden file.
    const qint64 a = test::addKpi(
        db, QStringLiteral("工作质量"), cls.id, 0, true, t.adminId(),
        {QStringLiteral("A：无差错"), QStringLiteral("B：一次差错"), QStringLiteral("C：两次差错"),
         QStringLiteral("D：三次差错"), QStringLiteral("E：三次以上")});
    db.exec(QStringLiteral("update ExamContent set EC_Memo=? where EC_ID=?"),
            {QStringLiteral("差错率与返工次数"), a});
    const qint64 b = test::addKpi(db, QStringLiteral("0012"), cls.id, 0, true, 0);
    db.exec(QStringLiteral("update ExamContent set EC_Memo=? where EC_ID=?"),
            {QStringLiteral("数字样的名称"), b});
    const qint64 c = test::addKpi(db, QStringLiteral("它's"), cls.id, 0, true, 0);
    // A null QString gives a KPI with no memo.
    db.exec(QStringLiteral("update ExamContent set EC_Memo=? where EC_ID=?"), {QString(), c});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("指标.xlsx"));
    const auto kpis = LoadKPIList(db, org::TreeKind::KpiClassA, cls.id, t.adminId(), 3);
    const auto sheet = exchange::buildKpiSheet(db, kpis, cls.text);
    // The sheet takes the class's text as its name.
    EXPECT_EQ(sheet.sheetName(), QStringLiteral("通用指标"));
    ASSERT_TRUE(sheet.save(path).ok());

    const exchange::SheetReadResult read = exchange::SheetReader::read(path);
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    const QList<QStringList> golden = goldenRows(QStringLiteral("kpi_export_expected.tsv"));
    ASSERT_EQ(read.grid.rowCount(), golden.size());
    // Grid rows and columns count from 1, and row r maps to golden line r-1 after trailing blanks
    // are stripped.
    for (int r = 1; r <= golden.size(); ++r) {
        QStringList cells;
        for (int col = 1; col <= read.grid.columnCount(); ++col) cells << read.grid.cell(r, col);
        EXPECT_EQ(withoutTrailingBlanks(cells), golden[r - 1]) << "row " << r;
    }
}

TEST(KpiExchange, ImportFilesTheSheetsKpisPrivateUnderTheChosenClass) {
    TestDatabase t;
    auto& db = t.db();
    const org::TreeNode rootB = test::classRoot(db, org::TreeKind::KpiClassB);
    const org::TreeNode cls =
        test::addClass(db, org::TreeKind::KpiClassB, rootB, QStringLiteral("导入的"));

    // The tree's root cannot receive imported KPIs, so the import is refused before any row is
    // read.
    const auto refused = exchange::ImportKPIs(db, fixture(QStringLiteral("kpi_import.csv")),
                                              org::TreeKind::KpiClassB, rootB, std::nullopt);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, QStringLiteral("导入失败,无法确定指标分类B!"));
    const auto missing = exchange::ImportKPIs(db, fixture(QStringLiteral("no_such_file.xlsx")),
                                              org::TreeKind::KpiClassB, cls, std::nullopt);
    EXPECT_EQ(missing.message, QStringLiteral("打开失败！"));
    // Neither the refused nor the unopened import wrote a KPI.
    EXPECT_EQ(test::count(db, QStringLiteral("select count(*) from ExamContent")), 0);

    int calls = 0;
    // The callback always returns true, so the import runs to the end while calls records that
    // progress was reported.
    const auto done =
        exchange::ImportKPIs(db, fixture(QStringLiteral("kpi_import.csv")),
                             org::TreeKind::KpiClassB, cls, std::nullopt,
                             [&](int, int) { return ++calls > 0; });
    ASSERT_TRUE(done.ok) << done.message.toStdString();
    EXPECT_EQ(done.imported, 5);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(kpiRows(db, org::TreeKind::KpiClassB, cls.id),
              goldenRows(QStringLiteral("kpi_import_expected.tsv")));
    // Filed in tree B only, private, no creator: listed for scope 3 alone.
    EXPECT_EQ(
        test::count(
            db,
            QStringLiteral("select count(*) from ExamContent where Con_ST_ID=? and ST_ID is null "
                           "and E_ID is null and EC_IfPub=0"),
            {cls.id}),
        5);
    // Under scope 1 the admin sees none, because these are neither public nor created by the
    // admin.
    EXPECT_TRUE(LoadKPIList(db, org::TreeKind::KpiClassB, cls.id, t.adminId(), 1).empty());
}

TEST(KpiExchange, ExportThenImportGivesTheSameKpisBack) {
    TestDatabase t;
    auto& db = t.db();
    const org::TreeNode rootA = test::classRoot(db, org::TreeKind::KpiClassA);
    // Slash and colon are not allowed in spreadsheet sheet names, yet export must still succeed
    // with this class name.
    const org::TreeNode from =
        test::addClass(db, org::TreeKind::KpiClassA, rootA, QStringLiteral("源/分类:1"));
    const org::TreeNode to =
        test::addClass(db, org::TreeKind::KpiClassA, rootA, QStringLiteral("目标"));
    const struct {
        const char* name;
        const char* memo;
        QStringList scales;
    } kpis[] = {
        {"销售额", "多行\n描述", {QStringLiteral("优：≥120%"), QStringLiteral("良：100%")}},
        {"  前后空格  ", " 描述 ", {}},
        {"3.50",
         "=SUM(A1)",
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
          QStringLiteral("5"), QStringLiteral("6")}},
        {"O'Brien \"引号\"", "", {QStringLiteral("'单引号'")}},
    };
    for (const auto& k : kpis) {
        const qint64 id =
            test::addKpi(db, QString::fromUtf8(k.name), from.id, 0, true, t.adminId(), k.scales);
        db.exec(QStringLiteral("update ExamContent set EC_Memo=? where EC_ID=?"),
                {QString::fromUtf8(k.memo), id});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.xlsx"));
    const auto list = LoadKPIList(db, org::TreeKind::KpiClassA, from.id, t.adminId(), 3);
    const exchange::SaveOutcome saved = exchange::ExportKPIs(db, list, from.text, path);
    ASSERT_TRUE(saved.ok()) << saved.detail.toStdString();

    const auto done = exchange::ImportKPIs(db, path, org::TreeKind::KpiClassA, to, std::nullopt);
    ASSERT_TRUE(done.ok) << done.message.toStdString();
    EXPECT_EQ(done.imported, 4);
    // Equal rows show that nothing was trimmed, turned into a number or evaluated on the way out
    // and back.
    EXPECT_EQ(kpiRows(db, org::TreeKind::KpiClassA, to.id),
              kpiRows(db, org::TreeKind::KpiClassA, from.id));
    // Imported copies are private, have no creator and are filed in tree A only, whatever the
    // source KPIs were.
    for (const Kpi& k : LoadKPIList(db, org::TreeKind::KpiClassA, to.id, 0, 3)) {
        EXPECT_FALSE(k.isPublic);
        EXPECT_FALSE(k.creator.has_value());
        EXPECT_FALSE(k.classB.has_value());
    }
}

TEST(KpiExchange, AStoppedOrFailedImportLeavesNoKpi) {
    TestDatabase t;
    auto& db = t.db();
    const org::TreeNode cls =
        test::addClass(db, org::TreeKind::KpiClassA, test::classRoot(db, org::TreeKind::KpiClassA),
                       QStringLiteral("A"));
    exchange::SheetGrid grid;
    // Rows 2 to 6 hold a name in column 1 and a scale in column 3; row 1 is left as the header
    // row.
    for (int r = 2; r <= 6; ++r) {
        grid.setCell(r, 1, QStringLiteral("指标%1").arg(r));
        grid.setCell(r, 3, QStringLiteral("标度"));
    }
    // The callback stops the run once 4 rows are done; an empty table afterwards shows the rows
    // already written are undone.
    const auto stopped = exchange::importKpiGrid(db, grid, org::TreeKind::KpiClassA, cls,
                                                 std::nullopt, [](int done, int) { return done < 4; });
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(test::count(db, QStringLiteral("select count(*) from ExamContent")), 0);

    // Dropping the table that holds scales makes the first scale write fail; the result carries
    // the import-failure prefix and leaves no KPI.
    db.exec(QStringLiteral("drop table ContentConsult"));
    const auto failed = exchange::importKpiGrid(db, grid, org::TreeKind::KpiClassA, cls, std::nullopt);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.startsWith(QStringLiteral("导入失败：")))
        << failed.message.toStdString();
    EXPECT_EQ(test::count(db, QStringLiteral("select count(*) from ExamContent")), 0);
}

TEST(KpiExchange, TheImporterBecomesTheCreatorAndSeesWhatHeImported) {
    TestDatabase t;
    auto& db = t.db();
    const org::TreeNode cls =
        test::addClass(db, org::TreeKind::KpiClassA, test::classRoot(db, org::TreeKind::KpiClassA),
                       QStringLiteral("导入的"));
    exchange::SheetGrid grid;
    // Row 1 is the header; row 3 has a memo but no name, so it is skipped and reported by its row
    // number, while rows 2 and 4 are imported.
    grid.setCell(1, 1, QStringLiteral("指标名称"));
    grid.setCell(2, 1, QStringLiteral("出勤"));
    grid.setCell(3, 2, QStringLiteral("没有名称的描述"));
    grid.setCell(4, 1, QStringLiteral("质量"));
    const auto done =
        exchange::importKpiGrid(db, grid, org::TreeKind::KpiClassA, cls, t.adminId());
    ASSERT_TRUE(done.ok) << done.message.toStdString();
    EXPECT_EQ(done.imported, 2);
    ASSERT_EQ(done.report.size(), 1);
    EXPECT_EQ(done.report.rows()[0].row, 3);
    EXPECT_EQ(done.report.rows()[0].reason, QStringLiteral("缺少指标名称"));
    // With the narrowest data scope (public and one's own KPIs) the importer sees them all.
    const auto own = LoadKPIList(db, org::TreeKind::KpiClassA, cls.id, t.adminId(), 1);
    ASSERT_EQ(own.size(), 2u);
    for (const Kpi& k : own) {
        EXPECT_EQ(k.creator, std::optional<qint64>(t.adminId()));
        EXPECT_FALSE(k.isPublic);
    }
    // Another user under scope 1 sees none of them, since they are private.
    EXPECT_TRUE(LoadKPIList(db, org::TreeKind::KpiClassA, cls.id, t.adminId() + 1000, 1).empty());
}

TEST(KpiExchange, CellsWhoseFormulaResultsCouldNotBeReadAreReportedNotGuessed) {
    TestDatabase t;
    auto& db = t.db();
    const org::TreeNode cls =
        test::addClass(db, org::TreeKind::KpiClassA, test::classRoot(db, org::TreeKind::KpiClassA),
                       QStringLiteral("公式"));
    exchange::SheetGrid grid;
    grid.setCell(1, 1, QStringLiteral("指标名称"));
    // markUnreadable flags a cell whose formula result could not be read.
    grid.markUnreadable(2, 1);  // the name
    grid.setCell(2, 2, QStringLiteral("描述"));
    grid.setCell(3, 1, QStringLiteral("出勤"));
    grid.markUnreadable(3, 3);  // the first scale
    grid.setCell(3, 4, QStringLiteral("全勤"));
    // Row 2's name is unreadable, so the row is skipped and reported. Row 3's first scale is
    // unreadable, so the row is imported with that cell left blank and reported.
    const auto done = exchange::importKpiGrid(db, grid, org::TreeKind::KpiClassA, cls, t.adminId());
    ASSERT_TRUE(done.ok) << done.message.toStdString();
    EXPECT_EQ(done.imported, 1);
    ASSERT_EQ(done.report.size(), 2);
    EXPECT_EQ(done.report.rows()[0].reason, QStringLiteral("指标名称的公式结果无法读取"));
    EXPECT_EQ(done.report.rows()[1].reason,
              QStringLiteral("已导入；第3列的公式结果无法读取，已留空"));
    // The scales after the unreadable one still go in.
    EXPECT_EQ(test::count(db, QStringLiteral("select count(*) from ContentConsult")), 1);
}
