/*
 * Tests the staff spreadsheet exchange: exporting employees to a workbook and importing workbooks
 * (xlsx, xls, csv) and in-memory grids into the employee register. Helpers set up a post with
 * three employees, the expected 21-column grid and small synthetic sheets. The tests export, read
 * back with SheetReader and import, then check counts, the report of rows not taken whole, the
 * stored fields and the database invariants. The first test rewrites staff_export.xlsx when
 * ZELTA_UPDATE_FIXTURES is set, and the second reads that file, so the export layout and the
 * committed file must change together.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

#include "ExchangeTestUtil.h"
#include "TestDatabase.h"
#include "WorkbookBytes.h"
#include "exchange/SheetReader.h"
#include "exchange/StaffExchange.h"
#include "exchange/TextWidth.h"
#include "org/OrgFixture.h"
#include "org/StaffRegister.h"
#include "setup/Invariants.h"

using namespace zelta;
using exchange::test::expectGrid;
using exchange::test::fixturePath;
using exchange::test::Rows;
using test::OrgFixture;
using test::TestDatabase;

namespace {

// Counts every row, so a fresh TestDatabase already gives 1, the admin employee; the refusal test
// below relies on this with 1 + 7.
int employeeCount(db::Database& db) {
    return db.scalar(QStringLiteral("select count(*) from Employee")).toInt();
}

// Every column of every employee, to show that a failed import changed nothing.
QStringList employeeTable(db::Database& db) {
    // Rows are ordered by E_ID and each row's cells are joined with '|', so two snapshots compare
    // equal only if no row was added, removed or changed in any column.
    QStringList out;
    for (const db::Row& r : db.select(QStringLiteral("select * from Employee order by E_ID"))) {
        QStringList cells;
        for (int i = 0; i < r.columnCount(); ++i) cells << r.valueAt(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Runs the register-wide invariant checks and, on failure, prints each fault on its own line.
void expectSound(db::Database& db) {
    const QStringList faults = setup::invariants::check(db);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Exact match on E_Num; if several employees share the number, the one with the lowest E_ID is
// read.
std::optional<org::EmployeeRecord> byNumber(db::Database& db, const QString& number) {
    const QVariant id = db.scalar(
        QStringLiteral("select E_ID from Employee where E_Num=? order by E_ID"), {number});
    // scalar yields a null or invalid variant when no row matches, and either case means no such
    // employee.
    if (id.isNull() || !id.isValid()) return std::nullopt;
    return org::readEmployee(db, id.toLongLong());
}

// A suspended employee as the import leaves him: no placement, login or rights.
void expectWaitingForPost(db::Database& db, const org::EmployeeRecord& e) {
    // State 1 is the suspended state; department and post are a single blank rather than empty
    // text.
    EXPECT_EQ(e.state, 1);
    EXPECT_EQ(e.dpt, QStringLiteral(" "));
    EXPECT_EQ(e.post, QStringLiteral(" "));
    EXPECT_FALSE(e.admin);
    // An imported employee must have no row in any of the three login and rights tables.
    for (const char* table : {"EmpSys", "UserTable", "UserRight"}) {
        // table is one of the literals above
        EXPECT_EQ(
            db.scalar(
                  QStringLiteral("select count(*) from %1 where E_ID=?").arg(QLatin1String(table)),
                  {e.id})
                .toInt(),
            0)
            << table;
    }
}

// The 21 headings in sheet order, so column c (1-based) has heading headings()[c - 1]; a
// function-local static keeps one shared list for building grids and for the first expected row.
const QStringList& headings() {
    static const QStringList h = {"员工编号", "姓名",     "性别",       "出生日期(如:2005-09-01)",
                                  "证件类型", "证件号码", "政治面貌",   "民族",
                                  "学历",     "籍贯",     "户口所在地", "来公司时间(如:2005-09-01)",
                                  "办公电话", "手机",     "E-MAIL",     "婚姻状况",
                                  "健康状况", "血型",     "身高",       "计算机能力",
                                  "外语能力"};
    return h;
}

// Three employees on a post: one with every field, one with only number and name, one with
// texts that a spreadsheet would otherwise turn into numbers, dates or formulas.
struct StaffOnPost {
    // Builds one unit and one post through OrgFixture and creates the employees on that post,
    // keeping their ids in creation order.
    explicit StaffOnPost(db::Database& db) {
        OrgFixture f(db);
        const auto unit = f.unit(f.root(), QStringLiteral("人力资源部"));
        const auto post = f.post(unit, QStringLiteral("招聘专员"));

        org::EmployeeRecord a;
        a.num = QStringLiteral("0012");
        a.name = QStringLiteral("张三");
        a.sex = QStringLiteral("男");
        a.birthday = QDate(1985, 3, 7);
        a.paperType = QStringLiteral("身份证");
        a.paperNumber = QStringLiteral("110101198503070012");
        a.political = QStringLiteral("党员");
        a.nation = QStringLiteral("汉族");
        a.eduLevel = QStringLiteral("本科");
        a.nativePlace = QStringLiteral("北京");
        a.hkszd = QStringLiteral("北京市海淀区");
        a.comeTime = QDate(2005, 9, 1);
        a.workPhone = QStringLiteral("010-62345678");
        a.handSet = QStringLiteral("13800138000");
        a.email = QStringLiteral("zhang@example.com");
        a.marriageState = QStringLiteral("已婚");
        a.healthState = QStringLiteral("良好");
        a.bloodType = QStringLiteral("AB");
        a.stature = QStringLiteral("175.50");
        a.computerAbility = QStringLiteral("熟练");
        a.languageAbility = QStringLiteral("英语六级");
        // No heading carries the memo, so the exported row must not show it.
        a.memo = QStringLiteral("不在表中的备注");

        org::EmployeeRecord b;
        b.num = QStringLiteral("007");
        b.name = QStringLiteral("李四");

        org::EmployeeRecord c;
        // "1E3" would read as a number in scientific notation, "=1+1" as a formula and "0.10"
        // would lose its trailing zero if the cells were not text; 2024-02-29 is a leap day, and
        // the comma and quotes test CSV-style quoting.
        c.num = QStringLiteral("1E3");
        c.name = QStringLiteral("Ann Lee");
        c.sex = QStringLiteral("女");
        c.comeTime = QDate(2024, 2, 29);
        c.handSet = QStringLiteral("+86 138 0013 8000");
        c.workPhone = QStringLiteral("=1+1");
        c.stature = QStringLiteral("0.10");
        c.languageAbility = QStringLiteral("英语,日语 \"流利\"");

        for (const auto* r : {&a, &b, &c}) {
            const auto out = org::CreateEmployee(db, *r, post.id);
            EXPECT_TRUE(out) << out.message().toStdString();
            ids.push_back(out.eId);
        }
    }
    std::vector<qint64> ids;  // 0012, 007, 1E3
};

// The expected sheet: the headings, then the rows in listedOrder's order (1E3, 0012, 007). Rows
// may stop early; missing trailing cells stand for blank cells, as the comparison loops below
// treat them.
Rows staffOnPostRows() {
    return {
        headings(),
        {"1E3", "Ann Lee", "女", "", "",           "",     "",
         "",    "",        "",   "", "2024-02-29", "=1+1", "+86 138 0013 8000",
         "",    "",        "",   "", "0.10",       "",     "英语,日语 \"流利\""},
        {"0012",         "张三",         "男",
         "1985-03-07",   "身份证",       "110101198503070012",
         "党员",         "汉族",         "本科",
         "北京",         "北京市海淀区", "2005-09-01",
         "010-62345678", "13800138000",  "zhang@example.com",
         "已婚",         "良好",         "AB",
         "175.50",       "熟练",         "英语六级"},
        {"007", "李四"},
    };
}

// The ids in the order the list shows them, with one that has been deleted meanwhile.
std::vector<qint64> listedOrder(const StaffOnPost& staff) {
    // 999999 names no employee, so the export skips it and writes three data rows, not four.
    return {staff.ids[2], staff.ids[0], 999999, staff.ids[1]};
}

}  // namespace

// Row 1 of the sheet holds the headings, and rows 2 to 4 hold the three employees.
TEST(StaffExport, SheetReadsBackCellForCellInTheListsOrder) {
    TestDatabase t;
    StaffOnPost staff(t.db());
    const auto sheet = exchange::buildStaffSheet(t.db(), listedOrder(staff));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->sheetName(), QStringLiteral("员工资料"));
    // Every data cell is a text cell, blanks included, so what is typed later stays text too.
    for (int r = 2; r <= 4; ++r)
        for (int c = 1; c <= 21; ++c)
            EXPECT_EQ(sheet->format(r, c).numberFormat, exchange::kTextNumberFormat)
                << r << "," << c;
    // Columns are as wide as their longest text, so neither a heading nor an 18-digit ID number
    // is cut off by its neighbour.
    const Rows rows = staffOnPostRows();
    // For each column, the widest text among the heading and all data cells sets the minimum; for
    // example, column 4's heading "出生日期(如:2005-09-01)" measures 23, so that column must be at
    // least 23 wide.
    for (int c = 1; c <= 21; ++c) {
        int widest = 0;
        for (const QStringList& row : rows)
            if (c <= row.size()) widest = std::max(widest, exchange::TextWidth::of(row[c - 1]));
        EXPECT_GE(sheet->columnWidth(c), widest) << "column " << c;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("员工资料.xlsx"));
    // out.rows counts the data rows written: three, from four ids.
    const auto out = exchange::ExportStaff(t.db(), listedOrder(staff), path);
    ASSERT_TRUE(out.ok()) << out.saved.detail.toStdString();
    EXPECT_EQ(out.rows, 3);

    const auto read = exchange::SheetReader::read(path);
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    expectGrid(read.grid, staffOnPostRows(), 21);

    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    if (qEnvironmentVariableIsSet("ZELTA_UPDATE_FIXTURES")) {
        QFile::remove(fixturePath(QStringLiteral("staff_export.xlsx")));
        ASSERT_TRUE(QFile::copy(path, fixturePath(QStringLiteral("staff_export.xlsx"))));
    }
}

// Guards the committed workbook against changes in the reader or the importer: it must still read
// as the same grid and import whole into an empty register.
TEST(StaffExport, CommittedExportStillReadsAndImportsIntoAFreshRegister) {
    const QString path = fixturePath(QStringLiteral("staff_export.xlsx"));
    const auto read = exchange::SheetReader::read(path);
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    expectGrid(read.grid, staffOnPostRows(), 21);

    // Into a register that has none of them: all three come in, every field as exported.
    TestDatabase t;
    const auto in = exchange::ImportStaff(t.db(), path);
    // The message states the total number of rows and how many were imported.
    EXPECT_EQ(in.message(), QStringLiteral("共:3人,成功导入:3人!"));
    std::vector<qint64> ids;
    // Numbers are looked up in sheet order, so ids lists the new employees in the exported order,
    // and rebuilding the sheet from them must give the same grid.
    for (const QString& n :
         {QStringLiteral("1E3"), QStringLiteral("0012"), QStringLiteral("007")}) {
        const auto e = byNumber(t.db(), n);
        ASSERT_TRUE(e) << n.toStdString();
        expectWaitingForPost(t.db(), *e);
        ids.push_back(e->id);
    }
    const auto again = exchange::buildStaffSheet(t.db(), ids);
    ASSERT_TRUE(again);
    const Rows rows = staffOnPostRows();
    // Rows 1 to 4 and columns 1 to 21 are compared; any cell beyond an expected row's end must be
    // empty.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 21; ++c)
            EXPECT_EQ(again->displayText(r, c),
                      r - 1 < static_cast<int>(rows.size()) && c <= rows[r - 1].size()
                          ? rows[r - 1][c - 1]
                          : QString())
                << r << "," << c;
    expectSound(t.db());
}

// Every number in the sheet is already taken, so all three rows are skipped as taken, and the
// table must match its earlier snapshot in every column.
TEST(StaffExport, ImportingTheExportedSheetAgainAddsNobody) {
    TestDatabase t;
    StaffOnPost staff(t.db());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("员工资料.xlsx"));
    ASSERT_TRUE(exchange::ExportStaff(t.db(), staff.ids, path).ok());
    const QStringList before = employeeTable(t.db());

    const auto in = exchange::ImportStaff(t.db(), path);
    EXPECT_TRUE(in.opened);
    EXPECT_EQ(in.total, 3);
    EXPECT_EQ(in.imported, 0);
    EXPECT_EQ(in.skippedTaken, 3);
    EXPECT_EQ(in.message(), QStringLiteral("共:3人,成功导入:0人!"));
    EXPECT_EQ(employeeTable(t.db()), before);
    expectSound(t.db());
}

// Checks that neither a cancelled export nor one that cannot write leaves a file behind.
TEST(StaffExport, StoppedOrUnwritableExportLeavesNoFile) {
    TestDatabase t;
    StaffOnPost staff(t.db());
    QTemporaryDir dir;

    const QString stopped = dir.filePath(QStringLiteral("stopped.xlsx"));
    // The callback returns false once one row is done, which stops the export before the file is
    // saved.
    const auto out =
        exchange::ExportStaff(t.db(), staff.ids, stopped, [](int done, int) { return done < 1; });
    EXPECT_TRUE(out.cancelled);
    EXPECT_FALSE(out.ok());
    EXPECT_FALSE(QFile::exists(stopped));

    // The folder does not exist, so saving fails and the user gets the write-failure message.
    const QString nowhere = dir.filePath(QStringLiteral("no such folder/员工资料.xlsx"));
    const auto refused = exchange::ExportStaff(t.db(), staff.ids, nowhere);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(
        refused.saved.message(),
        QStringLiteral("文件无法写入:请确定所选文件夹存在并且可以写入，文件没有被其他程序打开！"));
    EXPECT_FALSE(QFile::exists(nowhere));
}

// The committed sheet (made by LibreOffice from staff_import_source.csv, dates as date cells):
// row 2 complete, row 3 without a name, row 4 without a number, row 5 a number already in the
// sheet, row 6 a number an employee has in other letter case, row 7 a date that does not exist,
// row 8 blanks around number and name and a date written with slashes, row 9 empty, row 10 a
// date that is no date at all.
TEST(StaffImport, SkipsIncompleteAndTakenRowsAndKeepsRowsWithBadDates) {
    // The same rows come in three formats; each pass starts from a fresh TestDatabase. The old
    // employee's number A01 makes row 6 (a01) count as taken, so number matching ignores letter
    // case.
    for (const char* file : {"staff_import.xlsx", "staff_import.xls", "staff_import_source.csv"}) {
        SCOPED_TRACE(file);
        TestDatabase t;
        auto& db = t.db();
        OrgFixture f(db);
        const auto unit = f.unit(f.root(), QStringLiteral("总部"));
        const auto post = f.post(unit, QStringLiteral("经理"));
        org::EmployeeRecord old;
        old.num = QStringLiteral("A01");
        old.name = QStringLiteral("老员工");
        ASSERT_TRUE(org::CreateEmployee(db, old, post.id));
        // Includes the admin and A01.
        const int before = employeeCount(db);

        std::vector<std::pair<int, int>> progress;
        const auto in = exchange::ImportStaff(db, fixturePath(QString::fromLatin1(file)),
                                              [&](int done, int total) {
                                                  progress.emplace_back(done, total);
                                                  return true;
                                              });
        ASSERT_TRUE(in.opened) << in.firstRefusal.toStdString();
        // The 9 rows are 2 to 10, empty row 9 included: 4 imported (2, 7, 8, 10), 3 incomplete (3,
        // 4, 9) and 2 taken (5, 6), which adds up to 9.
        EXPECT_EQ(in.message(), QStringLiteral("共:9人,成功导入:4人!"));
        EXPECT_EQ(in.skippedIncomplete, 3);
        EXPECT_EQ(in.skippedTaken, 2);
        EXPECT_EQ(in.refused, 0);
        EXPECT_FALSE(in.cancelled);
        EXPECT_EQ(employeeCount(db), before + 4);
        // What the user can look at and save: each row that did not go in whole, and why.
        QStringList report;
        // Each report line is the sheet row, its number and name cells, and the reason. Rows
        // imported with a blanked date are listed with a reason starting "已导入"; empty row 9 and
        // row 8 are not listed.
        for (const auto& r : in.report.rows())
            report << QStringLiteral("%1|%2|%3").arg(r.row).arg(r.cells.join(u'|'), r.reason);
        EXPECT_EQ(report, (QStringList{
                              QStringLiteral("3|0013||缺少姓名"),
                              QStringLiteral("4||李四|缺少员工编号"),
                              QStringLiteral("5|0012|张三重名|员工编号与第2行重复"),
                              QStringLiteral("6|a01|旧编号|员工编号已被使用"),
                              QStringLiteral("7|0014|王五|已导入；出生日期无法识别，已留空"),
                              QStringLiteral("10|0016|钱七|已导入；来公司时间无法识别，已留空"),
                          }));
        ASSERT_FALSE(progress.empty());
        // The final progress call reports every row done out of the total.
        EXPECT_EQ(progress.back(), std::make_pair(9, 9));

        const auto zhang = byNumber(db, QStringLiteral("0012"));
        ASSERT_TRUE(zhang);
        EXPECT_EQ(zhang->name, QStringLiteral("张三"));
        EXPECT_EQ(zhang->sex, QStringLiteral("男"));
        EXPECT_EQ(zhang->birthday, QDate(1985, 3, 7));
        EXPECT_EQ(zhang->paperType, QStringLiteral("身份证"));
        EXPECT_EQ(zhang->paperNumber, QStringLiteral("110101198503070012"));
        EXPECT_EQ(zhang->political, QStringLiteral("党员"));
        EXPECT_EQ(zhang->nation, QStringLiteral("汉族"));
        EXPECT_EQ(zhang->eduLevel, QStringLiteral("本科"));
        EXPECT_EQ(zhang->nativePlace, QStringLiteral("北京"));
        EXPECT_EQ(zhang->hkszd, QStringLiteral("北京市海淀区"));
        EXPECT_EQ(zhang->comeTime, QDate(2005, 9, 1));
        EXPECT_EQ(zhang->workPhone, QStringLiteral("010-62345678"));
        EXPECT_EQ(zhang->handSet, QStringLiteral("13800138000"));
        EXPECT_EQ(zhang->email, QStringLiteral("zhang@example.com"));
        EXPECT_EQ(zhang->marriageState, QStringLiteral("已婚"));
        EXPECT_EQ(zhang->healthState, QStringLiteral("良好"));
        EXPECT_EQ(zhang->bloodType, QStringLiteral("A"));
        EXPECT_EQ(zhang->stature, QStringLiteral("175"));
        EXPECT_EQ(zhang->computerAbility, QStringLiteral("熟练"));
        EXPECT_EQ(zhang->languageAbility, QStringLiteral("英语六级"));
        expectWaitingForPost(db, *zhang);

        const auto wang = byNumber(db, QStringLiteral("0014"));
        ASSERT_TRUE(wang);
        EXPECT_FALSE(wang->birthday.isValid());  // 1988-02-30
        EXPECT_EQ(wang->comeTime, QDate(2010, 3, 15));
        EXPECT_EQ(wang->paperNumber, QStringLiteral("E12345678"));
        EXPECT_EQ(wang->languageAbility, QStringLiteral("英语,日语"));
        EXPECT_TRUE(wang->workPhone.isEmpty());

        // Row 8: the number and name are found without their surrounding blanks, and the date
        // written with slashes is read.
        const auto zhao = byNumber(db, QStringLiteral("0015"));
        ASSERT_TRUE(zhao);
        EXPECT_EQ(zhao->name, QStringLiteral("赵六"));
        EXPECT_EQ(zhao->comeTime, QDate(2003, 7, 1));

        const auto qian = byNumber(db, QStringLiteral("0016"));
        ASSERT_TRUE(qian);
        EXPECT_FALSE(qian->comeTime.isValid());  // 不详

        // Row 3 (no name) and row 4 (no number) must not be imported.
        EXPECT_FALSE(byNumber(db, QStringLiteral("0013")));
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Employee where E_Name=?"),
                            {QStringLiteral("李四")})
                      .toInt(),
                  0);
        // The other-case a01 must not add a second employee, and duplicate row 5 must not add a
        // second 0012.
        EXPECT_EQ(
            db.scalar(QStringLiteral("select count(*) from Employee where lower(E_Num)='a01'"))
                .toInt(),
            1);
        EXPECT_EQ(
            db.scalar(QStringLiteral("select count(*) from Employee where E_Num='0012'")).toInt(),
            1);
        expectSound(db);
    }
}

// Builds damaged or missing inputs from a real export; each one must fail to open and must change
// nothing.
TEST(StaffImport, UnreadableFilesSayOpenFailedAndChangeNothing) {
    TestDatabase t;
    StaffOnPost staff(t.db());
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xlsx"));
    ASSERT_TRUE(exchange::ExportStaff(t.db(), staff.ids, good).ok());
    // The export's staff are gone again, so a readable copy would import all three.
    for (qint64 id : staff.ids) ASSERT_TRUE(org::DeleteEmployee(t.db(), id));

    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The QFile closes when the lambda returns, so the bytes are on disk before the import reads
    // them.
    auto write = [&](const QString& name, const QByteArray& data) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
        return out.fileName();
    };
    const std::map<std::string, QString> files = {
        {"truncated workbook",
         write(QStringLiteral("truncated.xlsx"), bytes.left(bytes.size() / 2))},
        {"zip that is not a workbook", fixturePath(QStringLiteral("not_a_workbook.xlsx"))},
        {"empty file", write(QStringLiteral("empty.xlsx"), {})},
        {"missing file", dir.filePath(QStringLiteral("missing.xlsx"))},
    };
    const QStringList before = employeeTable(t.db());
    for (const auto& [what, path] : files) {
        SCOPED_TRACE(what);
        const auto out = exchange::ImportStaff(t.db(), path);
        EXPECT_FALSE(out.opened);
        EXPECT_EQ(out.message(), QStringLiteral("打开失败！"));
        EXPECT_EQ(out.imported, 0);
        EXPECT_EQ(employeeTable(t.db()), before);
    }
}

namespace {

// A sheet of `rows` (number, name, ID number) under the headings.
exchange::SheetGrid sheetOf(const std::vector<std::array<QString, 3>>& rows) {
    // Headings in row 1 and data from row 2, so element i becomes sheet row i + 2, which is the
    // row number the reports use. Values go only into columns 1, 2 and 6: number, name and ID
    // number.
    exchange::SheetGrid g;
    for (int c = 1; c <= 21; ++c) g.setCell(1, c, headings()[c - 1]);
    int r = 2;
    for (const auto& row : rows) {
        g.setCell(r, 1, row[0]);
        g.setCell(r, 2, row[1]);
        g.setCell(r, 6, row[2]);
        ++r;
    }
    return g;
}

// Only employees in state 1, the state imports leave, in insertion order; the admin is not among
// them, as the counts below show.
QStringList numbersOfImported(db::Database& db) {
    QStringList out;
    for (const db::Row& r :
         db.select(QStringLiteral("select E_Num from Employee where E_State=1 order by E_ID")))
        out << r.text(QStringLiteral("E_Num"));
    return out;
}

}  // namespace

// The rows are 2 to 13. Refused: R1 (row 2), R4 (row 5), R7 (row 9) and R10 (row 13); taken: the
// second R2 (row 7). R3 and R6 both have blank ID numbers and both go in.
TEST(StaffImport, RowsTheDatabaseRefusesStayOutAndTheRestGoIn) {
    // ID numbers made unique for this test: a row repeating one is refused by the database
    // itself, at the start, in the middle and at the end of a chunk, and across chunks.
    const exchange::SheetGrid sheet = sheetOf({
        {"R1", "甲", "P-OLD"},  // refused: the old employee's
        {"R2", "乙", "P-2"},
        {"R3", "丙", ""},
        {"R4", "丁", "P-2"},  // refused: R2's
        {"R5", "戊", "P-5"},
        {"R2", "重号", "P-9"},  // skipped: number taken by R2
        {"R6", "己", ""},
        {"R7", "庚", "P-OLD"},  // refused
        {"R8", "辛", "P-8"},
        {"R9", "壬", "P-9"},
        {"R4", "补号", "P-4"},  // R4 was refused, so the number is free: imported
        {"R10", "癸", "P-5"},   // refused: R5's
    });
    const QStringList expected = {"R2", "R3", "R5", "R6", "R8", "R9", "R4"};
    // The chunk size sets how many rows go to the database together; 1 puts each row alone and 500
    // puts all twelve in one chunk. The results must be the same for every size.
    for (int chunk : {1, 2, 3, 4, 5, 500}) {
        SCOPED_TRACE(chunk);
        TestDatabase t;
        auto& db = t.db();
        // The unique index exists only in this test, and giving the admin P-OLD makes R1 and R7
        // collide with an existing row.
        db.exec(QStringLiteral("create unique index ux_test_paper on Employee (E_PaperNumber)"));
        db.exec(QStringLiteral("update Employee set E_PaperNumber='P-OLD' where E_ID=?"),
                {t.adminId()});

        const auto in = exchange::importStaffGrid(db, sheet, {}, chunk);
        EXPECT_EQ(in.total, 12);
        EXPECT_EQ(in.imported, 7);
        EXPECT_EQ(in.refused, 4);
        EXPECT_EQ(in.skippedTaken, 1);
        EXPECT_FALSE(in.firstRefusal.isEmpty());
        EXPECT_TRUE(in.error.isEmpty()) << in.error.toStdString();
        EXPECT_EQ(in.message(), QStringLiteral("共:12人,成功导入:7人!"));
        EXPECT_EQ(numbersOfImported(db), expected);
        EXPECT_EQ(employeeCount(db), 1 + 7);
        QList<int> reported;
        for (const auto& r : in.report.rows()) reported << r.row;
        std::sort(reported.begin(), reported.end());
        EXPECT_EQ(reported, (QList<int>{2, 5, 7, 9, 13}));  // 4 refused, 1 number taken
        // No transaction may be left open after a refusal inside a chunk.
        EXPECT_FALSE(db.inTransaction());
        expectSound(db);
    }
}

// With chunks of 4, the callback stops at 6, which falls in the middle of the second chunk; rows 5
// and 6 are still kept.
TEST(StaffImport, StoppingKeepsTheRowsDoneAndReportsProgressInOrder) {
    std::vector<std::array<QString, 3>> rows;
    for (int i = 1; i <= 10; ++i)
        rows.push_back({QStringLiteral("S%1").arg(i), QStringLiteral("员工%1").arg(i), {}});
    const exchange::SheetGrid sheet = sheetOf(rows);

    TestDatabase t;
    std::vector<int> seen;
    const auto in = exchange::importStaffGrid(
        t.db(), sheet,
        [&](int done, int total) {
            EXPECT_EQ(total, 10);
            seen.push_back(done);
            // Returns true for 0 to 5 and false at 6, so progress ends at 6 of 10.
            return done < 6;
        },
        4);
    EXPECT_TRUE(in.cancelled);
    EXPECT_EQ(in.imported, 6);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(numbersOfImported(t.db()), (QStringList{"S1", "S2", "S3", "S4", "S5", "S6"}));
    EXPECT_FALSE(t.db().inTransaction());

    // Going on later imports the rest and skips what is in.
    const auto rest = exchange::importStaffGrid(t.db(), sheet, {}, 4);
    EXPECT_EQ(rest.message(), QStringLiteral("共:10人,成功导入:4人!"));
    EXPECT_EQ(rest.skippedTaken, 6);
    expectSound(t.db());
}

TEST(StaffImport, EmptySheetsImportNothing) {
    TestDatabase t;
    const int before = employeeCount(t.db());
    exchange::SheetGrid onlyHeadings;
    onlyHeadings.setCell(1, 1, QStringLiteral("员工编号"));
    // An empty grid and a grid with only one heading cell both count zero rows.
    for (const exchange::SheetGrid& g : {exchange::SheetGrid{}, onlyHeadings}) {
        const auto in = exchange::importStaffGrid(t.db(), g);
        EXPECT_EQ(in.message(), QStringLiteral("共:0人,成功导入:0人!"));
    }
    EXPECT_EQ(employeeCount(t.db()), before);
}

// Accepts year-month-day with "-", "/" or "." separators, one- or two-digit month and day,
// surrounding blanks, a trailing time, and the 年月日 form. Rejects dates that do not exist, month 0
// or 13, year 0, mixed separators, two-digit years, serial numbers, trailing text, words and empty
// text, giving an invalid QDate for each.
TEST(StaffImport, DateCells) {
    const std::vector<std::pair<const char*, QDate>> cases = {
        {"2005-09-01", QDate(2005, 9, 1)},
        {"2005-9-1", QDate(2005, 9, 1)},
        {"2005/09/01", QDate(2005, 9, 1)},
        {"2005.9.1", QDate(2005, 9, 1)},
        {" 2005-09-01 ", QDate(2005, 9, 1)},
        {"2005-09-01 08:30:00", QDate(2005, 9, 1)},
        {"2005年9月1日", QDate(2005, 9, 1)},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"2023-02-29", QDate()},
        {"2005-13-01", QDate()},
        {"2005-00-10", QDate()},
        {"0000-01-01", QDate()},
        {"2005-09/01", QDate()},
        {"05-09-01", QDate()},
        {"38596", QDate()},
        {"2005-09-01x", QDate()},
        {"不详", QDate()},
        {"", QDate()},
    };
    for (const auto& [cell, want] : cases)
        EXPECT_EQ(exchange::staffSheetDate(QString::fromUtf8(cell)), want) << cell;
}

TEST(StaffImport, TheReportOfSkippedRowsSavesAsAWorkbook) {
    TestDatabase t;
    auto& db = t.db();
    // The third element of each row is left empty. Row 3 repeats row 2's number and row 4 has no
    // number, so two of the three rows are reported.
    const auto in = exchange::importStaffGrid(db, sheetOf({
                                                      {"S1", "甲"},
                                                      {"S1", "乙"},
                                                      {"", "丙"},
                                                  }));
    ASSERT_EQ(in.report.size(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("未导入的行.xlsx"));
    ASSERT_TRUE(in.report.save(path).ok());
    const exchange::SheetReadResult read = exchange::SheetReader::read(path);
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    // The report workbook has four columns: sheet row number, staff number, name and reason.
    expectGrid(read.grid,
               {{"行号", "员工编号", "姓名", "原因"},
                {"3", "S1", "乙", "员工编号与第2行重复"},
                {"4", "", "丙", "缺少员工编号"}},
               4);
}

TEST(StaffImport, XlsFormulaResultsImportLikeTypedValues) {
    // A birth date and a sex computed by formulas in an old workbook: read as the values
    // they had when it was saved, so the row goes in whole.
    exchange::test::XlsBook book;
    // XF index 1 uses built-in number format 14, a date format, so the number cell below is read
    // as a date.
    book.xfFormats = {0, 14};
    exchange::test::XlsSheet sheet(QStringLiteral("员工资料"));
    sheet.label(0, 0, QStringLiteral("员工编号")).label(0, 1, QStringLiteral("姓名"));
    sheet.label(1, 0, QStringLiteral("F01")).label(1, 1, QStringLiteral("公式"));
    // Indices are zero-based, so this is sheet row 2. Sex and birth date sit in columns 3 and 4
    // with no heading cells there, and still go in, so they are placed by column position.
    sheet.formulaText(1, 2, QStringLiteral("女")).formulaNumber(1, 3, 31113, 1);
    book.sheets = {sheet};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formulas.xls"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(book.file());
    }
    TestDatabase t;
    const auto in = exchange::ImportStaff(t.db(), path);
    ASSERT_TRUE(in.opened) << in.firstRefusal.toStdString();
    EXPECT_EQ(in.imported, 1);
    EXPECT_TRUE(in.report.isEmpty());
    const auto e = byNumber(t.db(), QStringLiteral("F01"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->sex, QStringLiteral("女"));
    EXPECT_EQ(e->birthday, QDate(1985, 3, 7));
}

TEST(StaffImport, XlsFormulaTextsGoInAndUnreadableResultsAreReported) {
    // Staff number, name and sex computed by formulas (TEXT(500,"0000"), "钱"&"九",
    // IF(...,"男","女")): their texts go in. Where a saved result cannot be read, nothing is
    // guessed: the cell stays empty and the report names it.
    using exchange::test::XlsSheet;
    exchange::test::XlsBook book;
    XlsSheet sheet(QStringLiteral("员工资料"));
    sheet.label(0, 0, QStringLiteral("员工编号")).label(0, 1, QStringLiteral("姓名"));
    sheet.label(0, 2, QStringLiteral("性别"));
    sheet.formulaText(1, 0, QStringLiteral("0500"))
        .formulaText(1, 1, QStringLiteral("钱九"))
        .formulaText(1, 2, QStringLiteral("男"));
    // The sex's STRING record is missing: the next record is a cell of the following row.
    sheet.label(2, 0, QStringLiteral("F02")).label(2, 1, QStringLiteral("赵十"));
    // A text result with no STRING record after it; the row is imported with an empty sex and
    // reported.
    sheet.formulaResult(2, 2, XlsSheet::kTextResult, {});
    // The name cannot be read, so the row lacks a name and is not imported; it is reported as
    // sheet row 4.
    sheet.label(3, 0, QStringLiteral("F03")).formulaResult(3, 1, XlsSheet::kTextResult, {});
    sheet.label(3, 2, QStringLiteral("女"));
    book.sheets = {sheet};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formulas.xls"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(book.file());
    }
    TestDatabase t;
    const auto in = exchange::ImportStaff(t.db(), path);
    ASSERT_TRUE(in.opened) << in.firstRefusal.toStdString();
    EXPECT_EQ(in.total, 3);
    EXPECT_EQ(in.imported, 2);
    const auto computed = byNumber(t.db(), QStringLiteral("0500"));
    ASSERT_TRUE(computed);
    EXPECT_EQ(computed->name, QStringLiteral("钱九"));
    EXPECT_EQ(computed->sex, QStringLiteral("男"));
    const auto unknownSex = byNumber(t.db(), QStringLiteral("F02"));
    ASSERT_TRUE(unknownSex);
    EXPECT_EQ(unknownSex->sex, QString());
    EXPECT_FALSE(byNumber(t.db(), QStringLiteral("F03")));
    ASSERT_EQ(in.report.size(), 2);
    EXPECT_EQ(in.report.rows()[0].row, 3);
    EXPECT_EQ(in.report.rows()[0].reason, QStringLiteral("已导入；性别的公式结果无法读取，已留空"));
    EXPECT_EQ(in.report.rows()[1].row, 4);
    EXPECT_EQ(in.report.rows()[1].reason, QStringLiteral("姓名的公式结果无法读取"));
}
