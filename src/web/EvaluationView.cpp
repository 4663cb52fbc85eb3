/*
 * Builds the HTML pieces that the self-evaluation and main-evaluation pages share, and reads their
 * posted scores back. The role decides which side is "own" and which is "other": facts names the
 * opposite side's evaluator and shows the correction only to the self side, and items puts score
 * boxes on the own side when the table is open. readScores takes the fields named "s<ED_ID>" that
 * items writes, keeps every raw text for redisplay and returns only the valid scores that changed.
 * tableFields writes the EvalSideStamp that a save hands back, and heldStamp reads it. Every text
 * is passed through esc before it enters markup.
 */
#include "web/EvaluationView.h"

#include "app/Lookups.h"
#include "web/Html.h"

namespace zelta::web::evaluation {

using appraisal::EvalItem;
using appraisal::EvalTable;
using appraisal::EvaluatorRole;
using appraisal::FormatScore;
using html::esc;

QString yesNo(bool v) { return v ? QStringLiteral("是") : QStringLiteral("否"); }

namespace {

// The multi-argument arg fills placeholders in numeric order, not in order of appearance, so %3
// inside the dd tag gets the id attribute even though it comes before %2. An empty id leaves a
// bare <dd>. The id is inserted without escaping, so it must be a plain identifier, like the fixed
// names that facts passes.
QString fact(const QString& caption, const QString& value, const QString& id = {}) {
    return QStringLiteral("<div><dt>%1</dt><dd%3>%2</dd></div>")
        .arg(esc(caption), esc(value), id.isEmpty() ? QString() : QStringLiteral(" id=\"%1\"").arg(id));
}

// An absent score shows as an empty string rather than 0, so an item nobody has scored yet looks
// blank.
QString optionalScore(const std::optional<double>& v) { return v ? FormatScore(*v) : QString(); }

}  // namespace

// A self evaluator is shown the table's main evaluator, and a main evaluator is shown the self
// evaluator. Only the self side sees the correction score and its description. The weight is
// printed as a percentage, so a power of 30 shows "30%". The flag and sum entries carry ids so
// they can be found on the page.
QString facts(const EvalTable& t, EvaluatorRole role) {
    const bool self = role == EvaluatorRole::Self;
    QString out = QStringLiteral("<dl class=\"facts\">");
    out += fact(QStringLiteral("考核表名称"), t.name);
    out += fact(QStringLiteral("表分值"), FormatScore(t.nowTotal));
    out += fact(QStringLiteral("是否自评"), yesNo(t.selfFlag), QStringLiteral("selfFlag"));
    out += fact(QStringLiteral("自评得分"), FormatScore(t.selfSum), QStringLiteral("selfSum"));
    out += fact(QStringLiteral("是否主评"), yesNo(t.adminFlag), QStringLiteral("adminFlag"));
    out += fact(QStringLiteral("主评得分"), FormatScore(t.adminSum), QStringLiteral("adminSum"));
    out += self ? fact(QStringLiteral("该表主评人"), t.adminName) : fact(QStringLiteral("该表自评人"), t.acceptName);
    out += fact(QStringLiteral("该表所占权重"), QString::number(t.power) + QLatin1Char('%'));
    if (self) out += fact(QStringLiteral("修正分数"), FormatScore(t.modify));
    out += fact(QStringLiteral("该表最终考核得分"), FormatScore(t.sum), QStringLiteral("tableSum"));
    out += QStringLiteral("</dl>");
    if (self) out += memo(QStringLiteral("修正描述"), t.modifyMemo);
    return out;
}

// held records as "1" or "0" whether the table was audited when shown. The stamp covers this
// role's side of the listed items.
QString tableFields(const QString& csrf, const EvalTable& t, const std::vector<EvalItem>& list, EvaluatorRole role) {
    return QStringLiteral(
               "%1<input type=\"hidden\" name=\"et\" value=\"%2\"><input type=\"hidden\" name=\"held\" value=\"%3\">"
               "<input type=\"hidden\" name=\"stamp\" value=\"%4\">")
        .arg(html::csrfField(csrf), QString::number(t.etId), t.adminFlag ? QStringLiteral("1") : QStringLiteral("0"),
             appraisal::EvalSideStamp(t, list, role));
}

// Only the first 64 characters are kept, which bounds what a form can hand back. A missing field
// gives an empty string.
QString heldStamp(const WebRequest& r) { return r.param("stamp").left(64); }

QString memo(const QString& caption, const QString& text) {
    return QStringLiteral("<h2>%1</h2><div class=\"memo\">%2</div>").arg(esc(caption), esc(text));
}

// The footer totals add up the stored points, not the typed text, so unsaved or refused entries do
// not change them.
QString items(db::Database& db, const EvalTable& t, const std::vector<EvalItem>& list, EvaluatorRole role,
              const QHash<qint64, QString>& typed, bool open) {
    const bool self = role == EvaluatorRole::Self;
    const QString ownScore = self ? QStringLiteral("自评打分") : QStringLiteral("主评打分");
    const QString ownPoints = self ? QStringLiteral("自评得分") : QStringLiteral("主评得分");
    const QString otherScore = self ? QStringLiteral("主评打分") : QStringLiteral("自评打分");
    const QString otherPoints = self ? QStringLiteral("主评得分") : QStringLiteral("自评得分");
    const QString range = appraisal::ScoreRangeText(t.nowTotal);
    QString out = QStringLiteral(
                      "<div class=\"scroll\"><table class=\"items\"><thead><tr><th>考核指标</th><th class=\"num\">指标权重</th>"
                      "<th class=\"num\">%1</th><th class=\"num\">%2</th><th class=\"num\">%3</th><th class=\"num\">%4</th>"
                      "<th>标度查看</th></tr></thead><tbody>")
                      .arg(esc(ownScore), esc(ownPoints), esc(otherScore), esc(otherPoints));
    double ownSum = 0, otherSum = 0;
    for (const EvalItem& it : list) {
        const std::optional<double> own = self ? it.selfRight : it.adminRight;
        const std::optional<double> other = self ? it.adminRight : it.selfRight;
        const double ownP = self ? it.selfPoint : it.adminPoint;
        const double otherP = self ? it.adminPoint : it.selfPoint;
        ownSum += ownP;
        otherSum += otherP;
        // Typed text wins over the stored score. A box refused as "abc" therefore comes back
        // showing "abc", not the old value.
        const QString shown = typed.contains(it.edId) ? typed.value(it.edId) : optionalScore(own);
        QString box;
        // The input name s<ED_ID> is the field readScores looks for. data-full and data-range
        // carry the table's full score and range text into the page.
        if (open)
            box = QStringLiteral(
                      "<input class=\"score\" name=\"s%1\" id=\"s%1\" value=\"%2\" inputmode=\"decimal\" autocomplete=\"off\" "
                      "data-full=\"%3\" data-range=\"%4\" aria-label=\"%5\">")
                      .arg(QString::number(it.edId), esc(shown), FormatScore(t.nowTotal), esc(range),
                           esc(ownScore + QLatin1Char(' ') + it.content));
        else
            box = esc(shown);
        QString scales;
        // This is one scale query per item row. An item without scales shows a dash instead of an
        // empty details box.
        const auto rows = app::ListItemScales(db, it.edId);
        if (rows.empty()) {
            scales = QStringLiteral("—");
        } else {
            scales = QStringLiteral("<details><summary>查看…</summary><ul>");
            for (const auto& s : rows)
                scales += QStringLiteral("<li>%1（达标值 %2）</li>").arg(esc(s.text), esc(QString::number(s.value)));
            scales += QStringLiteral("</ul></details>");
        }
        out += QStringLiteral(
                   "<tr><td data-label=\"考核指标\">%1</td><td class=\"num\" data-label=\"指标权重\">%2</td>"
                   "<td class=\"num\" data-label=\"%3\">%4</td><td class=\"num\" data-label=\"%5\">%6</td>"
                   "<td class=\"num\" data-label=\"%7\">%8</td><td class=\"num\" data-label=\"%9\">%10</td>"
                   "<td data-label=\"标度查看\">%11</td></tr>")
                   .arg(esc(it.content), FormatScore(it.point), esc(ownScore), box, esc(ownPoints), FormatScore(ownP),
                        esc(otherScore), esc(optionalScore(other)), esc(otherPoints), FormatScore(otherP), scales);
    }
    out += QStringLiteral(
               "</tbody><tfoot><tr><td colspan=\"3\">得分合计：</td><td class=\"num\">%1 %2</td><td></td>"
               "<td class=\"num\">%3 %4</td><td></td></tr></tfoot></table></div>")
               .arg(esc(ownPoints), FormatScore(ownSum), esc(otherPoints), FormatScore(otherSum));
    return out;
}

// Each box is recorded in typed before it is checked, so a refused form can redisplay everything
// as typed. Text is cut to 40 characters. Only the first refusal is kept, but checking goes on, so
// changed still lists the valid edits and the caller decides what to do with them.
TypedScores readScores(const WebRequest& r, const EvalTable& t, const std::vector<EvalItem>& list, EvaluatorRole role) {
    TypedScores out;
    for (const EvalItem& it : list) {
        const std::string field = "s" + std::to_string(it.edId);
        if (!r.has(field.c_str())) continue;
        const QString text = r.param(field.c_str()).left(40);
        out.typed.insert(it.edId, text);
        const QString trimmed = text.trimmed();
        // An empty or blank box is neither a refusal nor a change. Clearing a box that held 7
        // leaves 7 stored.
        if (trimmed.isEmpty()) continue;  // a score cannot be taken back to nothing
        bool ok = false;
        const double score = trimmed.toDouble(&ok);
        if (!ok) {
            if (out.refusal.isEmpty()) out.refusal = QStringLiteral("评分必须是数字！");
            continue;
        }
        if (!appraisal::ScoreInRange(score, t.nowTotal)) {
            if (out.refusal.isEmpty()) out.refusal = appraisal::ScoreRangeText(t.nowTotal);
            continue;
        }
        const std::optional<double> stored = role == EvaluatorRole::Self ? it.selfRight : it.adminRight;
        // Equal scores are dropped. With 8 stored, " 8 " trims to 8 and is not listed, while "9"
        // adds {edId, 9}. An item with no stored score is always listed.
        if (!stored || *stored != score) out.changed.push_back({it.edId, score});
    }
    return out;
}

// Only CRLF pairs become "\n": "a\r\nb" is stored as "a\nb", and a lone "\r" stays as it is.
QString typedText(const WebRequest& r, const char* field) {
    QString text = r.param(field);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

bool isEvaluatorOf(db::Database& db, EvaluatorRole role, qint64 userId, qint64 etId) {
    return appraisal::IsTableEvaluator(db, role, userId, etId);
}

}  // namespace zelta::web::evaluation
