/*
 * A dialog that edits one pay item's initial amount and its type. The constructor fills both
 * fields from the given PayItem and only then connects their change signals, so editing_ turns
 * true only when the user changes something. Save calls SaveClick, which writes both values
 * through SavePayItemProperties and closes the dialog with accept. Undo closes it with reject and
 * writes nothing. A save with no changes accepts without touching the database.
 */
#include "pay/ui/TfrmEExpr.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/Guarded.h"
#include "widgets/Prompter.h"

namespace zelta::pay {

TfrmEExpr::TfrmEExpr(db::Database& db, const PayItem& item, QWidget* parent)
    : QDialog(parent), db_(db), item_(item) {
    setWindowTitle(tr("%1【属性】").arg(item.name));
    PayEdit_ = new QDoubleSpinBox(this);
    // Values are limited to 0 to kMaxInitialYuan, and QDoubleSpinBox clamps any value outside that
    // range. So a stored initial above the limit shows as the limit, and a negative one shows as
    // 0.
    PayEdit_->setRange(0, double(kMaxInitialYuan));
    PayEdit_->setDecimals(2);
    PayEdit_->setGroupSeparatorShown(true);
    PayEdit_->setSuffix(tr(" 元"));
    // This runs before the valueChanged connection below, so filling in the stored amount does not
    // count as an edit.
    PayEdit_->setValue(item.initial.toDouble());
    PayEdit_->setMinimumWidth(180);
    ComboBox_ = new QComboBox(this);
    ComboBox_->addItems({tr("不计算"), tr("应发项目"), tr("应扣项目")});
    // Types outside 0..2 are clamped for display: type 5 shows as index 2 and type -1 shows as
    // index 0. The change signal is not connected yet, so this clamping does not mark the dialog
    // as edited, and an untouched save writes nothing back.
    ComboBox_->setCurrentIndex(qBound(0, item.type, 2));
    dxButton3_ = new QPushButton(tr("保 存"), this);
    dxButton4_ = new QPushButton(tr("撤 销"), this);
    dxButton3_->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(tr("初始工资："), PayEdit_);
    form->addRow(tr("项目类型："), ComboBox_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(dxButton3_);
    buttons->addWidget(dxButton4_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Either field changing sets the flag. Changing a value and then changing it back still counts
    // as an edit.
    connect(PayEdit_, &QDoubleSpinBox::valueChanged, this, [this] { editing_ = true; });
    connect(ComboBox_, &QComboBox::currentIndexChanged, this, [this] { editing_ = true; });
    connect(dxButton3_, &QPushButton::clicked, this, &TfrmEExpr::SaveClick);
    connect(dxButton4_, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEExpr::SaveClick() {
    if (editing_) {
        // The spin box holds a double with two decimals, and it is turned back into Money here
        // before it is stored.
        const db::Money amount = db::Money::fromDouble(PayEdit_->value());
        db::Outcome out;
        // If guarded reports failure, the dialog stays open with the user's values, so Save can be
        // pressed again.
        if (!widgets::guarded([&] {
                out = SavePayItemProperties(db_, item_.id, amount, ComboBox_->currentIndex());
            }))
            return;
        // A refused save also keeps the dialog open. editing_ stays true, so the next Save tries
        // the write again.
        if (!out) {
            widgets::ShowError(out.message);
            return;
        }
        editing_ = false;
    }
    accept();
}

}  // namespace zelta::pay
