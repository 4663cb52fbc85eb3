// Final correction and veto of one object, for its final corrector, through the operations
// of the desktop's final correction window.
#include "app/ActionIndex.h"
#include "app/UserContext.h"
#include "appraisal/FinalCorrection.h"
#include "web/EvaluationView.h"
#include "web/Pages.h"

namespace zelta::web::pages {

namespace {

using appraisal::FormatScore;
using html::esc;

// Values typed into a post. When a field is set, it overrides the stored value when the page is
// redrawn, so a rejected post shows what the user typed; an empty form shows the stored row.
struct CorrectionForm {
    std::optional<QString> adminEdit, adminEditMemo, oneNoMemo, judge;
    std::optional<bool> veto;
};

// The object's caption when the user is its final corrector in the current project and has
// the right of the desktop's action; empty otherwise.
QString correctedName(WebRequest& r, qint64 eoId) {
    // Returns empty for a missing or non-positive id, for a user without the right, or for an
    // object not in the user's correction list. Callers answer 404 in every one of these cases. An
    // object that is found but has an empty name returns a single space, so it still counts as
    // found.
    if (eoId <= 0) return {};
    const auto rights = app::ApplyActionRights(r.database(), r.userId());
    if (!rights[app::action::Modify]) return {};
    const auto list = appraisal::ListCorrectionObjects(r.database(), r.userId());
    for (const auto* part : {&list.unitObjects, &list.employeeObjects})
        for (const auto& n : *part)
            if (n.eoId == eoId) return n.name.isEmpty() ? QStringLiteral(" ") : n.name;
    return {};
}

// Caption and value are escaped, but id is inserted raw, so callers pass only fixed ids.
QString fact(const QString& caption, const QString& value, const QString& id) {
    return QStringLiteral("<div><dt>%1</dt><dd id=\"%3\">%2</dd></div>").arg(esc(caption), esc(value), id);
}

// name serves as both the id and the field name and is inserted unescaped; caption and text are
// escaped.
QString area(const QString& name, const QString& caption, const QString& text) {
    return QStringLiteral("<h2><label for=\"%1\">%2</label></h2><textarea id=\"%1\" name=\"%1\" rows=\"4\">%3</textarea>")
        .arg(name, esc(caption), esc(text));
}

// Answers 404 if the object row can no longer be read. status lets a failed post redraw the same
// page with 400 or 409.
void showCorrection(WebRequest& r, qint64 eoId, const QString& name, const CorrectionForm& form, const QString& error,
                    const QString& info, int status = 200) {
    const auto o = appraisal::ReadCorrectionObject(r.database(), eoId);
    if (!o) {
        r.notFound();
        return;
    }
    html::Frame f = frame(r, QStringLiteral("最终修正"));
    f.error = error;
    f.info = info;
    QString body = QStringLiteral("<section class=\"card\"><dl class=\"facts\">");
    body += fact(QStringLiteral("考核对象名称"), name, QStringLiteral("objectName"));
    body += fact(QStringLiteral("权重和"), QString::number(o->nowPower), QStringLiteral("nowPower"));
    body += fact(QStringLiteral("最终自评分"), FormatScore(o->selfSum), QStringLiteral("selfSum"));
    body += fact(QStringLiteral("最终主评分"), FormatScore(o->adminSum), QStringLiteral("adminSum"));
    body += fact(QStringLiteral("该对象是否全部考核完毕"), evaluation::yesNo(o->endFlag), QStringLiteral("endFlag"));
    body += fact(QStringLiteral("该对象最终考核得分"), FormatScore(o->sum), QStringLiteral("objectSum"));
    body += QStringLiteral("</dl></section>");
    // The CSRF field and the hidden eo carry the same object to correctionPost, which checks
    // correctedName again before acting.
    body += QStringLiteral("<form method=\"post\" action=\"/correct\" class=\"card\" id=\"correctForm\">%1"
                           "<input type=\"hidden\" name=\"eo\" value=\"%2\"><h2>最终修正区域</h2>")
                .arg(html::csrfField(r.session->csrf), QString::number(eoId));
    body += QStringLiteral("<label>最终修正分数<input name=\"adminEdit\" class=\"score\" inputmode=\"decimal\" value=\"%1\"></label>")
                .arg(esc(form.adminEdit ? *form.adminEdit : FormatScore(o->adminEdit)));
    body += area(QStringLiteral("adminEditMemo"), QStringLiteral("最终修正描述"), form.adminEditMemo ? *form.adminEditMemo : o->adminEditMemo);
    // A ticked box sends "1"; an unticked box sends nothing, which correctionPost reads as false.
    body += QStringLiteral("<label class=\"check\"><input type=\"checkbox\" name=\"veto\" value=\"1\"%1> 是否一票否决</label>")
                .arg((form.veto ? *form.veto : o->ifOneNo) ? QStringLiteral(" checked") : QString());
    body += area(QStringLiteral("oneNoMemo"), QStringLiteral("否决原因记录"), form.oneNoMemo ? *form.oneNoMemo : o->oneNoMemo);
    body += area(QStringLiteral("judge"), QStringLiteral("考核结果总体评价"), form.judge ? *form.judge : o->judge);
    body += QStringLiteral(
        "<div class=\"buttons\"><button type=\"submit\" name=\"do\" value=\"save\">保 存</button>"
        "<button type=\"submit\" name=\"do\" value=\"submit\" data-confirm=\"是否提交本次修正结果?\">提 交</button></div></form>");
    r.html(html::page(f, body), status);
}

}  // namespace

// The done parameter comes from the redirect after a successful post and selects the message; any
// other value shows none.
void correctionForm(WebRequest& r) {
    const qint64 eoId = r.id("eo");
    const QString name = correctedName(r, eoId);
    if (name.isEmpty()) {
        r.notFound();
        return;
    }
    const QString done = r.param("done");
    showCorrection(r, eoId, name, {}, {},
                   done == QLatin1String("saved")       ? QStringLiteral("保存成功！")
                   : done == QLatin1String("submitted") ? QStringLiteral("修正结果已提交！")
                                                        : QString());
}

// Rights are checked again here, and every field is collected before validation, so every failure
// path can redraw what was typed.
void correctionPost(WebRequest& r) {
    const qint64 eoId = r.id("eo");
    const QString name = correctedName(r, eoId);
    if (name.isEmpty()) {
        r.notFound();
        return;
    }
    CorrectionForm form;
    // The score text is cut to 40 characters before it is parsed or echoed back.
    form.adminEdit = r.param("adminEdit").left(40);
    form.adminEditMemo = evaluation::typedText(r, "adminEditMemo");
    form.veto = r.param("veto") == QLatin1String("1");
    form.oneNoMemo = evaluation::typedText(r, "oneNoMemo");
    form.judge = evaluation::typedText(r, "judge");
    appraisal::CorrectionInput in;
    const QString text = form.adminEdit->trimmed();
    bool ok = true;
    in.adminEdit = text.isEmpty() ? 0.0 : text.toDouble(&ok);
    if (!ok) {
        showCorrection(r, eoId, name, form, QStringLiteral("最终修正分数必须是数字！"), {}, 400);
        return;
    }
    in.adminEditMemo = *form.adminEditMemo;
    in.ifOneNo = *form.veto;
    in.oneNoMemo = *form.oneNoMemo;
    in.judge = *form.judge;
    // Any do value other than "submit" saves instead of submitting.
    const bool submit = r.param("do") == QLatin1String("submit");
    const db::Outcome o = submit ? appraisal::SubmitFinalCorrection(r.database(), eoId, r.userId(), in)
                                 : appraisal::SaveModify(r.database(), eoId, r.userId(), in);
    // When the operation refuses, its message is shown with status 409 and the input is kept.
    if (!o) {
        showCorrection(r, eoId, name, form, o.message, {}, 409);
        return;
    }
    // Success redirects to the GET page, so reloading does not post again; done selects the
    // message that correctionForm shows.
    r.redirect(QStringLiteral("/correct?eo=%1&done=%2").arg(QString::number(eoId), submit ? QStringLiteral("submitted") : QStringLiteral("saved")));
}

}  // namespace zelta::web::pages
