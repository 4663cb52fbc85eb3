/*
 * A modal chooser of account sets whose list is filled once, on construction. A click, Enter on a
 * row or 确 定 records the current row as the chosen set and accepts. ChooseAccountSet runs the
 * dialog and gives nullopt when it is cancelled.
 */
#include "pay/ui/TfrmATSel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "pay/ui/PayUi.h"

namespace zelta::pay {

TfrmATSel::TfrmATSel(db::Database& db, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("【帐套选择】"));
    resize(320, 360);
    ATList_ = new QListWidget(this);
    stylePayList(ATList_);
    ok_ = new QPushButton(tr("确 定"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("帐套名称"), this));
    layout->addWidget(ATList_);
    layout->addLayout(buttons);

    fillAccountSetList(ATList_, db);
    // A click chooses; so does Enter on the current row, and "确 定".
    connect(ATList_, &QListWidget::itemClicked, this, &TfrmATSel::ATListClick);
    connect(ATList_, &QListWidget::itemActivated, this, &TfrmATSel::ATListClick);
    connect(ATList_, &QListWidget::currentRowChanged, this,
            [this](int row) { ok_->setEnabled(row >= 0); });
    connect(ok_, &QPushButton::clicked, this, &TfrmATSel::ATListClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Set by hand because the list was filled with signals blocked and with no current row, so 确 定
    // starts disabled until a row is picked.
    ok_->setEnabled(ATList_->currentRow() >= 0);
}

void TfrmATSel::ATListClick() {
    const QListWidgetItem* item = ATList_->currentItem();
    if (!item) return;
    // The id is the EAT_ID that fillAccountSetList stored under Qt::UserRole.
    chosen_ = AccountSet{item->data(Qt::UserRole).toLongLong(), item->text()};
    accept();
}

std::optional<AccountSet> ChooseAccountSet(db::Database& db, QWidget* parent) {
    TfrmATSel chooser(db, parent);
    // The dialog lives on the stack, and exec blocks until it is accepted or rejected.
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    return chooser.chosen();
}

}  // namespace zelta::pay
