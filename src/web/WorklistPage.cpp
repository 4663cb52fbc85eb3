// 我的待办: what waits for the user in the current project.
#include <QDate>

#include "app/ActionIndex.h"
#include "app/UserContext.h"
#include "appraisal/Worklist.h"
#include "db/SqlValue.h"
#include "web/Pages.h"

namespace zelta::web::pages {

namespace {

using appraisal::WorkItem;
using appraisal::WorkKind;
using html::esc;

// FinalCorrection breaks out of the switch, so the return after it covers that kind and any other
// value.
QString groupCaption(WorkKind kind, size_t count) {
    switch (kind) {
        case WorkKind::SelfEvaluation: return QStringLiteral("待自评的考核表（%1）").arg(count);
        case WorkKind::MainEvaluation: return QStringLiteral("待主评/审核的考核表（%1）").arg(count);
        case WorkKind::FinalCorrection: break;
    }
    return QStringLiteral("待最终修正的考核对象（%1）").arg(count);
}

// The returned value indexes the rights vector from ApplyActionRights. Main evaluation and review
// require the Admin right.
int actionOf(WorkKind kind) {
    switch (kind) {
        case WorkKind::SelfEvaluation: return app::action::Self;
        case WorkKind::MainEvaluation: return app::action::Admin;
        case WorkKind::FinalCorrection: break;
    }
    return app::action::Modify;
}

// The self and main pages take the table id as et, and correction takes the object id as eo. For
// example, a self item with table 42 gives "/self?et=42".
QString linkOf(const WorkItem& w) {
    switch (w.kind) {
        case WorkKind::SelfEvaluation: return QStringLiteral("/self?et=%1").arg(w.etId);
        case WorkKind::MainEvaluation: return QStringLiteral("/main?et=%1").arg(w.etId);
        case WorkKind::FinalCorrection: break;
    }
    return QStringLiteral("/correct?eo=%1").arg(w.eoId);
}

}  // namespace

// Builds the list for today's date and the user's id, then reads which actions this user may
// perform. Everything goes inside one card section, which each exit path closes.
void worklist(WebRequest& r) {
    const appraisal::Worklist list = appraisal::LoadWorklist(r.database(), r.userId(), QDate::currentDate());
    const auto rights = app::ApplyActionRights(r.database(), r.userId());
    QString body = QStringLiteral("<section class=\"card\">");
    if (!list.hasProject) {
        body += QStringLiteral("<p class=\"empty\">系统当前无考核</p></section>");
        r.html(html::page(frame(r, QStringLiteral("我的待办")), body));
        return;
    }
    // daysLeft of 0 or more shows the days remaining. A negative value shows the overdue count
    // negated, so -3 prints 3 with the overdue class. Without an end date, only the project name
    // is shown.
    if (list.endDate.isValid()) {
        const QString end = db::formatDate(list.endDate);
        body += list.daysLeft >= 0
                    ? QStringLiteral("<p class=\"deadline\" id=\"deadline\">%1 截止日期：%2，还剩 %3 天</p>")
                          .arg(esc(list.projectName), end, QString::number(list.daysLeft))
                    : QStringLiteral("<p class=\"deadline overdue\" id=\"deadline\">%1 截止日期：%2，已逾期 %3 天</p>")
                          .arg(esc(list.projectName), end, QString::number(-list.daysLeft));
    } else {
        body += QStringLiteral("<p class=\"deadline\" id=\"deadline\">%1</p>").arg(esc(list.projectName));
    }
    if (list.empty()) {
        body += QStringLiteral("<p class=\"empty\">您在当前考核中没有待办事项</p></section>");
        r.html(html::page(frame(r, QStringLiteral("我的待办")), body));
        return;
    }
    // Groups always appear in this order, and a kind with no items adds nothing.
    for (WorkKind kind : {WorkKind::SelfEvaluation, WorkKind::MainEvaluation, WorkKind::FinalCorrection}) {
        const auto& items = list.of(kind);
        if (items.empty()) continue;
        // Without the right, the group is still listed, but its captions are plain text instead of
        // links, and a note follows the table.
        const bool allowed = rights[static_cast<size_t>(actionOf(kind))];
        body += QStringLiteral("<h2>%1</h2><table class=\"list\"><thead><tr><th>考核表/考核对象</th><th>被考核者</th></tr></thead><tbody>")
                    .arg(esc(groupCaption(kind, items.size())));
        for (const WorkItem& w : items) {
            // Correction items are objects rather than tables, so for them both columns show the
            // object name.
            const QString caption = kind == WorkKind::FinalCorrection ? w.objectName : w.tableName;
            // Names from the database are escaped. The href from linkOf is inserted as is, since
            // it holds only a path and a numeric id.
            const QString first = allowed ? QStringLiteral("<a href=\"%1\">%2</a>").arg(linkOf(w), esc(caption)) : esc(caption);
            body += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(first, esc(w.objectName));
        }
        body += QStringLiteral("</tbody></table>");
        if (!allowed) body += QStringLiteral("<p class=\"note\">您没有该操作的权限，请与系统管理员联系。</p>");
    }
    body += QStringLiteral("</section>");
    r.html(html::page(frame(r, QStringLiteral("我的待办")), body));
}

}  // namespace zelta::web::pages
