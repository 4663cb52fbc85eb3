// Main evaluation of one table: the items with the self scores beside, main scores, the
// table's correction, opinion and interview record; save, audit and reverse audit through the
// operations of the desktop's main evaluation window.
#include "app/ActionIndex.h"
#include "app/UserContext.h"
#include "appraisal/MainEvaluation.h"
#include "web/EvaluationView.h"
#include "web/Pages.h"

namespace zelta::web::pages {

namespace {

using appraisal::EvaluatorRole;
using appraisal::FormatScore;
using html::esc;

// Holds what the user sent on a refused or failed post so showMain can show it again. Each
// optional stays unset when its field was not in the request, and showMain then falls back to the
// table's stored value. The scores map is passed through as readScores returned it.
struct MainForm {
    QHash<qint64, QString> scores;
    std::optional<QString> modify, modifyMemo, adminIdea, interview;
};

// Only the caption and the text are escaped; the name goes unescaped into the for, id and name
// attributes, so it must be a plain identifier. QString::arg fills %1 to %4 in argument order, so
// the readonly flag lands inside the textarea tag even though %4 comes before %3 in the string.
QString textArea(const QString& name, const QString& caption, const QString& text, bool readOnly) {
    return QStringLiteral("<h2><label for=\"%1\">%2</label></h2><textarea id=\"%1\" name=\"%1\" rows=\"5\"%4>%3</textarea>")
        .arg(name, esc(caption), esc(text), readOnly ? QStringLiteral(" readonly") : QString());
}

// The table is read again on every call, so a page shown after a failed post reflects the stored
// state, with the form's values laid over it. A table that can no longer be read gives not found.
// The status parameter lets mainPost reuse this page for 400 and 409 answers.
void showMain(WebRequest& r, qint64 etId, const MainForm& form, const QString& error, const QString& info,
              int status = 200) {
    db::Database& d = r.database();
    const auto t = appraisal::ReadEvalTable(d, etId);
    if (!t) {
        r.notFound();
        return;
    }
    html::Frame f = frame(r, QStringLiteral("主评／辅导"));
    f.error = error;
    f.info = info;
    // The page treats a set adminFlag as audited. Scores, the correction and its memo are editable
    // only while it is clear. The opinion and interview text areas stay editable either way.
    const bool open = !t->adminFlag;
    QString body = QStringLiteral("<section class=\"card\">%1</section>").arg(evaluation::facts(*t, EvaluatorRole::Main));
    const auto list = appraisal::ReadEvalItems(d, etId);
    body += QStringLiteral("<form method=\"post\" action=\"/main\" class=\"card\" id=\"mainForm\">%1")
                .arg(evaluation::tableFields(r.session->csrf, *t, list, EvaluatorRole::Main));
    body += QStringLiteral("<h2>主评区域(打分)</h2>");
    if (!open) body += QStringLiteral("<p class=\"note\">该表已审核，评分和修正不能再改动。</p>");
    body += evaluation::items(d, *t, list, EvaluatorRole::Main, form.scores, open);
    if (open)
        body += QStringLiteral("<label>修正分数<input name=\"modify\" class=\"score\" inputmode=\"decimal\" value=\"%1\"></label>")
                    .arg(esc(form.modify ? *form.modify : FormatScore(t->modify)));
    else
        body += QStringLiteral("<p>修正分数：<b>%1</b></p>").arg(FormatScore(t->modify));
    body += textArea(QStringLiteral("modifyMemo"), QStringLiteral("修正描述"), form.modifyMemo ? *form.modifyMemo : t->modifyMemo, !open);
    body += textArea(QStringLiteral("adminIdea"), QStringLiteral("主评意见(填写)"), form.adminIdea ? *form.adminIdea : t->adminIdea, false);
    body += textArea(QStringLiteral("interview"), QStringLiteral("绩效面谈(记录)"), form.interview ? *form.interview : t->interview, false);
    body += QStringLiteral("<div class=\"buttons\"><button type=\"submit\" name=\"do\" value=\"save\">保 存</button>");
    // Audit is enabled only while the table is open, and reverse audit only once it is not, so
    // exactly one of the two buttons works at a time.
    body += QStringLiteral("<button type=\"submit\" name=\"do\" value=\"audit\" data-confirm=\"%1\"%2>审 核</button>")
                .arg(esc(QStringLiteral("确定审核本次主评吗?(审核后将不能做\"评分\"和\"修正\"操作)")), open ? QString() : QStringLiteral(" disabled"));
    body += QStringLiteral("<button type=\"submit\" name=\"do\" value=\"reverse\" class=\"secondary\" data-confirm=\"%1\"%2>反审核</button>")
                .arg(esc(QStringLiteral("反审核后,该表的最终分数将被清空!确实要反审核吗?")), open ? QStringLiteral(" disabled") : QString());
    body += QStringLiteral("<a class=\"button secondary\" href=\"/notes?et=%1\">绩效信息跟踪</a></div></form>").arg(QString::number(etId));
    body += QStringLiteral("<section class=\"card\">%1</section>").arg(evaluation::memo(QStringLiteral("工作总结(查看)"), t->selfIdea));
    r.html(html::page(f, body), status);
}

// Both conditions are checked on every request: the Admin action right and being the table's main
// evaluator. Both handlers answer a failure with not found.
bool mayOpen(WebRequest& r, qint64 etId) {
    const auto rights = app::ApplyActionRights(r.database(), r.userId());
    return rights[app::action::Admin] && evaluation::isEvaluatorOf(r.database(), EvaluatorRole::Main, r.userId(), etId);
}

}  // namespace

// The done value comes from mainPost's redirect and picks the success message. Any other value, or
// none, shows no message.
void mainForm(WebRequest& r) {
    const qint64 etId = r.id("et");
    if (!mayOpen(r, etId)) {
        r.notFound();
        return;
    }
    const QString done = r.param("done");
    showMain(r, etId, {}, {},
             done == QLatin1String("saved")      ? QStringLiteral("保存成功！")
             : done == QLatin1String("audited")  ? QStringLiteral("审核成功！")
             : done == QLatin1String("reversed") ? QStringLiteral("反审核成功！")
                                                 : QString());
}

// Steps run in order: access check, table read, collecting the typed values, refusal check, then
// reverse audit, save and audit. Success ends in a redirect to mainForm.
void mainPost(WebRequest& r) {
    const qint64 etId = r.id("et");
    if (!mayOpen(r, etId)) {
        r.notFound();
        return;
    }
    db::Database& d = r.database();
    const auto t = appraisal::ReadEvalTable(d, etId);
    if (!t) {
        r.notFound();
        return;
    }
    // Only the exact value "1" counts as held.
    const bool held = r.param("held") == QLatin1String("1");
    const QString action = r.param("do");
    const auto list = appraisal::ReadEvalItems(d, etId);
    const evaluation::TypedScores typed = evaluation::readScores(r, *t, list, EvaluatorRole::Main);
    MainForm form;
    form.scores = typed.typed;
    appraisal::MainChanges changes;
    changes.scores = typed.changed;
    QString refusal = typed.refusal;
    // When held is set, any correction and memo that were sent are ignored.
    if (!held) {
        // The correction is frozen by the audit; the page sends it only while it is open.
        if (r.has("modify")) {
            // The text is capped at 40 characters before parsing, and the capped text is what
            // reappears on a refusal.
            form.modify = r.param("modify").left(40);
            const QString text = form.modify->trimmed();
            bool ok = true;
            // Blank input counts as zero. For example, "  " trims to empty and gives 0.0 with ok
            // true, while "abc" sets ok false.
            const double modify = text.isEmpty() ? 0.0 : text.toDouble(&ok);
            // An earlier score refusal is kept, so the first problem found is the one reported.
            if (!ok && refusal.isEmpty()) refusal = QStringLiteral("修正分数必须是数字！");
            // Only a value that differs from the stored one becomes a change. If 2.5 is stored and
            // "2.5" is typed, nothing is recorded.
            if (ok && modify != t->modify) changes.modify = modify;
        }
        if (r.has("modifyMemo")) {
            form.modifyMemo = evaluation::typedText(r, "modifyMemo");
            if (*form.modifyMemo != t->modifyMemo) changes.modifyMemo = form.modifyMemo;
        }
    }
    if (r.has("adminIdea")) {
        form.adminIdea = evaluation::typedText(r, "adminIdea");
        if (*form.adminIdea != t->adminIdea) changes.adminIdea = form.adminIdea;
    }
    if (r.has("interview")) {
        form.interview = evaluation::typedText(r, "interview");
        if (*form.interview != t->interview) changes.interview = form.interview;
    }
    // On a refusal nothing is written and neither reverse audit nor audit runs. The page returns
    // with status 400, and the message is prefixed only for an audit.
    if (!refusal.isEmpty()) {
        showMain(r, etId, form, (action == QLatin1String("audit") ? QStringLiteral("审核失败！") : QString()) + refusal, {}, 400);
        return;
    }
    // Reverse audit returns before the save step, so anything typed in the same post is not saved.
    if (action == QLatin1String("reverse")) {
        const db::Outcome o = appraisal::ReverseAudit(d, etId, r.userId(), held, evaluation::heldStamp(r));
        if (!o) {
            showMain(r, etId, form, o.message, {}, 409);
            return;
        }
        r.redirect(QStringLiteral("/main?et=%1&done=reversed").arg(QString::number(etId)));
        return;
    }
    if (!changes.empty()) {
        const db::Outcome o = appraisal::SaveMain(d, etId, r.userId(), held, changes, evaluation::heldStamp(r));
        if (!o) {
            showMain(r, etId, form, o.message, {}, 409);
            return;
        }
    }
    if (action == QLatin1String("audit")) {
        // After a save of this same form the table is as the user left it.
        const db::Outcome o =
            appraisal::AuditTable(d, etId, r.userId(), held, changes.empty() ? evaluation::heldStamp(r) : QString());
        if (!o) {
            // If the save succeeded but the audit failed, the page shows the save's success next
            // to the audit's error.
            showMain(r, etId, form, o.message, changes.empty() ? QString() : QStringLiteral("保存成功！"), 409);
            return;
        }
    }
    // Every action other than audit, an unknown one included, redirects with done=saved.
    r.redirect(QStringLiteral("/main?et=%1&done=%2")
                   .arg(QString::number(etId), action == QLatin1String("audit") ? QStringLiteral("audited") : QStringLiteral("saved")));
}

}  // namespace zelta::web::pages
