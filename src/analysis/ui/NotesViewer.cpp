/*
 * Builds a modal dialog that lists one table's performance notes from ListTableNotes in a
 * four-column grid: time, note text, a 是/否 confirmation mark and the memo. Double-clicking a row
 * opens the whole text of that row's memo or note read-only, and the single button closes the
 * dialog.
 */
#include "analysis/ui/NotesViewer.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "analysis/ResultDetail.h"
#include "analysis/ui/AnalysisParts.h"
#include "widgets/TfrmShowMemo.h"

namespace zelta::analysis {

NotesViewer::NotesViewer(db::Database& db, qint64 etId, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("绩效信息跟踪"));
    grid_ = makeResultGrid({tr("时间"), tr("绩效信息"), tr("是否被确认"), tr("备注")}, this);
    std::vector<QStringList> rows;
    for (const db::Row& r : ListTableNotes(db, etId))
        rows.push_back({r.text(QStringLiteral("PN_Time")), r.text(QStringLiteral("PN_Info")),
                        r.flag(QStringLiteral("PN_Check")) ? tr("是") : tr("否"),
                        r.text(QStringLiteral("PN_Memo"))});
    setGridRows(grid_, rows);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // A double click on the memo column (3) shows the memo; a click on any other column,
        // including the time and the 是/否 mark, shows the note text from column 1.
        const int col = column == 3 ? 3 : 1;
        widgets::ShowMemoField(grid_->item(row, col)->text(), true,
                           col == 3 ? tr("备注") : tr("绩效信息"), {}, this);
    });
    auto* exit = new QPushButton(tr("退 出"), this);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(720, 420);
}

void ShowNotesReadOnly(db::Database& db, qint64 etId, QWidget* parent) {
    NotesViewer viewer(db, etId, parent);
    // exec() blocks until the dialog closes, so the viewer can live on the stack for the whole
    // time it is shown.
    viewer.exec();
}

}  // namespace zelta::analysis
