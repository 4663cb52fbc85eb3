/*
 * Checks the employee's results and pay slip pages against the library functions that build them
 * and against direct counts in the database. ListOwnResults must return exactly the employee
 * objects of undeleted projects that were accepted by the user. The object page must show each
 * table and item, and it must refuse other employees' objects, unit objects and missing objects
 * with 404. LoadOwnPaySlips must rebuild the net total from the lines instead of using the stored
 * one, and the page must show every line.
 */
#include "analysis/OwnResults.h"
#include "appraisal/EvaluationTables.h"
#include "pay/AccountSets.h"
#include "pay/OwnPaySlips.h"
#include "web/WebFixture.h"

using namespace zelta;
using zelta::test::web::WebClient;
using zelta::test::web::WebFixture;

namespace {

class WebResultsTest : public WebFixture {};

TEST_F(WebResultsTest, ListsTheEmployeesOwnObjectsAcrossProjects) {
    const qint64 me = userId(QStringLiteral("E0002"));
    const auto own = analysis::ListOwnResults(db(), me);
    ASSERT_GE(own.size(), 2u) << "the demo has ended projects with E0002 in them";
    // Only his own employee objects, never a deleted project's.
    const int expected = db().scalar(QStringLiteral("select count(*) from ExamObject o join ExamItemFlow f on "
                                                    "f.EIF_ID=o.EIF_ID where o.EO_Class=1 and o.EO_Accept=? and "
                                                    "f.EIF_IsDel=0"),
                                     {me})
                             .toInt();
    // The counts must match exactly, so objects of other employees, unit objects and objects of
    // deleted projects are all left out.
    EXPECT_EQ(static_cast<int>(own.size()), expected);

    WebClient c = loggedIn(QStringLiteral("E0002"));
    const auto page = c.get("/results");
    ASSERT_EQ(page.status, 200);
    for (const char* heading : {"最终自评分", "最终主评分", "最终修正分", "是否一票否决", "最终得分", "结果评价"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(heading))) << heading;
    for (const auto& o : own) {
        EXPECT_TRUE(page.contains(QStringLiteral("/results/object?eo=%1").arg(o.eoId)));
        EXPECT_TRUE(page.contains(o.project.toHtmlEscaped()));
        // The grade is checked only for ended objects that have one.
        if (!o.current && !o.grade.isEmpty()) EXPECT_TRUE(page.contains(o.grade.toHtmlEscaped()));
    }
}

TEST_F(WebResultsTest, AnObjectShowsItsTablesNotesAndHistoryButOnlyForItsOwner) {
    const qint64 me = userId(QStringLiteral("E0002"));
    const auto own = analysis::ListOwnResults(db(), me);
    ASSERT_FALSE(own.empty());
    // Takes the first ended object, whose tables, items and history the page must show.
    const auto ended = std::find_if(own.begin(), own.end(), [](const auto& o) { return !o.current; });
    ASSERT_NE(ended, own.end());
    WebClient c = loggedIn(QStringLiteral("E0002"));
    const auto page = c.get("/results/object?eo=" + std::to_string(ended->eoId));
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.contains(QStringLiteral("考核结果总体评价")));
    EXPECT_TRUE(page.contains(QStringLiteral("修改记录（考核对象）")));
    EXPECT_TRUE(page.contains(QStringLiteral("绩效信息（跟踪记录）")));
    const auto tables = db().select(QStringLiteral("select ET_ID,ET_Name from ExamTable where EO_ID=? order by ET_ID"), {ended->eoId});
    ASSERT_FALSE(tables.empty());
    for (const auto& t : tables) {
        EXPECT_TRUE(page.contains(t.text(QStringLiteral("ET_Name")).toHtmlEscaped()));
        for (const auto& it : appraisal::ReadEvalItems(db(), t.id(QStringLiteral("ET_ID"))))
            EXPECT_TRUE(page.contains(it.content.toHtmlEscaped()));
    }
    EXPECT_FALSE(page.contains(QStringLiteral("class=\"score\"")));  // nothing to type here

    // Someone else's object and a unit's object are not found, as is one that does not exist.
    const qint64 theirs = db().scalar(QStringLiteral("select min(EO_ID) from ExamObject where EO_Class=1 and EO_Accept<>?"), {me}).toLongLong();
    const qint64 unit = db().scalar(QStringLiteral("select min(EO_ID) from ExamObject where EO_Class=0")).toLongLong();
    for (qint64 eo : {theirs, unit, qint64(987654)}) EXPECT_EQ(c.get("/results/object?eo=" + std::to_string(eo)).status, 404) << eo;
}

TEST_F(WebResultsTest, PaySlipShowsTheEmployeesOwnLinesWithTotalsAsThePaySheetComputesThem) {
    const qint64 me = userId(QStringLiteral("E0002"));
    // A stale total in the table (as a card edit leaves it until the sheet is opened) must not show.
    db().exec(QStringLiteral("update ExamEmpPayData set EEPD_Pay=0 where E_ID=? and EEPD_EAIType=?"), {me, int(pay::NetTotal)});
    const auto slips = pay::LoadOwnPaySlips(db(), me);
    ASSERT_FALSE(slips.empty()) << "the demo pays the second ended project";
    for (const auto& s : slips) {
        db::Money payable, deductible, net;
        bool hasNet = false;
        for (const auto& l : s.lines) {
            // Performance pay counts as payable, and the net must equal payable minus deductible
            // exactly, using Money arithmetic.
            if (l.type == pay::Payable || l.type == pay::PerformancePay) payable += l.amount;
            if (l.type == pay::Deductible) deductible += l.amount;
            if (l.type == pay::NetTotal) net = l.amount, hasNet = true;
        }
        ASSERT_TRUE(hasNet);
        EXPECT_EQ(net, payable - deductible);
        EXPECT_NE(net, db::Money());
    }
    // Only his own rows: as many lines as he has rows.
    size_t lines = 0;
    for (const auto& s : slips) lines += s.lines.size();
    // The number of lines equals the number of his rows in ExamEmpPayData, so no other employee's
    // rows are included and none of his are dropped.
    EXPECT_EQ(static_cast<int>(lines), db().scalar(QStringLiteral("select count(*) from ExamEmpPayData where E_ID=?"), {me}).toInt());

    WebClient c = loggedIn(QStringLiteral("E0002"));
    const auto page = c.get("/payslip");
    ASSERT_EQ(page.status, 200);
    for (const auto& s : slips) {
        EXPECT_TRUE(page.contains(s.payRun.toHtmlEscaped()));
        for (const auto& l : s.lines)
            EXPECT_TRUE(page.contains(QStringLiteral("<th>%1</th><td class=\"num\">%2</td>").arg(l.name.toHtmlEscaped(), l.amount.toString())))
                << l.name.toStdString();
    }
}

}  // namespace
