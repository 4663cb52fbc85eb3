/*
 * Tests the main evaluator's page for a score table, the performance notes shared with the
 * employee, and the final correction of an object. WebMainTest builds on OpenTableFixture, whose
 * et, table and items describe E0002's open table; its form helper adds the opinion and interview
 * texts to the fixture's score form. Each test posts through WebClient and then reads the database
 * with ReadEvalTable, ReadEvalItems, ListPerformanceNotes or ReadCorrectionObject. It checks what
 * was written, and after a 404, 409 or 400 refusal it checks what stayed unchanged.
 */
#include <QDate>

#include "appraisal/FinalCorrection.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/PerformanceNotes.h"
#include "appraisal/Worklist.h"
#include "web/WebFixture.h"

using namespace zelta;
using namespace zelta::appraisal;
using zelta::test::web::WebClient;
using zelta::test::web::WebFixture;

namespace {

// E0002's open table, scored in the browser by its main evaluator.
class WebMainTest : public zelta::test::web::OpenTableFixture {
  protected:
    // The address of the table's main evaluation page; for example, et 12 gives "/main?et=12".
    std::string path() const { return "/main?et=" + std::to_string(et); }
    // scoreForm fills the action and the item score fields (named "s" plus each item's edId); the
    // two text fields are added so that a save or audit also stores them.
    std::map<std::string, std::string> form(const std::string& action, double score, bool held = false) const {
        auto f = scoreForm(action, score, held);
        f["adminIdea"] = "继续保持";
        f["interview"] = "面谈已完成";
        return f;
    }
};

TEST_F(WebMainTest, TheMainEvaluatorScoresAuditsAndReopensTheTable) {
    WebClient c = loggedInAs(table.adminMan);
    // The worklist must already link to the table before its page is opened.
    ASSERT_TRUE(c.get("/worklist").contains(QString::fromStdString(path())));
    const auto page = c.get(path());
    ASSERT_EQ(page.status, 200);
    for (const char* heading : {"主评打分", "主评得分", "自评打分", "自评得分", "修正分数", "修正描述", "主评意见(填写)",
                                "绩效面谈(记录)", "工作总结(查看)", "该表自评人"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(heading))) << heading;

    auto f = form("save", 90);
    f["modify"] = "1.5";
    f["modifyMemo"] = "加分";
    // A save stores the modification and the texts but leaves the table unaudited.
    ASSERT_EQ(c.post("/main", f).status, 303);
    EvalTable t = *ReadEvalTable(db(), et);
    EXPECT_EQ(t.modify, 1.5);
    EXPECT_EQ(t.adminIdea, QStringLiteral("继续保持"));
    EXPECT_EQ(t.interview, QStringLiteral("面谈已完成"));
    EXPECT_FALSE(t.adminFlag);

    ASSERT_EQ(c.post("/main", form("audit", 90)).status, 303);
    t = *ReadEvalTable(db(), et);
    EXPECT_TRUE(t.adminFlag);
    double points = 0;
    // The expected main sum is rebuilt from ItemPoints for each item at score 90; the tolerance of
    // 0.05 per item allows for rounding in each item.
    for (const EvalItem& it : ReadEvalItems(db(), et)) points += ItemPoints(it.point, 90);
    EXPECT_NEAR(t.adminSum, points, 0.05 * items.size());
    // The table total is the main sum plus the 1.5 modification saved earlier.
    EXPECT_NEAR(t.sum, t.adminSum + 1.5, 1e-9);
    const auto audited = c.get(path());
    // Once audited, the page shows no score inputs, only a reverse button that asks for
    // confirmation.
    EXPECT_FALSE(audited.contains(QStringLiteral("class=\"score\" name=\"s")));
    EXPECT_TRUE(audited.contains(QStringLiteral("value=\"reverse\" class=\"secondary\" data-confirm")));

    // The employee's own results show the table's score now.
    WebClient employee = loggedIn(QStringLiteral("E0002"));
    const auto results = employee.get("/results/object?eo=" + std::to_string(table.eoId));
    EXPECT_TRUE(results.contains(QStringLiteral("<dd id=\"tableSum\">%1</dd>").arg(FormatScore(t.sum))));

    // The reverse post sends only et, do and held; it clears adminFlag, resets the total to 0 and
    // brings the score inputs back.
    ASSERT_EQ(c.post("/main", {{"et", std::to_string(et)}, {"do", "reverse"}, {"held", "1"}}).status, 303);
    t = *ReadEvalTable(db(), et);
    EXPECT_FALSE(t.adminFlag);
    EXPECT_EQ(t.sum, 0);
    EXPECT_TRUE(c.get(path()).contains(QStringLiteral("class=\"score\" name=\"s")));
}

TEST_F(WebMainTest, AuditRefusalsAndAStalePageKeepWhatWasTyped) {
    WebClient c = loggedInAs(table.adminMan);
    c.get(path());
    // An item left empty: the operation refuses with the desktop's text.
    auto f = form("audit", 80);
    // The empty-item check runs only when the first item has no stored main score.
    if (!items.front().adminRight) {
        f["s" + std::to_string(items.front().edId)] = "";
        const auto r = c.post("/main", f);
        EXPECT_EQ(r.status, 409);
        EXPECT_TRUE(r.contains(QStringLiteral("审核失败！还有指标没有评分！")));
        EXPECT_FALSE(ReadEvalTable(db(), et)->adminFlag);
    }
    auto bad = form("save", 80);
    // A non-numeric modification gives 400, and the page is rendered again with the typed value
    // still in it.
    bad["modify"] = "一分";
    const auto r = c.post("/main", bad);
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.contains(QStringLiteral("修正分数必须是数字！")));
    EXPECT_TRUE(r.contains(QStringLiteral("value=\"一分\"")));

