/*
 * Drives the self-evaluation page through WebClient as login E0002 against the fixture's table et,
 * then reads the database back with ReadEvalItems and ReadEvalTable to check what each request
 * wrote or left alone. The cases cover the rendered page, save followed by submit, score
 * validation that returns the typed form, requests for another person's table, a table audited
 * between opening and saving, and a revoked right. Each page load lets the client pick up the CSRF
 * token that post() adds to later forms.
 */
#include <QDate>

#include "appraisal/MainEvaluation.h"
#include "appraisal/SelfEvaluation.h"
#include "appraisal/Worklist.h"
#include "web/WebFixture.h"

using namespace zelta;
using namespace zelta::appraisal;
using zelta::test::web::WebClient;
using zelta::test::web::WebFixture;

namespace {

class WebSelfTest : public zelta::test::web::OpenTableFixture {
  protected:
    // Also used to look for the table's link on the worklist; with et 42 it gives "/self?et=42".
    std::string path() const { return "/self?et=" + std::to_string(et); }
    // Starts from scoreForm's fields for the action, score and held flag, then adds the summary.
    // Tests then overwrite or erase single s<edId> entries to shape a case.
    std::map<std::string, std::string> form(const std::string& action, double score, const std::string& summary,
                                            bool held = false) const {
        auto f = scoreForm(action, score, held);
        f["summary"] = summary;
        return f;
    }
    // The main evaluator scores every item and audits, as the desktop would.
    void auditAsMainEvaluator() {
        // Every item gets 70, so SaveMain has a full set of main scores before AuditTable runs. An
        // ASSERT failing here returns only from this helper, not from the calling test.
        MainChanges m;
        for (const EvalItem& it : items) m.scores.push_back({it.edId, 70});
        ASSERT_TRUE(SaveMain(db(), et, table.adminMan, false, m));
        ASSERT_TRUE(AuditTable(db(), et, table.adminMan, false));
    }
};

TEST_F(WebSelfTest, ShowsTheTableItemsAndScales) {
    WebClient c = loggedIn(QStringLiteral("E0002"));
    const auto page = c.get(path());
    ASSERT_EQ(page.status, 200);
    for (const char* heading : {"考核表名称", "表分值", "该表主评人", "该表所占权重", "考核指标", "指标权重", "自评打分",
                                "自评得分", "主评打分", "标度查看", "工作总结(填写)", "主评意见(查看)"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(heading))) << heading;
    EXPECT_TRUE(page.contains(table.adminName.toHtmlEscaped()));
    for (const EvalItem& it : items) {
        EXPECT_TRUE(page.contains(it.content.toHtmlEscaped())) << it.edId;
        EXPECT_TRUE(page.contains(QStringLiteral("name=\"s%1\"").arg(it.edId))) << it.edId;
    }
    // data-full carries the table's full score as FormatScore prints it.
    EXPECT_TRUE(page.contains(QStringLiteral("data-full=\"%1\"").arg(FormatScore(table.nowTotal))));
}

TEST_F(WebSelfTest, SaveThenSubmitWritesThroughTheOperations) {
    WebClient c = loggedIn(QStringLiteral("E0002"));
    c.get(path());
    // The summary holds both a script tag and a CRLF. This lets one text check storage as typed
    // with CRLF turned into LF, and escaping on the page.
    const std::string summary = "完成了<script>alert(1)</script>\r\n第二行";
    const auto saved = c.post("/self", form("save", 85, summary));
    // 303 is the redirect after a successful post; on any other status the body is printed to help
    // find the cause.
    ASSERT_EQ(saved.status, 303) << saved.body.toStdString();
    for (const EvalItem& it : ReadEvalItems(db(), et)) {
        ASSERT_TRUE(it.selfRight);
        EXPECT_EQ(*it.selfRight, 85);
        // selfPoint is derived from the item's own point and the typed score by ItemPoints.
        EXPECT_EQ(it.selfPoint, ItemPoints(it.point, 85));
    }
    EXPECT_EQ(ReadEvalTable(db(), et)->selfIdea, QStringLiteral("完成了<script>alert(1)</script>\n第二行"));
    // Saving alone leaves selfFlag false; only the submit below sets it.
    EXPECT_FALSE(ReadEvalTable(db(), et)->selfFlag);

    // The redirect is followed by hand because WebClient never follows Location.
    const auto page = c.get(saved.location);
    EXPECT_TRUE(page.contains(QStringLiteral("保存成功！")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>alert")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));

    const auto submitted = c.post("/self", form("submit", 90, summary));
    ASSERT_EQ(submitted.status, 303) << submitted.body.toStdString();
    const EvalTable after = *ReadEvalTable(db(), et);
    EXPECT_TRUE(after.selfFlag);
    double sum = 0;
    for (const EvalItem& it : ReadEvalItems(db(), et)) sum += it.selfPoint;
    // The table's selfSum must equal the sum of the item points; the 1e-9 tolerance absorbs
    // floating-point rounding.
    EXPECT_NEAR(after.selfSum, sum, 1e-9);
    // Done: the table leaves the list of what waits.
    EXPECT_FALSE(c.get("/worklist").contains(QString::fromStdString(path())));
}

TEST_F(WebSelfTest, ScoresAreCheckedAsTheDesktopChecksThemAndTheFormKeepsThem) {
    WebClient c = loggedIn(QStringLiteral("E0002"));
    c.get(path());
    struct Case {
        std::string typed;
        QString refusal;
    };
    // Half a point above the full score, so a total of 100 is typed as "100.5".
    const double over = table.nowTotal + 0.5;
    // "nan" expects the range refusal rather than the not-a-number one.
    for (const Case& k : {Case{QString::number(over).toStdString(), ScoreRangeText(table.nowTotal)},
                          Case{"-1", ScoreRangeText(table.nowTotal)}, Case{"八十", QStringLiteral("评分必须是数字！")},
                          Case{"nan", ScoreRangeText(table.nowTotal)}}) {
        auto f = form("save", 80, "总结");
        // Only the last item carries the bad value; every other item keeps the valid 80.
        f["s" + std::to_string(items.back().edId)] = k.typed;
        const auto r = c.post("/self", f);
        EXPECT_EQ(r.status, 400) << k.typed;
        EXPECT_TRUE(r.contains(k.refusal)) << k.typed;
        // A refused form comes back with the typed value escaped in its input and the summary in
        // its textarea, so nothing typed is lost.
        EXPECT_TRUE(r.contains(QStringLiteral("value=\"%1\"").arg(QString::fromStdString(k.typed).toHtmlEscaped()))) << k.typed;
        EXPECT_TRUE(r.contains(QStringLiteral(">总结</textarea>"))) << k.typed;
    }
    // Nothing of a refused form was written.
    const auto stored = ReadEvalItems(db(), et);
    ASSERT_EQ(stored.size(), items.size());
    // Compared by index, so both lists must come back in the same order.
    for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].selfRight, items[i].selfRight);
    EXPECT_EQ(ReadEvalTable(db(), et)->selfIdea, table.selfIdea);

    // A submit with an item left empty is refused by the operation with the desktop's text.
    auto f = form("submit", 80, "总结");
    f["s" + std::to_string(items.front().edId)] = "";
    // The refusal is asserted only when the first item has no stored self score.
    if (!items.front().selfRight) {
        const auto r = c.post("/self", f);
        // 409 marks the operation's refusal, apart from the 400 of form validation.
        EXPECT_EQ(r.status, 409);
        EXPECT_TRUE(r.contains(QStringLiteral("提交失败！还有指标没有评分！")));
        EXPECT_FALSE(ReadEvalTable(db(), et)->selfFlag);
    }
}

TEST_F(WebSelfTest, AnotherPersonsTableIsNotFoundAndNothingIsWritten) {
    // A table of the current project whose self evaluator is someone else.
    const auto other = db().selectOne(
        QStringLiteral("select ET_ID from ExamTable t join ExamObject o on o.EO_ID=t.EO_ID join ExamItemFlow f on "
                       "f.EIF_ID=o.EIF_ID where f.EIF_NowFlag=1 and t.ET_AcceptMan<>? and t.ET_AdminFlag=0 order by t.ET_ID"),
        {me});
    // Snapshot the other table's item scores and submit flag so any write can be detected
    // afterwards.
    ASSERT_TRUE(other);
    const qint64 theirs = other->id(QStringLiteral("ET_ID"));
    const auto before = ReadEvalItems(db(), theirs);
    const bool submittedBefore = ReadEvalTable(db(), theirs)->selfFlag;
    WebClient c = loggedIn(QStringLiteral("E0002"));
    // Someone else's table, an id that does not exist and a non-numeric id all get the same 404.
    EXPECT_EQ(c.get("/self?et=" + std::to_string(theirs)).status, 404);
    EXPECT_EQ(c.get("/self?et=999999").status, 404);
    EXPECT_EQ(c.get("/self?et=abc").status, 404);
    std::map<std::string, std::string> f{{"et", std::to_string(theirs)}, {"do", "submit"}, {"summary", "x"}};
    for (const EvalItem& it : before) f["s" + std::to_string(it.edId)] = "1";
    EXPECT_EQ(c.post("/self", f).status, 404);
    // His own table id with another table's item ids: those items are not his table's, so untouched.
    auto mixed = form("save", 50, "y");
    for (const EvalItem& it : before) mixed["s" + std::to_string(it.edId)] = "1";
    EXPECT_EQ(c.post("/self", mixed).status, 303);
    const auto after = ReadEvalItems(db(), theirs);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].selfRight, before[i].selfRight);
    EXPECT_EQ(ReadEvalTable(db(), theirs)->selfFlag, submittedBefore);
}

