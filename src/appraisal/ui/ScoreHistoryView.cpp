/*
 * Builds the score-history dialog and the buttons that open it. When clicked, a button made by
 * tableButton or objectButton asks its callback for the current id. For a positive id, showRows
 * reads that table's or object's history and opens a new, non-modal ScoreHistoryView that deletes
 * itself on close. The view copies the rows into a read-only QTableWidget once, in its
 * constructor, and keeps no link to the database.
 */
#include "appraisal/ui/ScoreHistoryView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "widgets/Guarded.h"
#include "widgets/Prompter.h"

namespace zelta::appraisal {

namespace {

void showRows(QWidget* window, db::Database& db, qint64 id, bool object) {
    std::vector<ScoreHistoryRow> rows;
    // When guarded reports a failed read, no view is opened.
    if (!widgets::guarded([&] { rows = object ? ObjectHistory(db, id) : TableHistory(db, id); }))
        return;
    const QString caption =
        object ? QObject::tr("修改记录（考核对象）") : QObject::tr("修改记录（考核表）");
    auto* view = new ScoreHistoryView(rows, caption, window);
    // show rather than exec leaves the calling window usable, so repeated clicks open independent
    // views, and each one is freed when it is closed.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
}

// The button of both windows; `object` picks the object's history instead of the table's.
QPushButton* historyButton(QWidget* window, db::Database& db, std::function<qint64()> current,
                           bool object) {
    auto* b = new QPushButton(QObject::tr("修改记录"), window);
    b->setObjectName(QStringLiteral("scoreHistoryButton"));
    b->setAutoDefault(false);
    // db is captured by reference, so the Database must outlive the button; current is called at
    // click time, so the id is that of whatever is open or selected then.
    QObject::connect(b, &QPushButton::clicked, window, [window, &db, current, object] {
        const qint64 id = current();
        // An id of 0 or below means nothing is open or selected, and the prompt wording depends on
        // which history the button shows.
        if (id <= 0)
            return widgets::ShowInfo(object ? QObject::tr("请先选择一个考核对象！")
                                            : QObject::tr("请先打开一张考核表！"));
        showRows(window, db, id, object);
    });
    return b;
}

}  // namespace

ScoreHistoryView::ScoreHistoryView(const std::vector<ScoreHistoryRow>& rows, const QString& caption,
                                   QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ScoreHistoryView"));
    setWindowTitle(caption);
    grid_ = new QTableWidget(static_cast<int>(rows.size()), ColumnCount, this);
    grid_->setHorizontalHeaderLabels({tr("时间"), tr("修改人"), tr("类别"), tr("考核表"),
                                      tr("指标"), tr("原值"), tr("新值"), tr("说明")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ScoreHistoryRow& h = rows[static_cast<size_t>(r)];
        // The array order must follow the Column enum, because c indexes it directly. Old and new
        // values are both formatted with the row's kind.
        const QString cells[ColumnCount] = {h.time,
                                            h.userName,
                                            ScoreChangeKindText(h.kind),
                                            h.tableName,
                                            h.itemText,
                                            ScoreHistoryValueText(h.oldValue, h.kind),
                                            ScoreHistoryValueText(h.newValue, h.kind),
                                            h.memo};
        for (int c = 0; c < ColumnCount; ++c) {
            auto* cell = new QTableWidgetItem(cells[c]);
            if (c == ColOld || c == ColNew)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(r, c, cell);
        }
    }
    grid_->resizeColumnsToContents();
    grid_->horizontalHeader()->setStretchLastSection(true);
    // An empty history still opens the dialog, with headers only and a count of 0.
    auto* count = new QLabel(tr("共 %1 条记录").arg(rows.size()), this);
    auto* close = new QPushButton(tr("关 闭"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count);
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* v = new QVBoxLayout(this);
    v->addWidget(grid_, 1);
    v->addLayout(bottom);
    resize(900, 420);
}

QPushButton* ScoreHistoryView::tableButton(QWidget* window, db::Database& db,
                                           std::function<qint64()> current) {
    return historyButton(window, db, std::move(current), false);
}

QPushButton* ScoreHistoryView::objectButton(QWidget* window, db::Database& db,
                                            std::function<qint64()> current) {
    return historyButton(window, db, std::move(current), true);
}

}  // namespace zelta::appraisal
