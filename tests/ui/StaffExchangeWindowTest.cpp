// The staff window's "导出员工" and "导入员工" entries with the exchange commands registered as
// at start-up, driven offscreen with scripted file dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>

#include "StaffUiFixture.h"
#include "UiTestSupport.h"
#include "exchange/SheetReader.h"
#include "exchange/StaffExchange.h"
#include "exchange/ui/ImportReportDialog.h"
#include "exchange/ui/StaffExchangeCommands.h"
#include "org/OrgFixture.h"
#include "org/StaffListModel.h"
#include "org/StaffRegister.h"
#include "org/ui/TfrmEmpInfo.h"

using namespace zelta;
using org::TfrmEmpInfo;
using org::TreeNode;
using test::expectSound;
using test::numbersIn;
using widgets::Prompter;

namespace {

// Builds the path of a committed workbook under the exchange fixture folder. ZELTA_FIXTURES_DIR is
// pasted into the literal at compile time, so the folder is fixed when the test is built, not when
// it runs.
QString fixturePath(const char* name) {
    return QDir(QStringLiteral(ZELTA_FIXTURES_DIR "/exchange")).filePath(QString::fromUtf8(name));
}

// Every column of every employee, to show that a refused import changed nothing.
QStringList employeeTable(db::Database& db) {
    // Rows come out ordered by E_ID and each row's cells are joined with '|', so two snapshots are
    // equal only if every row and every column match position by position.
    QStringList out;
    for (const db::Row& r : db.select(QStringLiteral("select * from Employee order by E_ID"))) {
        QStringList cells;
        for (int i = 0; i < r.columnCount(); ++i) cells << r.valueAt(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The shared staff organization plus both exchange commands, so in each test the window's 导入/导出
// entries can be enabled.
class StaffExchangeWindow : public test::StaffUiTest {
  protected:
    void SetUp() override {
        StaffUiTest::SetUp();
        // Registered after the base set-up. The commands are process-wide, which is why TearDown
        // has to clear them again.
        exchange::registerStaffExchangeCommands();
    }

    void TearDown() override {
        // The commands are process-wide; the other window tests run without them.
        TfrmEmpInfo::setImportCommand({});
        TfrmEmpInfo::setExportCommand({});
        UiTest::TearDown();
    }

    // The window with the staff of `node` listed.
    std::unique_ptr<TfrmEmpInfo> openOn(const TreeNode& node) {
        // Scope 3 with the administrator, as in the other staff window tests. EXPECT rather than
        // ASSERT is used because gtest's fatal assertions cannot appear in a function that returns
        // a value.
        auto w = std::make_unique<TfrmEmpInfo>(db(), 3, fixture().adminId());
        EXPECT_TRUE(w->selectNode(node.id));
        w->LoadCmdClick();
        EXPECT_TRUE(w->staffList().isOpen());
        return w;
    }

    // A fatal failure here returns only from this helper; the calling test goes on and reports its
    // own failures after it.
    static void trigger(TfrmEmpInfo& w, TfrmEmpInfo::MenuEntry e) {
        QAction* a = w.entry(e);
        ASSERT_TRUE(a);
        // On failure the entry's text is printed, so the log names which of the two entries was
        // disabled.
        ASSERT_TRUE(a->isEnabled()) << a->text().toStdString();
        a->trigger();
    }

    int employeeCount() {
        return db().scalar(QStringLiteral("select count(*) from Employee")).toInt();
    }

    // gtest makes a fresh fixture object for each test, so each test writes into its own empty
    // directory, which is removed with the fixture.
    QTemporaryDir dir;
};

}  // namespace

TEST_F(StaffExchangeWindow, EntriesNeedTheRegisteredCommandsAndAnOpenList) {
    // Clears what SetUp registered, so this first window is built with no commands at all.
    TfrmEmpInfo::setImportCommand({});
    TfrmEmpInfo::setExportCommand({});
    auto w = openOn(clerk);
    EXPECT_EQ(w->entry(TfrmEmpInfo::MenuImport)->text(), QStringLiteral("导入员工"));
    EXPECT_EQ(w->entry(TfrmEmpInfo::MenuExport)->text(), QStringLiteral("导出员工"));
    EXPECT_FALSE(w->entry(TfrmEmpInfo::MenuImport)->isEnabled());
    EXPECT_FALSE(w->entry(TfrmEmpInfo::MenuExport)->isEnabled());

    // A second window is opened after registering, so the enabled state is checked on a window
    // built with the commands present.
    exchange::registerStaffExchangeCommands();
    auto registered = openOn(clerk);
    EXPECT_TRUE(registered->entry(TfrmEmpInfo::MenuImport)->isEnabled());
    EXPECT_TRUE(registered->entry(TfrmEmpInfo::MenuExport)->isEnabled());
    // north is a unit below sales; selecting it closes the loaded list, and with no list both
    // entries turn off again.
    registered->selectNode(north.id);
    EXPECT_FALSE(registered->staffList().isOpen());
    EXPECT_FALSE(registered->entry(TfrmEmpInfo::MenuImport)->isEnabled()) << "no list, no entry";
    EXPECT_FALSE(registered->entry(TfrmEmpInfo::MenuExport)->isEnabled());
}

// The export writes the list as the window shows it (the post's two, not 王五 of the other
// unit), in its order, under the heading row; a name typed without the suffix gets .xlsx.
TEST_F(StaffExchangeWindow, ExportWritesTheListedStaffUnderTheHeadings) {
    auto w = openOn(clerk);
    const QStringList listed = numbersIn(w->staffList());
    // The post 销售员 holds 张三 and 李四; 王五 sits on the other unit's post.
    ASSERT_EQ(listed.size(), 2);

    // The scripted answer has no suffix; the export has to add .xlsx itself (checked on the next
    // path).
    prompter.answerFile(dir.filePath(QStringLiteral("销售员名单")));
    trigger(*w, TfrmEmpInfo::MenuExport);
    // A pending count of 0 shows the save dialog took the scripted answer.
    EXPECT_EQ(prompter.pendingAnswers(), 0) << "the save dialog was not asked";
    EXPECT_EQ(prompter.unanswered(), 0);
    const QString written = dir.filePath(QStringLiteral("销售员名单.xlsx"));
    // On failure the directory listing shows what was written instead.
    ASSERT_TRUE(QFileInfo::exists(written)) << QDir(dir.path()).entryList().join(',').toStdString();
    // Without a desktop program for the file the window only says where it went.
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.shown().back().icon, Prompter::Icon::Information);
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("导出成功，文件已保存到：\n") + QDir::toNativeSeparators(written));
    EXPECT_TRUE(prompter.openedFiles().isEmpty());

    // Reads the file back with the exchange reader, so the check covers what a later import would
    // see.
    const exchange::SheetReadResult read = exchange::SheetReader::read(written);
    ASSERT_TRUE(read.ok) << read.detail.toStdString();
    const QStringList headings = exchange::staffSheetHeadings();
    // Grid cells are 1-based: row 1 holds the 21 headings in columns 1 to 21.
    ASSERT_EQ(headings.size(), 21);
    for (int c = 1; c <= headings.size(); ++c)
        EXPECT_EQ(read.grid.cell(1, c), headings[c - 1]) << "column " << c;
    ASSERT_EQ(read.grid.rowCount(), 1 + listed.size());
    for (int r = 0; r < listed.size(); ++r) {
        // List row r lands on sheet row r + 2, one for the 1-based grid and one for the heading
        // row; for example, list row 0 becomes sheet row 2.
        const qint64 id = w->staffList().employeeIdAt(r);
        const auto name =
            db().scalar(QStringLiteral("select E_Name from Employee where E_ID=?"), {id})
                .toString();
        EXPECT_EQ(read.grid.cell(r + 2, 1), listed[r]);
        EXPECT_EQ(read.grid.cell(r + 2, 2), name);
    }
    // 王五's number must not appear on any data row, since his unit is not the selected post.
    const QString wangNum =
        db().scalar(QStringLiteral("select E_Num from Employee where E_ID=?"), {wang}).toString();
    for (int r = 2; r <= read.grid.rowCount(); ++r) EXPECT_NE(read.grid.cell(r, 1), wangNum);
}

// The committed skip-rule sheet: nine rows, four go in (see the exchange tests for which and
// why). The window shows the counts exactly as the import reports them, and the 待岗 list it
// shows is read again, so the new staff appear in it.
TEST_F(StaffExchangeWindow, ImportShowsTheCountsAndListsTheNewStaffAsWaiting) {
    // An employee with number A01 exists before the import, for the sheet's skip rules to meet.
    org::EmployeeRecord old;
    old.num = QStringLiteral("A01");
    old.name = QStringLiteral("老员工");
    ASSERT_TRUE(org::CreateEmployee(db(), old, clerk.id));
    const int before = employeeCount();
    // Records the ids present before the import, so the new rows can be told apart afterwards.
    QSet<qint64> existing;
    for (const db::Row& r : db().select(QStringLiteral("select E_ID from Employee order by E_ID")))
        existing.insert(r.id(QStringLiteral("E_ID")));

    auto w = openOn(clerk);
    // The 待岗 list starts empty, since nobody is suspended yet.
    w->SuspendedListClick();
    ASSERT_TRUE(w->staffList().isOpen());
    ASSERT_EQ(w->staffList().rowCount(), 0);

    prompter.answerFile(fixturePath("staff_import.xlsx"));
    trigger(*w, TfrmEmpInfo::MenuImport);
    EXPECT_EQ(prompter.pendingAnswers(), 0);
    ASSERT_FALSE(prompter.shown().empty());
    const auto& last = prompter.shown().back();
    EXPECT_EQ(last.icon, Prompter::Icon::Information);
    EXPECT_EQ(last.caption, Prompter::captionInfo());
    // 9 rows read and 4 imported, exactly as the import counts them.
    EXPECT_EQ(last.text, QStringLiteral("共:9人,成功导入:4人!"));
    for (const auto& s : prompter.shown())
        EXPECT_NE(s.icon, Prompter::Icon::Error) << s.text.toStdString();

    // Exactly four rows are added, no more than the message claims.
    EXPECT_EQ(employeeCount(), before + 4);
    QStringList waiting;
    for (const db::Row& r :
         db().select(QStringLiteral("select E_ID, E_Num, E_State from Employee order by E_Num"))) {
        if (existing.contains(r.id(QStringLiteral("E_ID")))) continue;
        waiting << r.text(QStringLiteral("E_Num"));
        EXPECT_EQ(r.integer(QStringLiteral("E_State")), 1)
            << r.text(QStringLiteral("E_Num")).toStdString();
    }
    EXPECT_EQ(waiting, (QStringList{"0012", "0014", "0015", "0016"}));

    // The list's own order is not assumed; it is sorted before comparing.
    QStringList shown = numbersIn(w->staffList());
    shown.sort();
    EXPECT_EQ(shown, waiting) << "the 待岗 list is read again after the import";
    EXPECT_EQ(w->countLabel()->text(), QStringLiteral("共 4 人"));
    expectSound(db());

    // Beside the counts, the rows that did not go in whole, with their reasons, savable.
    auto* report = w->findChild<exchange::ImportReportDialog*>();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->windowTitle(), QStringLiteral("未导入的行"));
    EXPECT_TRUE(report->isVisible());
    // Six rows are reported although only 9 - 4 = 5 were refused, so at least one imported row
    // that went in only partly is listed; the saved copy below shows 0016, one of the four
    // imported, as its last row.
    ASSERT_EQ(report->table()->rowCount(), 6);
    // Column 0 holds the sheet row the entry came from, and column 3 holds the reason.
    EXPECT_EQ(report->table()->item(0, 0)->text(), QStringLiteral("3"));
    EXPECT_EQ(report->table()->item(0, 3)->text(), QStringLiteral("缺少姓名"));
    EXPECT_EQ(report->table()->item(3, 3)->text(), QStringLiteral("员工编号已被使用"));
    // A screenshot is taken only when ZELTA_SHOTS_DIR is set; otherwise nothing is written.
    if (const QByteArray shots = qgetenv("ZELTA_SHOTS_DIR"); !shots.isEmpty())
        report->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/import-report.png"));
    // Again a name without suffix; the report's save adds .xlsx as the export does.
    prompter.answerFile(dir.filePath(QStringLiteral("未导入")));
    report->saveButton()->click();
    const exchange::SheetReadResult saved =
        exchange::SheetReader::read(dir.filePath(QStringLiteral("未导入.xlsx")));
    ASSERT_TRUE(saved.ok) << saved.detail.toStdString();
    // 7 = one heading row + the six reported rows; 原因 sits in sheet column 4, which is table
    // column 3 counted from 1.
    EXPECT_EQ(saved.grid.rowCount(), 7);
    EXPECT_EQ(saved.grid.cell(1, 4), QStringLiteral("原因"));
    EXPECT_EQ(saved.grid.cell(7, 2), QStringLiteral("0016"));
}

