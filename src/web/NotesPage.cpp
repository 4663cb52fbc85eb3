// Performance notes on one table: its self evaluator reads, confirms and remarks them; its main
// evaluator writes, edits, deletes and remarks them, through the operations of the desktop's
// note window (which decide who may do what).
#include <QDate>

#include "app/ActionIndex.h"
#include "app/UserContext.h"
#include "appraisal/PerformanceNotes.h"
#include "db/SqlValue.h"
#include "web/EvaluationView.h"
#include "web/Pages.h"

namespace zelta::web::pages {

namespace {

using appraisal::EvaluatorRole;
using html::esc;

// A user may hold both roles on one table. Wherever the page must choose between them, the main
// role wins.
struct Standing {
    bool self = false;
    bool main = false;
    bool any() const { return self || main; }
};

// The user's standing on a table of the current project, as the desktop's windows give it:
// its self evaluator with the self evaluation right, its main evaluator with the main one.
Standing standingOn(WebRequest& r, qint64 etId) {
    // Each role needs its own action right plus being that evaluator of this table. The two are
    // computed independently.
    Standing s;
    const auto rights = app::ApplyActionRights(r.database(), r.userId());
    s.self = rights[app::action::Self] && evaluation::isEvaluatorOf(r.database(), EvaluatorRole::Self, r.userId(), etId);
    s.main = rights[app::action::Admin] && evaluation::isEvaluatorOf(r.database(), EvaluatorRole::Main, r.userId(), etId);
    return s;
}

// A pn of 0 marks the form that adds a new note. Any other value names an existing note.
QString hidden(const QString& csrf, qint64 etId, qint64 pnId) {
    return html::csrfField(csrf) +
           QStringLiteral("<input type=\"hidden\" name=\"et\" value=\"%1\"><input type=\"hidden\" name=\"pn\" value=\"%2\">")
               .arg(QString::number(etId), QString::number(pnId));
}

// `typed`: what the user sent for note `typedFor` (0: a new note), shown again after a refusal.
struct Typed {
    // The default -1 matches no note and is not 0. A plain page view therefore shows every note's
    // stored values and an empty add form.
    qint64 pnId = -1;
    QString time, info, memo;
};

// The page is rebuilt from stored notes each time. Only the note named by typed.pnId shows the
// refused input instead.
void showNotes(WebRequest& r, qint64 etId, const Standing& s, const Typed& typed, const QString& error,
               const QString& info, int status = 200) {
    db::Database& d = r.database();
    const auto t = appraisal::ReadEvalTable(d, etId);
    if (!t) {
        r.notFound();
        return;
    }
    html::Frame f = frame(r, s.main ? QStringLiteral("绩效信息跟踪") : QStringLiteral("绩效信息确认"));
    f.error = error;
    f.info = info;
    const QString csrf = r.session->csrf;
    // The name shown and the back link follow the role: acceptName and /main for a main evaluator,
    // adminName and /self otherwise.
    QString body = QStringLiteral("<section class=\"card\"><p class=\"deadline\">%1 — %2</p><p><a href=\"%3?et=%4\">返回考核表</a></p></section>")
                       .arg(esc(t->name), esc(s.main ? t->acceptName : t->adminName),
                            s.main ? QStringLiteral("/main") : QStringLiteral("/self"), QString::number(etId));
    body += QStringLiteral("<h2>绩效信息（跟踪记录）</h2>");
    const auto notes = appraisal::ListPerformanceNotes(d, etId);
    if (notes.empty()) body += QStringLiteral("<p class=\"note\">没有绩效信息。</p>");
    for (const auto& n : notes) {
        const bool mine = typed.pnId == n.pnId;
        body += QStringLiteral("<section class=\"card note-card\" id=\"note%1\">").arg(n.pnId);
        // The full edit and delete form appears only for a main evaluator on an unconfirmed note.
        // A confirmed note, or a viewer without the main role, gets the read-only view with just a
        // remark form.
        if (s.main && !n.checked) {
            body += QStringLiteral("<form method=\"post\" action=\"/notes\">%1"
                                   "<label>时间<input name=\"time\" value=\"%2\" maxlength=\"50\"></label>"
                                   "<label>绩效信息<textarea name=\"info\" rows=\"3\">%3</textarea></label>"
                                   "<label>备注<textarea name=\"memo\" rows=\"2\">%4</textarea></label>"
                                   "<div class=\"buttons\"><button type=\"submit\" name=\"do\" value=\"edit\">保 存</button>"
                                   "<button type=\"submit\" name=\"do\" value=\"delete\" class=\"secondary\" "
                                   "data-confirm=\"确实要删除当前信息吗?\">删 除</button></div></form>")
                        .arg(hidden(csrf, etId, n.pnId), esc(mine ? typed.time : n.time), esc(mine ? typed.info : n.info),
                             esc(mine ? typed.memo : n.memo));
            body += QStringLiteral("<p class=\"note\">是否被确认：未确认</p>");
        } else {
            body += QStringLiteral("<dl class=\"facts\"><div><dt>时间</dt><dd>%1</dd></div><div><dt>是否被确认</dt><dd>%2</dd></div></dl>"
                                   "<div class=\"memo\">%3</div>")
                        .arg(esc(n.time), n.checked ? QStringLiteral("已确认") : QStringLiteral("未确认"), esc(n.info));
            body += QStringLiteral("<form method=\"post\" action=\"/notes\">%1<label>备注<textarea name=\"memo\" rows=\"2\">%2</textarea></label>"
                                   "<div class=\"buttons\"><button type=\"submit\" name=\"do\" value=\"remark\">保存备注</button>")
                        .arg(hidden(csrf, etId, n.pnId), esc(mine ? typed.memo : n.memo));
            // A user who is both main and self evaluator reaches this branch only for confirmed
            // notes. Such a user therefore never sees the confirm button.
            if (s.self && !n.checked)
                body += QStringLiteral("<button type=\"submit\" name=\"do\" value=\"confirm\">确 认</button>");
            body += QStringLiteral("</div></form>");
        }
        body += QStringLiteral("</section>");
    }
    // Only a main evaluator gets the add form. Its time defaults to today's date as db::formatDate
    // writes it, unless a refused add is being shown again.
    if (s.main) {
        const bool mine = typed.pnId == 0;
        body += QStringLiteral("<form method=\"post\" action=\"/notes\" class=\"card\" id=\"addNote\"><h2>新 增</h2>%1"
                               "<label>时间<input name=\"time\" value=\"%2\" maxlength=\"50\"></label>"
                               "<label>绩效信息<textarea name=\"info\" rows=\"3\">%3</textarea></label>"
                               "<div class=\"buttons\"><button type=\"submit\" name=\"do\" value=\"add\">保 存</button></div></form>")
                    .arg(hidden(csrf, etId, 0), esc(mine ? typed.time : db::formatDate(QDate::currentDate())),
                         esc(mine ? typed.info : QString()));
    }
    r.html(html::page(f, body), status);
}

}  // namespace

void notesForm(WebRequest& r) {
    const qint64 etId = r.id("et");
    const Standing s = standingOn(r, etId);
    if (!s.any()) {
        r.notFound();
        return;
    }
    // done=1 comes from notesPost's redirect after any successful action.
    showNotes(r, etId, s, {}, {}, r.param("done") == QLatin1String("1") ? QStringLiteral("保存成功！") : QString());
}

void notesPost(WebRequest& r) {
    const qint64 etId = r.id("et");
    const Standing s = standingOn(r, etId);
    if (!s.any()) {
        r.notFound();
        return;
    }
    db::Database& d = r.database();
    const QString action = r.param("do");
    Typed typed;
    typed.pnId = r.id("pn");
    // The time is capped at 50 characters, matching the input's maxlength.
    typed.time = r.param("time").left(50);
    typed.info = evaluation::typedText(r, "info");
    typed.memo = evaluation::typedText(r, "memo");
    // A note named by the form must be one of this table's: anything else is not found.
    std::optional<appraisal::PerNoteRow> note;
    // Any pn other than 0 must be among this table's notes, or the answer is not found. This keeps
    // a post from acting on another table's note.
    if (typed.pnId != 0) {
        for (const auto& n : appraisal::ListPerformanceNotes(d, etId))
            if (n.pnId == typed.pnId) note = n;
        if (!note) {
            r.notFound();
            return;
        }
    }
    // Any combination of action and pn that no branch below matches keeps this failure and ends in
    // a 409. For example, do=add with pn 5 finds the note but matches no branch.
    db::Outcome o = db::Outcome::failure(QStringLiteral("不能操作！"));
    if (action == QLatin1String("add") && typed.pnId == 0) {
        // A new row takes only the time and info. The add form has no memo field, so any memo sent
        // with it is dropped.
        appraisal::PerNoteRow n;
        n.etId = etId;
        n.time = typed.time;
        n.info = typed.info;
        const auto saved = appraisal::SavePerformanceNote(d, etId, r.userId(), n);
        o = saved.ok ? db::Outcome::success() : db::Outcome::failure(saved.message);
    } else if (note && action == QLatin1String("edit")) {
        // Editing starts from the stored row, so fields the form does not carry keep their values.
        appraisal::PerNoteRow n = *note;
        n.time = typed.time;
        n.info = typed.info;
        n.memo = typed.memo;
        const auto saved = appraisal::SavePerformanceNote(d, etId, r.userId(), n);
        o = saved.ok ? db::Outcome::success() : db::Outcome::failure(saved.message);
    } else if (note && action == QLatin1String("delete")) {
        o = appraisal::DeletePerformanceNote(d, note->pnId, r.userId());
    } else if (note && action == QLatin1String("confirm")) {
        o = appraisal::ConfirmPerformanceNote(d, note->pnId, r.userId());
    } else if (note && action == QLatin1String("remark")) {
        o = appraisal::SavePerformanceNoteRemark(d, note->pnId, r.userId(), typed.memo);
    }
    // On failure the page is shown again with the typed values for that note and status 409.
    if (!o) {
        showNotes(r, etId, s, typed, o.message, {}, 409);
        return;
    }
    r.redirect(QStringLiteral("/notes?et=%1&done=1").arg(QString::number(etId)));
}

}  // namespace zelta::web::pages
