/*
 * A dialog that generates pay for the current account set from one finished appraisal project. The
 * list comes from ListFinishedProjects, and each row keeps its eifId under Qt::UserRole.
 * OKCmdClick takes a backup and then runs GeneratePay synchronously. running_ and stopRequested_
 * are shared by OKCmdClick, the progress callback, updateButtons and reject. The callback pumps
 * events so the stop button stays clickable, and its false return asks the run to stop. The dialog
 * is accepted only after a run that succeeded and was not stopped.
 */
#include "pay/ui/TfrmNewExamPay.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/Lookups.h"
#include "pay/PayRun.h"
#include "widgets/AutoBackup.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::pay {

TfrmNewExamPay::TfrmNewExamPay(db::Database& db, qint64 eatId, const QString& eatName,
                               QWidget* parent)
    : QDialog(parent), db_(db), eatId_(eatId) {
    setObjectName(QStringLiteral("frmNewExamPay"));
    setWindowTitle(tr("【下载考核工资】"));
    resize(560, 400);
    Panel10_ = new QLabel(tr("当前帐套：%1").arg(eatName), this);
    Panel10_->setObjectName(QStringLiteral("Panel10"));
    TableList_ = new QTreeWidget(this);
    TableList_->setObjectName(QStringLiteral("TableList"));
    TableList_->setRootIsDecorated(false);
    TableList_->setHeaderLabels({tr("绩效考核名称"), tr("起始时间"), tr("结束时间")});
    TableList_->header()->resizeSection(0, 260);
    progress_ = new QProgressBar(this);
    progress_->setValue(0);
    OKCmd_ = new QPushButton(tr("确 定"), this);
    OKCmd_->setObjectName(QStringLiteral("OKCmd"));
    OKCmd_->setDefault(true);
    CanCmd_ = new QPushButton(tr("取 消"), this);
    CanCmd_->setObjectName(QStringLiteral("CanCmd"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(OKCmd_);
    buttons->addWidget(CanCmd_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel10_);
    layout->addWidget(TableList_, 1);
    layout->addLayout(buttons);

    connect(TableList_, &QTreeWidget::itemSelectionChanged, this, &TfrmNewExamPay::updateButtons);
    connect(TableList_, &QTreeWidget::itemDoubleClicked, this, &TfrmNewExamPay::OKCmdClick);
    connect(OKCmd_, &QPushButton::clicked, this, &TfrmNewExamPay::OKCmdClick);
    connect(CanCmd_, &QPushButton::clicked, this, &TfrmNewExamPay::CanCmdClick);

    widgets::ImeSwitcher::stamp(this);
    widgets::guarded([&] {
        for (const auto& p : app::ListFinishedProjects(db_)) {
            auto* item = new QTreeWidgetItem(TableList_, {p.name, p.beginTime, p.endTime});
            item->setData(0, Qt::UserRole, p.eifId);
        }
    });
    updateButtons();
}

void TfrmNewExamPay::updateButtons() {
    // A current item can exist without being selected, so both a current item and a non-empty
    // selection are required.
    OKCmd_->setEnabled(!running_ && TableList_->currentItem() &&
                       !TableList_->selectedItems().isEmpty());
    // The same button serves as cancel and, during a run, as stop.
    CanCmd_->setText(running_ ? tr("停 止") : tr("取 消"));
}

void TfrmNewExamPay::CanCmdClick() {
    reject();
}

void TfrmNewExamPay::reject() {
    // During a run the window stays open. The flag is read by the progress callback, and
    // GeneratePay returns before the dialog can close.
    if (running_)
        stopRequested_ = true;
    else
        QDialog::reject();
}

void TfrmNewExamPay::OKCmdClick() {
    // processEvents in the progress callback can deliver another click or double-click here while
    // GeneratePay is still running.
    if (running_) return;  // one run at a time
    const auto selected = TableList_->selectedItems();
    if (selected.isEmpty()) return;
    const QTreeWidgetItem* row = selected.first();
    // If the backup is declined or fails, nothing is generated and the dialog stays unchanged.
    if (!widgets::BackupBefore(db_, setup::backups::Trigger::PayRun)) return;
    running_ = true;
    // A stop left over from an earlier run must not end this one at its first progress call.
    stopRequested_ = false;
    TableList_->setEnabled(false);
    updateButtons();
    GenerateOptions options;
    // For example, done 3 and total 10 show 3 of 10. The callback returns false once stop has been
    // pressed.
    options.progress = [this](int done, int total) {
        progress_->setMaximum(total);
        progress_->setValue(done);
        QApplication::processEvents();
        return !stopRequested_;
    };
    GenerateOutcome out;
    {
        // The wait cursor lasts only for the run, so it is gone before the message boxes appear.
        widgets::WaitCursor wait;
        out = GeneratePay(db_, row->data(0, Qt::UserRole).toLongLong(), row->text(0), eatId_,
                          options);
    }
    // The list and buttons are restored before any message is shown.
    running_ = false;
    TableList_->setEnabled(true);
    updateButtons();
    if (!out.ok) {
        widgets::ShowError(out.message);  // the members done keep their pay; the window stays
        return;
    }
    widgets::ShowInfo(out.message);
    // A stopped run shows its message and keeps the window open, so the user can run again.
    if (!out.stopped) accept();
}

}  // namespace zelta::pay