// Files that are no workbook at all: "打开失败！" as a warning, and nobody is added.
TEST_F(StaffExchangeWindow, UnreadableFilesSayOpenFailedAndAddNobody) {
    // The QFile closes when the lambda returns, so the bytes are on disk before the import opens
    // the file.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"empty file", write(QStringLiteral("空.xlsx"), QByteArray())},
        {"truncated zip",
         write(QStringLiteral("坏.xlsx"), QByteArray("PK\x03\x04\x14\x00garbage", 13))},
        {"binary junk", write(QStringLiteral("junk.xls"),
                              QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x01\x02", 11))},
        {"zip without workbook", fixturePath("not_a_workbook.xlsx")},
        {"missing file", dir.filePath(QStringLiteral("不存在.xlsx"))},
    };
    auto w = openOn(sales);
    const QStringList listed = numbersIn(w->staffList());
    // Snapshots taken once; every case must leave both of them exactly as they were.
    const QStringList table = employeeTable(db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case, so shown() and lastText() speak only of this case's prompts.
        prompter.clear();
        prompter.answerFile(c.path);
        trigger(*w, TfrmEmpInfo::MenuImport);
        EXPECT_EQ(prompter.pendingAnswers(), 0);
        ASSERT_FALSE(prompter.shown().empty());
        EXPECT_EQ(prompter.shown().back().icon, Prompter::Icon::Warning);
        EXPECT_EQ(prompter.lastText(), QStringLiteral("打开失败！"));
        // A failed open must not be reported as an import of zero rows.
        EXPECT_FALSE(prompter.saw(QStringLiteral("共:0人,成功导入:0人!")));
        EXPECT_EQ(employeeTable(db()), table);
        EXPECT_EQ(numbersIn(w->staffList()), listed);
    }
    expectSound(db());
}

// Cancelling either file dialog does nothing: no message, no file, nobody added.
TEST_F(StaffExchangeWindow, CancelledFileDialogsDoNothing) {
    auto w = openOn(sales);
    const QStringList listed = numbersIn(w->staffList());
    const QStringList table = employeeTable(db());

    // One cancel is queued for each dialog; they are used in order, import first.
    prompter.answerCancel();
    trigger(*w, TfrmEmpInfo::MenuImport);
    prompter.answerCancel();
    trigger(*w, TfrmEmpInfo::MenuExport);

    EXPECT_EQ(prompter.pendingAnswers(), 0) << "both dialogs were asked";
    EXPECT_EQ(prompter.unanswered(), 0);
    // Only the two dialog prompts are recorded, both as questions, so no message follows a cancel.
    ASSERT_EQ(prompter.shown().size(), 2u);
    for (const auto& s : prompter.shown()) EXPECT_EQ(s.icon, Prompter::Icon::Question);
    // Only files are listed, so an empty list means the export wrote nothing.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(employeeTable(db()), table);
    EXPECT_EQ(numbersIn(w->staffList()), listed);
}
