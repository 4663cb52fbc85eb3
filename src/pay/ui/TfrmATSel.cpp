#include "pay/ui/TfrmATSel.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "pay/ui/PayUi.h"

namespace zelta::pay {

TfrmATSel::TfrmATSel(db::Database& db, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("【帐套选择】"));
    resize(320, 360);
    ATList_ = new QListWidget(this);
    stylePayList(ATList_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("帐套名称"), this));
    layout->addWidget(ATList_);

    fillAccountSetList(ATList_, db);
    // A click chooses; so does Enter on the current row.
    connect(ATList_, &QListWidget::itemClicked, this, &TfrmATSel::ATListClick);
    connect(ATList_, &QListWidget::itemActivated, this, &TfrmATSel::ATListClick);
}

void TfrmATSel::ATListClick() {
    const QListWidgetItem* item = ATList_->currentItem();
    if (!item) return;
    chosen_ = AccountSet{item->data(Qt::UserRole).toLongLong(), item->text()};
    accept();
}

std::optional<AccountSet> ChooseAccountSet(db::Database& db, QWidget* parent) {
    TfrmATSel chooser(db, parent);
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    return chooser.chosen();
}

}  // namespace zelta::pay
