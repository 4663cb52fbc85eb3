// Self evaluation of one table: the facts, the items with the self scores to type, the work
// summary; save and submit through the operations of the desktop's self evaluation window.
#include "app/ActionIndex.h"
#include "app/UserContext.h"
#include "appraisal/SelfEvaluation.h"
#include "web/EvaluationView.h"
#include "web/Pages.h"

namespace zelta::web::pages {

namespace {

using appraisal::EvaluatorRole;
using html::esc;

// What the form held when it was sent, so a refused save shows it again.
struct SelfForm {
    QHash<qint64, QString> scores;
    std::optional<QString> summary;
};

void showSelf(WebRequest& r, qint64 etId, const SelfForm& form, const QString& error, const QString& info,
              int status = 200) {
    db::Database& d = r.database();
    const auto t = appraisal::ReadEvalTable(d, etId);
    if (!t) {
        r.notFound();
        return;
    }
    const auto list = appraisal::ReadEvalItems(d, etId);
    html::Frame f = frame(r, QStringLiteral("自评／反馈"));
    f.error = error;
    f.info = info;
    const bool scoring = !t->adminFlag;
    QString body = QStringLiteral("<section class=\"card\">%1</section>").arg(evaluation::facts(*t, EvaluatorRole::Self));
    body += QStringLiteral("<form method=\"post\" action=\"/self\" class=\"card\" id=\"selfForm\">%1")
                .arg(evaluation::tableFields(r.session->csrf, *t, list, EvaluatorRole::Self));
    body += QStringLiteral("<h2>自评区域(打分)</h2>");
    if (!scoring) body += QStringLiteral("<p class=\"note\">该表已审核，评分不能再改动。</p>");
    body += evaluation::items(d, *t, list, EvaluatorRole::Self, form.scores, scoring);
    body += QStringLiteral("<h2><label for=\"summary\">工作总结(填写)</label></h2><textarea id=\"summary\" name=\"summary\" rows=\"6\">%1</textarea>")
                .arg(esc(form.summary ? *form.summary : t->selfIdea));
    body += QStringLiteral("<div class=\"buttons\"><button type=\"submit\" name=\"do\" value=\"save\">保 存</button>");
    body += QStringLiteral("<button type=\"submit\" name=\"do\" value=\"submit\" data-confirm=\"确定提交本次自评吗?\"%1>提 交</button>")
                .arg(scoring ? QString() : QStringLiteral(" disabled"));
    body += QStringLiteral("<a class=\"button secondary\" href=\"/notes?et=%1\">绩效信息确认</a></div></form>").arg(QString::number(etId));
    body += QStringLiteral("<section class=\"card\">%1%2</section>")
                .arg(evaluation::memo(QStringLiteral("主评意见(查看)"), t->adminIdea),
                     evaluation::memo(QStringLiteral("绩效面谈(查看)"), t->interview));
    r.html(html::page(f, body), status);
}

// The table, when the user may self-evaluate it: the right of the desktop's action and the
// table among his own in the current project. Anything else is not found.
bool mayOpen(WebRequest& r, qint64 etId) {
    const auto rights = app::ApplyActionRights(r.database(), r.userId());
    return rights[app::action::Self] && evaluation::isEvaluatorOf(r.database(), EvaluatorRole::Self, r.userId(), etId);
}

}  // namespace

void selfForm(WebRequest& r) {
    const qint64 etId = r.id("et");
    if (!mayOpen(r, etId)) {
        r.notFound();
        return;
    }
    const QString done = r.param("done");
    showSelf(r, etId, {}, {},
             done == QLatin1String("saved")       ? QStringLiteral("保存成功！")
             : done == QLatin1String("submitted") ? QStringLiteral("自评已提交！")
                                                  : QString());
}

void selfPost(WebRequest& r) {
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
    const bool held = r.param("held") == QLatin1String("1");
    const auto list = appraisal::ReadEvalItems(d, etId);
    const evaluation::TypedScores typed = evaluation::readScores(r, *t, list, EvaluatorRole::Self);
    SelfForm form;
    form.scores = typed.typed;
    appraisal::SelfChanges changes;
    changes.scores = typed.changed;
    if (r.has("summary")) {
        form.summary = evaluation::typedText(r, "summary");
        if (*form.summary != t->selfIdea) changes.selfIdea = form.summary;
    }
    const bool submit = r.param("do") == QLatin1String("submit");
    if (!typed.refusal.isEmpty()) {
        showSelf(r, etId, form, (submit ? QStringLiteral("提交失败！") : QString()) + typed.refusal, {}, 400);
        return;
    }
    if (!changes.empty()) {
        const db::Outcome o = appraisal::SaveSelf(d, etId, r.userId(), held, changes, evaluation::heldStamp(r));
        if (!o) {
            // Refused as a whole: nothing written, the page shows again what was typed.
            showSelf(r, etId, form, o.message, {}, 409);
            return;
        }
    }
    if (submit) {
        // After a save of this same form the table is as the user left it.
        const db::Outcome o = appraisal::SubmitSelfEvaluation(d, etId, r.userId(), held,
                                                              changes.empty() ? evaluation::heldStamp(r) : QString());
        if (!o) {
            showSelf(r, etId, form, o.message, changes.empty() ? QString() : QStringLiteral("保存成功！"), 409);
            return;
        }
    }
    r.redirect(QStringLiteral("/self?et=%1&done=%2").arg(QString::number(etId), submit ? QStringLiteral("submitted") : QStringLiteral("saved")));
}

}  // namespace zelta::web::pages
