/*
 * A dialog that lists audit-trail entries filtered by date range, user and kind, and exports the
 * listed rows to an Excel workbook. QueryCmdClick reads the filters, fetches at most kShownAtMost
 * rows into rows_ and refills the table. ExportCmdClick writes exactly those kept rows, so an
 * export matches the last query rather than any filters changed since.
 */
#include "app/ui/TfrmAuditLog.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "exchange/AuditExport.h"
#include "widgets/Prompter.h"

namespace zelta::app {

namespace audit = db::audit;

namespace {
// Limit on the rows fetched per query; reaching it changes the count text to ask the user to
// narrow the range.
constexpr int kShownAtMost = 10000;
}

TfrmAuditLog::TfrmAuditLog(db::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setWindowTitle(tr("操作日志"));
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // The range starts one month back and ends today.
    from_ = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    to_ = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    user_ = new QComboBox(this);
    // Index 0 means any user; QueryCmdClick filters by name only when a later entry is chosen.
    user_->addItem(tr("（全部）"));
    kind_ = new QComboBox(this);
    // Item data 0 stands for all kinds; each real kind carries its enum value as its item data.
    kind_->addItem(tr("（全部）"), 0);
    for (audit::Kind k : audit::kinds()) kind_->addItem(audit::kindText(k), int(k));
    query_ = new QPushButton(tr("查 询"), this);
    export_ = new QPushButton(tr("导出Excel"), this);
    exit_ = new QPushButton(tr("退 出"), this);
    query_->setDefault(true);
    list_ = new QTableWidget(0, 7, this);
    list_->setHorizontalHeaderLabels(
        {tr("时间"), tr("用户"), tr("操作"), tr("对象"), tr("原值"), tr("新值"), tr("说明")});
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAlternatingRowColors(true);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setWordWrap(false);
    count_ = new QLabel(this);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(tr("日期从"), this));
    filters->addWidget(from_);
    filters->addWidget(new QLabel(tr("到"), this));
    filters->addWidget(to_);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(tr("用户"), this));
    filters->addWidget(user_);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(tr("操作"), this));
    filters->addWidget(kind_);
    filters->addWidget(query_);
    filters->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count_);
    bottom->addStretch();
    bottom->addWidget(export_);
    bottom->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);
    resize(1100, 600);

    connect(query_, &QPushButton::clicked, this, &TfrmAuditLog::QueryCmdClick);
    connect(export_, &QPushButton::clicked, this, &TfrmAuditLog::ExportCmdClick);
    connect(exit_, &QPushButton::clicked, this, &QDialog::accept);

    // A failure to read the user names is reported, and the dialog stays usable with only the
    // all-users entry.
    try {
        user_->addItems(audit::userNames(db_));
    } catch (const db::DbError& e) {
        widgets::ShowError(e.text());
    }
    // Fills the list once with the default filters as the dialog opens.
    QueryCmdClick();
}

void TfrmAuditLog::QueryCmdClick() {
    audit::Filter f;
    f.from = from_->date();
    f.to = to_->date();
    // The user filter goes by the shown name, not by an id.
    if (user_->currentIndex() > 0) f.userName = user_->currentText();
    f.kind = kind_->currentData().toInt();
    f.limit = kShownAtMost;
    try {
        rows_ = audit::list(db_, f);
    } catch (const db::DbError& e) {
        // After a read error the list is emptied, which also disables export, so rows from an
        // earlier query cannot be exported under the new filters.
        rows_.clear();
        widgets::ShowError(tr("读取操作日志失败：%1").arg(e.text()));
    }
    list_->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const auto& a = rows_[size_t(r)];
        const QStringList values = {
            a.time, a.userName, audit::kindText(a.kind), a.object, a.oldValue, a.newValue, a.memo};
        for (int c = 0; c < values.size(); ++c) {
            auto* item = new QTableWidgetItem(values.at(c));
            // The tooltip shows the full text of a cell when its column is too narrow to show it.
            item->setToolTip(values.at(c));
            list_->setItem(r, c, item);
        }
    }
    list_->resizeColumnsToContents();
    // The object, old value and new value columns (3 to 5) are capped at 260 px so long values do
    // not push the memo column out of view.
    for (int c = 3; c < 6; ++c) list_->setColumnWidth(c, std::min(list_->columnWidth(c), 260));
    // Reaching the limit means more rows may exist: exactly 10000 returned rows bring up the hint
    // to narrow the range.
    count_->setText(int(rows_.size()) >= kShownAtMost
                        ? tr("共 %1 条（只显示最近的 %1 条，请缩小范围）").arg(rows_.size())
                        : tr("共 %1 条").arg(rows_.size()));
    export_->setEnabled(!rows_.empty());
}

void TfrmAuditLog::ExportCmdClick() {
    if (rows_.empty()) return;
    const QString path = widgets::Prompter::current().saveFileName(
        tr("导出操作日志"), QDir::home().filePath(tr("操作日志.xlsx")),
        tr("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty()) return;
    // The wait cursor covers only the file writing; it is restored before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const exchange::SaveOutcome out = exchange::ExportAuditLog(rows_, path);
    QApplication::restoreOverrideCursor();
    // On failure the outcome's own message is shown.
    if (out.ok())
        widgets::ShowInfo(
            tr("已导出 %1 条操作日志：\n%2").arg(rows_.size()).arg(QDir::toNativeSeparators(path)));
    else
        widgets::ShowError(out.message());
}

}  // namespace zelta::app
