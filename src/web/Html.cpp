/*
 * Produces page markup. esc turns & < > " ' into entities, csrfField builds a hidden token input
 * on it, and page wraps a body in the shared head, bar and message lines. The body is appended as
 * given, so callers must escape its parts themselves.
 */
#include "web/Html.h"

namespace zelta::web::html {

QString esc(const QString& text) {
    QString out;
    // The extra eighth leaves room for a few entities without regrowing: 80 characters reserve 90.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&': out += QStringLiteral("&amp;"); break;
            case '<': out += QStringLiteral("&lt;"); break;
            case '>': out += QStringLiteral("&gt;"); break;
            case '"': out += QStringLiteral("&quot;"); break;
            case '\'': out += QStringLiteral("&#39;"); break;
            default: out += c;
        }
    }
    return out;
}

QString csrfField(const QString& csrf) {
    return QStringLiteral("<input type=\"hidden\" name=\"csrf\" value=\"%1\">").arg(esc(csrf));
}

QString page(const Frame& f, const QString& body) {
    QString out = QStringLiteral(
                      "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                      "<title>%1 - 绩效管理系统</title>"
                      "<link rel=\"stylesheet\" href=\"/assets/site.css\">"
                      "<script src=\"/assets/site.js\" defer></script></head><body>")
                      .arg(esc(f.title));
    out += QStringLiteral("<header class=\"bar\"><span class=\"brand\">绩效管理系统</span>");
    // The bar gets a nav only for a logged-in user. The logout form stays even when menu is false,
    // so a user who must change the password can still leave.
    if (!f.userName.isEmpty()) {
        out += QStringLiteral("<nav>");
        if (f.menu)
            out += QStringLiteral(
                "<a href=\"/worklist\">我的待办</a><a href=\"/results\">我的考核结果</a>"
                "<a href=\"/payslip\">我的工资条</a><a href=\"/password\">修改密码</a>");
        out += QStringLiteral(
                   "<form method=\"post\" action=\"/logout\" class=\"inline\">%1"
                   "<button type=\"submit\" class=\"link\">退出（%2）</button></form></nav>")
                   .arg(csrfField(f.csrf), esc(f.userName));
    }
    out += QStringLiteral("</header><main><h1>%1</h1>").arg(esc(f.title));
    // The error is escaped first and only then has its newlines turned into <br>. Done the other
    // way round, esc would escape the breaks as well.
    if (!f.error.isEmpty())
        out += QStringLiteral("<p class=\"msg error\" role=\"alert\">%1</p>")
                   .arg(esc(f.error).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    if (!f.info.isEmpty())
        out += QStringLiteral("<p class=\"msg info\" role=\"status\">%1</p>").arg(esc(f.info));
    out += body;
    out += QStringLiteral("</main></body></html>\n");
    return out;
}

}  // namespace zelta::web::html