TEST_F(WebSelfTest, AuditedMeanwhileRefusesTheSaveAndKeepsWhatWasTyped) {
    WebClient c = loggedIn(QStringLiteral("E0002"));
    // A freshly opened, unaudited table carries held=0 in its form.
    ASSERT_TRUE(c.get(path()).contains(QStringLiteral("name=\"held\" value=\"0\"")));
    // The audit lands after the page was loaded, so the held=0 already in the form is stale.
    auditAsMainEvaluator();
    const auto r = c.post("/self", form("save", 77, "我写的总结"));
    EXPECT_EQ(r.status, 409);
    EXPECT_TRUE(r.contains(QStringLiteral("该表已被他人改动，请重新打开该表！")));
    EXPECT_TRUE(r.contains(QStringLiteral(">我写的总结</textarea>")));
    EXPECT_EQ(ReadEvalTable(db(), et)->selfIdea, table.selfIdea);
    for (const EvalItem& it : ReadEvalItems(db(), et)) EXPECT_NE(it.selfRight, std::optional<double>(77));

    // Opened again: scores are read-only and submit is off; the work summary may still be saved.
    const auto page = c.get(path());
    EXPECT_FALSE(page.contains(QStringLiteral("class=\"score\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("value=\"submit\" data-confirm=\"确定提交本次自评吗?\" disabled")));
    // With held set and every score field removed, only the summary is sent, and the save is
    // accepted.
    auto f = form("save", 77, "审核后补充", true);
    for (const EvalItem& it : items) f.erase("s" + std::to_string(it.edId));
    EXPECT_EQ(c.post("/self", f).status, 303);
    EXPECT_EQ(ReadEvalTable(db(), et)->selfIdea, QStringLiteral("审核后补充"));
}

TEST_F(WebSelfTest, WithoutTheSelfRightTheTableIsNotOffered) {
    // Revokes the right with F_Actions 11 for this user. The page then gives 404 and the worklist
    // shows the no-permission text instead of the link.
    db().exec(QStringLiteral("update UserRight set UR_IsRight=0 where E_ID=? and F_Actions=11"), {me});
    WebClient c = loggedIn(QStringLiteral("E0002"));
    EXPECT_EQ(c.get(path()).status, 404);
    const auto list = c.get("/worklist");
    EXPECT_FALSE(list.contains(QString::fromStdString(path())));
    EXPECT_TRUE(list.contains(QStringLiteral("您没有该操作的权限")));
}

}  // namespace
