// The pay generation dialog, the pay management window and the pay card, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "../pay/PayFixture.h"
#include "UiTestSupport.h"
#include "pay/AccountSets.h"
#include "pay/PayLevels.h"
#include "pay/PayRun.h"
#include "pay/ui/TfrmExamPayMag.h"
#include "pay/ui/TfrmInExamPay.h"
#include "pay/ui/TfrmNewExamPay.h"
#include "widgets/PathTreeView.h"

using namespace zelta;
using namespace zelta::test;

namespace {

// With ZELTA_SHOTS_DIR set, keeps a picture of the window for a look by eye.
void keepShot(QWidget& w, const char* name) {
    // Returns at once when the variable is unset. Otherwise it shows the window and processes
    // events so it is laid out, then saves the grab under name, which carries its own extension.
    const QString dir = qEnvironmentVariable("ZELTA_SHOTS_DIR");
    if (dir.isEmpty()) return;
    w.show();
    QApplication::processEvents();
    w.grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

class PayRunWindows : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        auto& d = db();
        // One grade template with a single grade, plus one pay level.
        const qint64 cm = addGradeTemplate(d, QStringLiteral("百分制"), true);
        const qint64 grade = addGrade(d, cm, QStringLiteral("优秀"), 100, 0);
        const qint64 level = pay::CreatePayLevel(d, QStringLiteral("普通")).id;
        // The rule for that level and grade is coefficient 1.2 on a base of 1000, so generated pay
        // is 1.2 × 1000 = 1200, the amount checked below.
        d.exec(
            QStringLiteral("update EmpPay set EP_Mod=1.2,EP_Num=1000 where PL_ID=? and CMD_ID=?"),
            {level, grade});
        set = {pay::CreateAccountSet(d, QStringLiteral("月度帐套")).id, QStringLiteral("月度帐套")};
        // One project in which each employee below gets a result.
        project = d.insertReturning(
            QStringLiteral(
                "insert into ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,EIF_NowFlag,"
                "EIF_IsDel) values ('2026年度考核','2026-01-01','2026-12-31',0,0)"),
            {}, QStringLiteral("EIF_ID"));
        // The tree root; every employee is attached to it through EmpSys.
        root =
            d.scalar(QStringLiteral("select ST_ID from SysTree where ST_IDClass=0")).toLongLong();
        // Each of the three employees joins the set at the level and scores 90 in the project, so
        // all three are due pay under the template's only grade.
        for (const char* name : {"张三", "李四", "王五"}) {
            const qint64 e = addStaff(d, QString::fromUtf8(name));
            staff.push_back(e);
            d.exec(QStringLiteral("insert into EmpSys(E_ID,ES_0) values (?,?)"), {e, root});
            d.exec(QStringLiteral("insert into ExamEmpAccTem(E_ID,EAT_ID,PL_ID) values (?,?,?)"),
                   {e, set.id, level});
            d.exec(QStringLiteral("insert into ExamObject(EIF_ID,EO_Class,EO_Accept,EO_Sum) "
                                  "values (?,1,?,90)"),
                   {project, e});
        }
    }

    pay::AccountSet set;
    qint64 project = 0, root = 0;
    std::vector<qint64> staff;
};

}  // namespace

// Generates pay once for the listed project, then shows that a second dialog finds nothing left to
// generate.
TEST_F(PayRunWindows, NewPayDialogGeneratesForTheChosenProjectOnce) {
    pay::TfrmNewExamPay dialog(db(), set.id, set.name);
    EXPECT_EQ(dialog.captionPanel()->text(), QStringLiteral("当前帐套：月度帐套"));
    ASSERT_EQ(dialog.projectList()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.projectList()->topLevelItem(0)->text(2), QStringLiteral("2026-12-31"));
    // OK is enabled only while a project is current.
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.projectList()->setCurrentItem(dialog.projectList()->topLevelItem(0));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    keepShot(dialog, "new_exam_pay.png");
    // One click generates the rows, reports the count, accepts the dialog, and leaves the progress
    // bar at the number of employees.
    dialog.OKCmdClick();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("3个员工绩效工资下载成功！"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.progressBar()->value(), 3);
    EXPECT_EQ(
        rowCount(db(), QStringLiteral("select count(*) from ExamEmpPayData where EEPD_EAIType=4 "
                                      "and EEPD_Pay=1200")),
        3);
    // A second run for the same project finds nobody without pay yet and says so.
    pay::TfrmNewExamPay again(db(), set.id, set.name);
    again.projectList()->setCurrentItem(again.projectList()->topLevelItem(0));
    again.OKCmdClick();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("该帐套下本次考核没有需要下载工资的员工！"));
}

