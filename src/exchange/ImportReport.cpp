/*
 * Collects report rows and writes them as a one-sheet workbook: a heading row of row number,
 * identifying headings and reason, then one row per entry sorted by sheet row.
 */
#include "exchange/ImportReport.h"

#include <algorithm>

#include "exchange/SheetBuilder.h"

namespace zelta::exchange {

QString unreadableFormulaNote(const QStringList& headings) {
    return QStringLiteral("%1的公式结果无法读取").arg(headings.join(u'、'));
}

void ImportReport::add(int row, QStringList cells, QString reason) {
    m_rows.push_back({row, std::move(cells), std::move(reason)});
}

void ImportReport::append(const ImportReport& other) {
    m_rows.insert(m_rows.end(), other.m_rows.begin(), other.m_rows.end());
}

QStringList ImportReport::columnHeadings() const {
    return QStringList{QStringLiteral("行号")} + m_headings + QStringList{QStringLiteral("原因")};
}

SaveOutcome ImportReport::save(const QString& path) const {
    SheetBuilder sheet;
    sheet.setSheetName(QStringLiteral("未导入的行"));
    const QStringList headings = columnHeadings();
    for (int c = 0; c < headings.size(); ++c) sheet.setText(1, c + 1, headings[c]);
    std::vector<ImportReportRow> sorted = m_rows;
    // The stable sort keeps entries for the same row in the order they were added, such as two
    // reasons for row 5.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const ImportReportRow& a, const ImportReportRow& b) { return a.row < b.row; });
    int r = 2;
    for (const ImportReportRow& row : sorted) {
        sheet.setNumber(r, 1, row.row);
        for (int c = 0; c < m_headings.size(); ++c)
            sheet.setText(r, c + 2, c < row.cells.size() ? row.cells[c] : QString());
        sheet.setText(r, static_cast<int>(m_headings.size()) + 2, row.reason);
        ++r;
    }
    sheet.setBold(CellRange(1, 1, 1, static_cast<int>(headings.size())), true);
    sheet.fitColumns();
    return sheet.save(path);
}

}  // namespace zelta::exchange