    // A second window of the same evaluator audits; the first, still showing the open table, is refused.
    WebClient other = loggedIn(loginOf(table.adminMan));
    // The second client is a separate login of the same evaluator, so its audit changes the table
    // while c still shows the open version.
    ASSERT_EQ(other.post("/main", form("audit", 85)).status, 303);
    auto stale = form("save", 60);
    stale["adminIdea"] = "第一个窗口的意见";
    // c's page still reflects the table before the other audit, so the save is refused with 409
    // and the typed opinion is echoed back; the database keeps the other window's opinion and its
    // score of 85 on every item.
    const auto refused = c.post("/main", stale);
    EXPECT_EQ(refused.status, 409);
    EXPECT_TRUE(refused.contains(QStringLiteral("该表已被他人改动，请重新打开该表！")));
    EXPECT_TRUE(refused.contains(QStringLiteral(">第一个窗口的意见</textarea>")));
    EXPECT_EQ(ReadEvalTable(db(), et)->adminIdea, QStringLiteral("继续保持"));
    for (const EvalItem& it : ReadEvalItems(db(), et)) EXPECT_EQ(it.adminRight, std::optional<double>(85));
}

TEST_F(WebMainTest, OnlyTheMainEvaluatorReachesTheTable) {
    WebClient c = loggedIn(QStringLiteral("E0002"));
    // The employee gets 404 for both reading and posting, and none of the 99 scores is stored.
    EXPECT_EQ(c.get(path()).status, 404);
    EXPECT_EQ(c.post("/main", form("audit", 99)).status, 404);
    for (const EvalItem& it : ReadEvalItems(db(), et)) EXPECT_NE(it.adminRight, std::optional<double>(99));
    EXPECT_FALSE(ReadEvalTable(db(), et)->adminFlag);
}

TEST_F(WebMainTest, NotesAreKeptByTheMainEvaluatorAndConfirmedByTheEmployee) {
    WebClient boss = loggedInAs(table.adminMan);
    WebClient employee = loggedIn(QStringLiteral("E0002"));
    const std::string notes = "/notes?et=" + std::to_string(et);
    boss.get(notes);
    const size_t before = ListPerformanceNotes(db(), et).size();
    // Posted with pn 0 and do=add to create a note; the info contains markup so that escaping can
    // be checked later.
    ASSERT_EQ(boss.post("/notes", {{"et", std::to_string(et)}, {"pn", "0"}, {"do", "add"}, {"time", "2026-12-01"},
                                   {"info", "<b>按时交付</b>"}})
                  .status,
              303);
    auto list = ListPerformanceNotes(db(), et);
    ASSERT_EQ(list.size(), before + 1);
    // The markup is stored as typed; escaping happens only when the page is rendered.
    const PerNoteRow added = list.back();
    EXPECT_EQ(added.info, QStringLiteral("<b>按时交付</b>"));

    // The employee reads it (as text), cannot add or edit, and confirms it.
    const auto page = employee.get(notes);
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;按时交付&lt;/b&gt;")));
    EXPECT_FALSE(page.contains(QStringLiteral("value=\"add\"")));
    const std::string pn = std::to_string(added.pnId);
    // The employee's edit is refused with 409, and the stored text stays as it was.
    EXPECT_EQ(employee.post("/notes", {{"et", std::to_string(et)}, {"pn", pn}, {"do", "edit"}, {"info", "改掉"}}).status, 409);
    EXPECT_EQ(ListPerformanceNotes(db(), et).back().info, added.info);
    // Confirm and remark are both posted by the employee; the checks below read checked and memo
    // back.
    ASSERT_EQ(employee.post("/notes", {{"et", std::to_string(et)}, {"pn", pn}, {"do", "confirm"}}).status, 303);
    ASSERT_EQ(employee.post("/notes", {{"et", std::to_string(et)}, {"pn", pn}, {"do", "remark"}, {"memo", "同意"}}).status, 303);
    list = ListPerformanceNotes(db(), et);
    EXPECT_TRUE(list.back().checked);
    EXPECT_EQ(list.back().memo, QStringLiteral("同意"));

    // Confirmed: the main evaluator can neither change nor delete it, and the page says so.
    const auto edit = boss.post("/notes", {{"et", std::to_string(et)}, {"pn", pn}, {"do", "edit"}, {"time", "x"}, {"info", "改了"}});
    EXPECT_TRUE(edit.contains(QStringLiteral("该信息已审核,不能修改!")));
    const auto del = boss.post("/notes", {{"et", std::to_string(et)}, {"pn", pn}, {"do", "delete"}});
    EXPECT_TRUE(del.contains(QStringLiteral("该信息已经过确认,不能删除!")));
    EXPECT_EQ(ListPerformanceNotes(db(), et).size(), before + 1);

    // A note of another table named with this table's id is not found.
    const auto foreign = db().scalar(QStringLiteral("select min(PN_ID) from PerNote where ET_ID<>?"), {et});
    if (!foreign.isNull())
        EXPECT_EQ(boss.post("/notes", {{"et", std::to_string(et)}, {"pn", foreign.toString().toStdString()}, {"do", "delete"}}).status, 404);
}