TEST_F(PayRunWindows, PayWindowLoadsEditsDeletesAndExports) {
    // Pay is generated directly, so the window starts with one sheet for the project.
    ASSERT_TRUE(pay::GeneratePay(db(), project, QStringLiteral("2026年度考核"), set.id));
    pay::TfrmExamPayMag w(db(), staff[0], 3);
    w.setAccountSet(set);
    EXPECT_EQ(w.statusText(1), QStringLiteral("月度帐套"));
    // The employee count stays 0 and export stays off until a sheet is loaded.
    EXPECT_EQ(w.statusText(4), QStringLiteral("0"));
    EXPECT_FALSE(w.exportButton()->isEnabled());
    ASSERT_EQ(w.runChooser()->currentText(), QStringLiteral("2026年度考核"));
    w.tree()->setCurrentItem(w.tree()->itemFor(root));
    w.LoadClick();
    ASSERT_EQ(w.payList()->topLevelItemCount(), 3);
    EXPECT_EQ(w.payList()->columnCount(), 7);
    EXPECT_EQ(w.payList()->headerItem()->text(3), QStringLiteral("绩效工资"));
    EXPECT_EQ(w.payList()->topLevelItem(0)->text(6), QStringLiteral("1200.00"));  // 应发合计
    EXPECT_EQ(w.statusText(3), QStringLiteral("2026年度考核"));
    EXPECT_EQ(w.statusText(4), QStringLiteral("3"));
    EXPECT_TRUE(w.exportButton()->isEnabled());
    w.resize(1100, 600);
    keepShot(w, "exam_pay_mag.png");

    // The card of the second employee: a bad amount is refused, a good one saved.
    {
        // The card walks the loaded rows, starting at index 1, the second employee.
        pay::TfrmInExamPay card(db(), pay::GetOrCreatePayRun(db(), project, {}), set.id,
                                w.sheet().rows, 1, set.name, QStringLiteral("2026年度考核"));
        EXPECT_EQ(card.employeeInfo()->text(), QStringLiteral("财务部：会计：李四"));
        keepShot(card, "in_exam_pay.png");
        ASSERT_EQ(card.payGrid()->rowCount(), 1);
        card.payGrid()->item(0, 1)->setText(QStringLiteral("abc"));
        EXPECT_FALSE(card.SaveCmdClick());
        EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("abc")));
        // Thousands separators are accepted. The saved amount is shown back as 1500.50.
        card.payGrid()->item(0, 1)->setText(QStringLiteral("1,500.5"));
        EXPECT_TRUE(card.SaveCmdClick());
        card.NextCmdClick();
        EXPECT_EQ(card.index(), 2);
        // Index 2 is the last of the three rows, so Next is disabled.
        EXPECT_FALSE(card.nextButton()->isEnabled());
        // Moving on with an amount typed and not saved asks first.
        const QString shown = card.payGrid()->item(0, 1)->text();
        card.payGrid()->item(0, 1)->setText(QStringLiteral("2,000"));
        // Stay keeps the card on the same employee with the typed amount still in place.
        prompter.answerStay();
        card.PriorCmdClick();
        EXPECT_TRUE(prompter.saw(QStringLiteral("您改动的数据还未保存,是否保存?")));
        EXPECT_EQ(card.index(), 2);
        EXPECT_EQ(card.payGrid()->item(0, 1)->text(), QStringLiteral("2,000"));
        // Discard drops the typed amount and moves on. Going Next again shows the text from before
        // the edit, so nothing was saved.
        prompter.answerDiscard();
        card.PriorCmdClick();
        EXPECT_EQ(card.index(), 1);
        EXPECT_EQ(card.payGrid()->item(0, 1)->text(), QStringLiteral("1500.50"));
        card.NextCmdClick();
        EXPECT_EQ(card.payGrid()->item(0, 1)->text(), shown);
        EXPECT_EQ(prompter.unanswered(), 0);
    }
    w.LoadClick();
    EXPECT_EQ(w.payList()->topLevelItem(1)->text(6), QStringLiteral("1500.50"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("工资表.xlsx"));
    // The next file dialog returns this path.
    prompter.answerFile(path);
    w.ExportSheetClick();
    EXPECT_TRUE(QFile::exists(path));
    const QString slips = dir.filePath(QStringLiteral("工资条.xlsx"));
    prompter.answerFile(slips);
    w.ExportSlipsClick();
    EXPECT_TRUE(QFile::exists(slips));
    if (const QString keep = qEnvironmentVariable("ZELTA_SHOTS_DIR"); !keep.isEmpty()) {
        QFile::copy(path, keep + QStringLiteral("/pay_sheet.xlsx"));
        QFile::copy(slips, keep + QStringLiteral("/pay_slips.xlsx"));
    }

    // With no current row nothing is deleted, and a message says so.
    w.DeleteEmployeeClick();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("没有员工被选中！"));
    w.payList()->setCurrentItem(w.payList()->topLevelItem(0));
    prompter.answerYes();
    w.DeleteEmployeeClick();
    EXPECT_EQ(w.payList()->topLevelItemCount(), 2);
    EXPECT_EQ(w.statusText(4), QStringLiteral("2"));
    // The first row belongs to the first employee, and all of that employee's pay rows are gone.
    EXPECT_EQ(rowCount(db(), QStringLiteral("select count(*) from ExamEmpPayData where E_ID=?"),
                       {staff[0]}),
              0);
    prompter.answerYes();
    w.DeleteSheetClick();
    EXPECT_EQ(w.payList()->topLevelItemCount(), 0);
    w.LoadClick();
    // After the sheet is deleted, loading finds no sheet for the current choice.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("没有满足当前条件的绩效工资表！"));
}
