// 我的考核结果 and 我的工资条: the logged-in employee's own results and pay, read-only.
#include "analysis/OwnResults.h"
#include "analysis/ResultDetail.h"
#include "appraisal/EvaluationTables.h"
#include "appraisal/PerformanceNotes.h"
#include "appraisal/ScoreHistory.h"
#include "pay/OwnPaySlips.h"
#include "web/EvaluationView.h"
#include "web/Pages.h"

namespace zelta::web::pages {

namespace {

using appraisal::FormatScore;
using html::esc;

// A finished result outside the current project still reads 已结束. The finished flag only matters
// while current is set.
QString statusOf(const analysis::OwnResult& o) {
    if (o.current) return o.finished ? QStringLiteral("考核中（各表已审核）") : QStringLiteral("考核中");
    return QStringLiteral("已结束");
}

// Both the caption and the value are escaped, so callers pass plain text.
QString fact(const QString& caption, const QString& value) {
    return QStringLiteral("<div><dt>%1</dt><dd>%2</dd></div>").arg(esc(caption), esc(value));
}

// A read-only form of the notes: the same rows as the notes page, with no controls.
QString notesTable(db::Database& d, qint64 etId) {
    const auto notes = appraisal::ListPerformanceNotes(d, etId);
    if (notes.empty()) return QStringLiteral("<p class=\"note\">没有绩效信息。</p>");
    QString out = QStringLiteral(
        "<div class=\"scroll\"><table class=\"list\"><thead><tr><th>时间</th><th>绩效信息</th><th>是否被确认</th>"
        "<th>备注</th></tr></thead><tbody>");
    for (const auto& n : notes)
        out += QStringLiteral("<tr><td>%1</td><td class=\"pre\">%2</td><td>%3</td><td class=\"pre\">%4</td></tr>")
                   .arg(esc(n.time), esc(n.info), n.checked ? QStringLiteral("已确认") : QStringLiteral("未确认"),
                        esc(n.memo));
    return out + QStringLiteral("</tbody></table></div>");
}

// The history is read per evaluation object, across all of its tables. Old and new values are
// formatted according to each row's kind, and the count under the table is the number of rows.
QString historyTable(db::Database& d, qint64 eoId) {
    const auto rows = appraisal::ObjectHistory(d, eoId);
    if (rows.empty()) return QStringLiteral("<p class=\"note\">没有修改记录。</p>");
    QString out = QStringLiteral(
        "<div class=\"scroll\"><table class=\"list wide\"><thead><tr><th>时间</th><th>修改人</th><th>类别</th><th>考核表</th>"
        "<th>指标</th><th class=\"num\">原值</th><th class=\"num\">新值</th><th>说明</th></tr></thead><tbody>");
    for (const auto& h : rows)
        out += QStringLiteral(
                   "<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td class=\"num\">%6</td>"
                   "<td class=\"num\">%7</td><td>%8</td></tr>")
                   .arg(esc(h.time), esc(h.userName), esc(appraisal::ScoreChangeKindText(h.kind)), esc(h.tableName),
                        esc(h.itemText), esc(appraisal::ScoreHistoryValueText(h.oldValue, h.kind)),
                        esc(appraisal::ScoreHistoryValueText(h.newValue, h.kind)), esc(h.memo));
    return out + QStringLiteral("</tbody></table></div><p class=\"note\">共 %1 条记录</p>").arg(rows.size());
}

}  // namespace

// Each row links to its detail page by eoId and shows its status under the project name. An empty
// list gives a single notice instead of the table.
void results(WebRequest& r) {
    const auto list = analysis::ListOwnResults(r.database(), r.userId());
    QString body = QStringLiteral("<section class=\"card\">");
    if (list.empty()) {
        body += QStringLiteral("<p class=\"empty\">您还没有考核结果。</p>");
    } else {
        body += QStringLiteral(
            "<div class=\"scroll\"><table class=\"list\"><thead><tr><th>考核项目</th><th>考核期间</th><th>本考核是否完整</th>"
            "<th class=\"num\">最终自评分</th><th class=\"num\">最终主评分</th><th class=\"num\">最终修正分</th>"
            "<th>是否一票否决</th><th class=\"num\">最终得分</th><th>结果评价</th></tr></thead><tbody>");
        for (const auto& o : list)
            body += QStringLiteral(
                        "<tr><td><a href=\"/results/object?eo=%1\">%2</a><br><small>%3</small></td><td>%4 到 %5</td>"
                        "<td>%6</td><td class=\"num\">%7</td><td class=\"num\">%8</td><td class=\"num\">%9</td>"
                        "<td>%10</td><td class=\"num\">%11</td><td>%12</td></tr>")
                        .arg(QString::number(o.eoId), esc(o.project), esc(statusOf(o)), esc(o.beginTime), esc(o.endTime),
                             evaluation::yesNo(o.finished), FormatScore(o.selfSum), FormatScore(o.adminSum),
                             FormatScore(o.adminEdit), evaluation::yesNo(o.veto), FormatScore(o.sum), esc(o.grade));
        body += QStringLiteral("</tbody></table></div>");
    }
    body += QStringLiteral("</section>");
    r.html(html::page(frame(r, QStringLiteral("我的考核结果")), body));
}

void resultObject(WebRequest& r) {
    db::Database& d = r.database();
    // The lookup is given the logged-in user's id together with the requested eo, and an empty
    // result answers not found.
    const auto o = analysis::ReadOwnResult(d, r.userId(), r.id("eo"));
    if (!o) {
        r.notFound();
        return;
    }
    QString body = QStringLiteral("<section class=\"card\"><p class=\"deadline\">%1（%2 到 %3）%4</p><dl class=\"facts\">")
                       .arg(esc(o->project), esc(o->beginTime), esc(o->endTime), esc(statusOf(*o)));
    // The object name shown is the session's user name, not a field of the result.
    body += fact(QStringLiteral("考核对象名称"), r.session->userName);
    body += fact(QStringLiteral("本考核是否完整"), evaluation::yesNo(o->finished));
    body += fact(QStringLiteral("最终自评分"), FormatScore(o->selfSum));
    body += fact(QStringLiteral("最终主评分"), FormatScore(o->adminSum));
    body += fact(QStringLiteral("最终修正分"), FormatScore(o->adminEdit));
    body += fact(QStringLiteral("是否一票否决"), evaluation::yesNo(o->veto));
    body += fact(QStringLiteral("最终得分"), FormatScore(o->sum));
    body += fact(QStringLiteral("结果评价"), o->grade);
    body += QStringLiteral("</dl>");
    body += evaluation::memo(QStringLiteral("最终修正说明"), o->adminEditMemo);
    // The veto reason appears only when the result is vetoed.
    if (o->veto) body += evaluation::memo(QStringLiteral("否决原因"), o->vetoMemo);
    body += evaluation::memo(QStringLiteral("考核结果总体评价"), o->judge);
    body += QStringLiteral("</section>");
    // Each table of the object gets its own card. A table that cannot be read is skipped without a
    // message.
    for (const auto& t : analysis::ListObjectTables(d, o->eoId)) {
        const auto table = appraisal::ReadEvalTable(d, t.etId);
        if (!table) continue;
        body += QStringLiteral("<section class=\"card\"><h2>%1</h2>").arg(esc(table->name));
        body += evaluation::facts(*table, appraisal::EvaluatorRole::Self);
        // Items are shown from the self side with no typed scores and no editing.
        body += evaluation::items(d, *table, appraisal::ReadEvalItems(d, t.etId), appraisal::EvaluatorRole::Self, {}, false);
        body += evaluation::memo(QStringLiteral("自评总结"), table->selfIdea);
        body += evaluation::memo(QStringLiteral("主评意见"), table->adminIdea);
        body += QStringLiteral("<h2>绩效信息（跟踪记录）</h2>") + notesTable(d, t.etId);
        body += QStringLiteral("</section>");
    }
    body += QStringLiteral("<section class=\"card\"><h2>修改记录（考核对象）</h2>%1</section>").arg(historyTable(d, o->eoId));
    r.html(html::page(frame(r, QStringLiteral("我的考核结果")), body));
}

// Each pay slip becomes its own card. With no slips, the body is a single empty notice.
void payslip(WebRequest& r) {
    const auto slips = pay::LoadOwnPaySlips(r.database(), r.userId());
    QString body;
    if (slips.empty()) body = QStringLiteral("<section class=\"card\"><p class=\"empty\">您还没有工资数据。</p></section>");
    for (const auto& s : slips) {
        body += QStringLiteral("<section class=\"card\"><h2>%1</h2><p class=\"note\">帐套：%2</p>"
                               "<table class=\"list slip\"><tbody>")
                    .arg(esc(s.payRun), esc(s.accountSet));
        for (const auto& l : s.lines)
            body += QStringLiteral("<tr%1><th>%2</th><td class=\"num\">%3</td></tr>")
                        .arg(l.type < 0 ? QStringLiteral(" class=\"total\"") : QString(), esc(l.name), esc(l.amount.toString()));
        body += QStringLiteral("</tbody></table></section>");
    }
    r.html(html::page(frame(r, QStringLiteral("我的工资条")), body));
}

}  // namespace zelta::web::pages