class WebCorrectionTest : public WebFixture {};

TEST_F(WebCorrectionTest, TheFinalCorrectorCorrectsAndVetoes) {
    // Picks the first employee object (EO_Class 1) of the current project that has a final
    // corrector assigned, in EO_ID order.
    const auto row = db().selectOne(QStringLiteral(
        "select o.EO_ID,o.EO_AdminMan from ExamObject o join ExamItemFlow f on f.EIF_ID=o.EIF_ID where f.EIF_NowFlag=1 "
        "and o.EO_AdminMan>0 and o.EO_Class=1 order by o.EO_ID"));
    ASSERT_TRUE(row);
    const qint64 eo = row->id(QStringLiteral("EO_ID")), corrector = row->id(QStringLiteral("EO_AdminMan"));
    const std::string path = "/correct?eo=" + std::to_string(eo);
    WebClient c = loggedInAs(corrector);
    const auto page = c.get(path);
    ASSERT_EQ(page.status, 200);
    for (const char* heading : {"最终修正分数", "最终修正描述", "是否一票否决", "否决原因记录", "考核结果总体评价", "该对象最终考核得分"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(heading))) << heading;

    // A non-numeric adminEdit gives 400 and the refusal text, and the typed judge text is echoed
    // back in its textarea.
    const auto bad = c.post("/correct", {{"eo", std::to_string(eo)}, {"do", "save"}, {"adminEdit", "abc"}, {"judge", "好"}});
    EXPECT_EQ(bad.status, 400);
    EXPECT_TRUE(bad.contains(QStringLiteral("最终修正分数必须是数字！")));
    EXPECT_TRUE(bad.contains(QStringLiteral(">好</textarea>")));

    // Submitting with veto=1 stores the veto, its memo and an edit of 2, and the vetoed object's
    // sum becomes 0.
    ASSERT_EQ(c.post("/correct", {{"eo", std::to_string(eo)}, {"do", "submit"}, {"adminEdit", "2"}, {"veto", "1"},
                                  {"oneNoMemo", "违反制度"}, {"judge", "需改进"}})
                  .status,
              303);
    const auto o = *ReadCorrectionObject(db(), eo);
    EXPECT_TRUE(o.ifOneNo);
    EXPECT_EQ(o.adminEdit, 2);
    EXPECT_EQ(o.sum, 0);  // vetoed
    EXPECT_EQ(o.oneNoMemo, QStringLiteral("违反制度"));

    // Anyone else: not found, nothing written.
    WebClient employee = loggedIn(QStringLiteral("E0002"));
    // Skipped when E0002 happens to be the corrector, because then the refusals would not apply.
    if (userId(QStringLiteral("E0002")) != corrector) {
        EXPECT_EQ(employee.get(path).status, 404);
        EXPECT_EQ(employee.post("/correct", {{"eo", std::to_string(eo)}, {"do", "submit"}, {"adminEdit", "9"}}).status, 404);
        EXPECT_EQ(ReadCorrectionObject(db(), eo)->adminEdit, 2);
    }
}

}  // namespace
