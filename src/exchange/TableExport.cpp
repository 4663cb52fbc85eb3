/*
 * Exports an assessment template or exam table to a spreadsheet in two steps: tableExportContent
 * reads the database into a TableExportContent of plain strings, and buildTableSheet lays those
 * strings out from column B with no database access. ExportTable chains the two and saves the
 * file. Each item spans as many rows as it has scales, with its value cells merged down beside
 * them.
 */
#include "exchange/TableExport.h"

#include "app/Lookups.h"
#include "db/DbError.h"
#include "exchange/NumberText.h"

namespace zelta::exchange {

namespace {

// Renders a numeric column through NumberText::general, the one number style used for weights and
// scores.
QString num(const db::Row& r, const char* column) {
    return NumberText::general(r.number(QString::fromLatin1(column)));
}

QStringList itemScales(db::Database& db, qint64 edId) {
    QStringList out;
    for (const app::ScaleRow& s : app::ListItemScales(db, edId)) out << s.text;
    return out;
}

// Templates have no fact line, and each row's scales come from its KPI (EC_ID). An unknown model
// id leaves the title and sheet name empty, which tableExportFileName replaces with its default
// name.
TableExportContent templateContent(db::Database& db, qint64 emId) {
    TableExportContent c;
    c.headings = {QStringLiteral("指标名称"), QStringLiteral("指标权重")};
    if (const auto t =
            db.selectOne(QStringLiteral("select EM_Name from ExamModel where EM_ID=?"), {emId})) {
        c.title = t->text(QStringLiteral("EM_Name"));
        c.sheetName = c.title;
    }
    for (const db::Row& r : db.select(QStringLiteral("select EC_ID,EMD_ExamContent,EMD_Point "
                                                     "from ExamModelData where EM_ID=? order by "
                                                     "EMD_ID"),
                                      {emId})) {
        TableExportItem item;
        item.values = {r.text(QStringLiteral("EMD_ExamContent")), num(r, "EMD_Point")};
        for (const app::ScaleRow& s : app::ListKpiScales(db, r.id(QStringLiteral("EC_ID"))))
            item.scales << s.text;
        c.items.push_back(std::move(item));
    }
    return c;
}

}  // namespace

// Every non-template kind reads one ExamTable row and its ExamData rows. SelfEvaluation puts the
// self-score columns before the admin ones, and MainEvaluation the reverse; the item loop below
// must add values in the same order as these headings.
TableExportContent tableExportContent(db::Database& db, TableExportKind kind, qint64 id,
                                      const QString& unitName) {
    if (kind == TableExportKind::Template) return templateContent(db, id);

    TableExportContent c;
    const bool evaluation =
        kind == TableExportKind::SelfEvaluation || kind == TableExportKind::MainEvaluation;
    const auto t = db.selectOne(QStringLiteral("select * from ExamTable where ET_ID=?"), {id});
    // A missing ExamTable row leaves the title, sheet name and facts empty; the items are still
    // read.
    if (t) {
        c.title = t->text(QStringLiteral("ET_Name"));
        c.sheetName = kind == TableExportKind::UnitDesign ? unitName : c.title;
        c.facts << QStringLiteral("该表权重：%1%").arg(t->integer(QStringLiteral("ET_Power")));
        if (kind == TableExportKind::MainEvaluation)
            c.facts << QStringLiteral(" 被考：") + t->text(QStringLiteral("ET_AcceptName"));
        else
            c.facts << QStringLiteral(" 主考：") + t->text(QStringLiteral("ET_AdminName"));
        // Evaluation kinds name one party and add the current total and final score; design kinds
        // name both examiner and examinee.
        if (evaluation) {
            c.facts << QStringLiteral(" 表分值：") + num(*t, "ET_NowTotal")
                    << QStringLiteral(" 最终得分：") + num(*t, "ET_Sum");
        } else {
            c.facts << QStringLiteral(" 被考：") + t->text(QStringLiteral("ET_AcceptName"));
        }
    }
    c.headings = {QStringLiteral("指标名称"), QStringLiteral("指标权重")};
    if (kind == TableExportKind::SelfEvaluation)
        c.headings << QStringLiteral("自评打分") << QStringLiteral("自评得分")
                   << QStringLiteral("主评打分") << QStringLiteral("主评得分");
    else if (kind == TableExportKind::MainEvaluation)
        c.headings << QStringLiteral("主评打分") << QStringLiteral("主评得分")
                   << QStringLiteral("自评打分") << QStringLiteral("自评得分");

    for (const db::Row& r :
         db.select(QStringLiteral("select * from ExamData where ET_ID=? order by ED_ID"), {id})) {
        TableExportItem item;
        item.values = {r.text(QStringLiteral("ED_ExamContent")), num(r, "ED_Point")};
        if (kind == TableExportKind::SelfEvaluation)
            item.values << num(r, "ED_SelfRight") << num(r, "ED_SelfPoint")
                        << num(r, "ED_AdminRight") << num(r, "ED_AdminPoint");
        else if (kind == TableExportKind::MainEvaluation)
            item.values << num(r, "ED_AdminRight") << num(r, "ED_AdminPoint")
                        << num(r, "ED_SelfRight") << num(r, "ED_SelfPoint");
        item.scales = itemScales(db, r.id(QStringLiteral("ED_ID")));
        c.items.push_back(std::move(item));
    }
    return c;
}

// Columns run from first=2 to last, which is one past the content headings and holds the 标度查看
// scale texts. With two headings, the name goes in B, the weight in C and the scales in D. Row 1
// holds the title, row 2 the facts if there are any, and then come the headings.
SheetBuilder buildTableSheet(const TableExportContent& content) {
    SheetBuilder sheet;
    sheet.setSheetName(SheetBuilder::fitSheetName(content.sheetName));
    const int first = 2;
    const int last = first + static_cast<int>(content.headings.size());  // "标度查看" column

    const CellRange title(1, first, 1, last);
    sheet.merge(title);
    sheet.setFontSize(title, 14);
    sheet.setBold(title, true);
    sheet.setAlignment(title, HorizontalAlignment::Centre);
    sheet.setText(1, first, content.title);

    int headingRow = 2;
    if (!content.facts.isEmpty()) {
        for (int i = 0; i < content.facts.size(); ++i)
            sheet.setText(2, first + i, content.facts[i]);
        sheet.setFontSize(
            CellRange(2, first, 2, first + static_cast<int>(content.facts.size()) - 1), 10);
        headingRow = 3;
    }

    QStringList headings = content.headings;
    headings << QStringLiteral("标度查看");
    for (int i = 0; i < headings.size(); ++i) sheet.setText(headingRow, first + i, headings[i]);
    const CellRange headingRange(headingRow, first, headingRow, last);
    sheet.setBold(headingRange, true);
    sheet.setAlignment(headingRange, HorizontalAlignment::Centre);
    sheet.setThinBorders(headingRange);
    sheet.setFill(headingRange, kGreyFillColour);

    int row = headingRow + 1;
    for (const TableExportItem& item : content.items) {
        for (int i = 0; i < item.values.size() && first + i < last; ++i)
            sheet.setValue(row, first + i, item.values[i]);
        for (int s = 0; s < item.scales.size(); ++s) sheet.setText(row + s, last, item.scales[s]);
        // An item spans one row per scale, at least one. For example, three scales starting at row
        // 4 fill rows 4 to 6 of the scale column, each value column is merged over rows 4 to 6,
        // and the next item starts at row 7.
        const int lastRow = row + std::max(1, static_cast<int>(item.scales.size())) - 1;
        if (lastRow > row)
            for (int col = first; col < last; ++col) sheet.merge(CellRange(row, col, lastRow, col));
        row = lastRow + 1;
    }

    // The body from row 3 down: in the table exports that takes in the heading row too, which
    // then loses its bold type; the template's heading row 2 stays bold.
    const int lastUsed = row - 1;
    // False only for a sheet with a row-2 heading and no items, where lastUsed is 2.
    if (lastUsed >= 3) {
        const CellRange body(3, first, lastUsed, last);
        sheet.setBold(body, false);
        sheet.setThinBorders(body);
    }
    sheet.fitColumns();
    return sheet;
}

SaveOutcome ExportTable(db::Database& db, TableExportKind kind, qint64 id, const QString& path,
                        const QString& unitName) {
    TableExportContent content;
    try {
        content = tableExportContent(db, kind, id, unitName);
    } catch (const db::DbError& e) {
        return SaveOutcome::writeFailed(e.text());
    }
    return buildTableSheet(content).save(path);
}

QString tableExportFileName(const TableExportContent& content) {
    const QString name = SheetBuilder::fitSheetName(content.sheetName);
    // An empty fitted name, as for an unknown id, falls back to 考核表.xlsx.
    return (name.isEmpty() ? QStringLiteral("考核表") : name) + QStringLiteral(".xlsx");
}

}  // namespace zelta::exchange
