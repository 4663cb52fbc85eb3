/*
 * A modal card for editing one employee's pay lines at a time. The constructor builds the grid and
 * buttons, then calls loadCard. loadCard fills the grid from LoadPayCard for the employee at
 * index_ in staff_ and enables the buttons that fit that position. lines_ holds the amounts as
 * last loaded or saved, and hasUnsavedAmounts compares the grid against it. PriorCmdClick,
 * NextCmdClick and done all pass through mayLeaveCard, which may call SaveCmdClick before index_
 * moves or the dialog closes. SaveCmdClick parses every amount before writing any, and it replaces
 * lines_ only after a successful write.
 */
#include "pay/ui/TfrmInExamPay.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::pay {

// An index outside staff_ is accepted: loadCard then shows an empty card with prior, next and save
// all disabled.
TfrmInExamPay::TfrmInExamPay(db::Database& db, qint64 epnId, qint64 eatId,
                             std::vector<PaySheetRow> staff, int index, const QString& setName,
                             const QString& runName, QWidget* parent)
    : QDialog(parent),
      db_(db),
      epnId_(epnId),
      eatId_(eatId),
      staff_(std::move(staff)),
      index_(index) {
    setObjectName(QStringLiteral("frmInExamPay"));
    setWindowTitle(tr("【绩效工资录入卡】"));
    resize(520, 460);
    EmpInfo_ = new QLabel(this);
    EmpInfo_->setObjectName(QStringLiteral("EmpInfo"));
    photo_ = new QLabel(this);
    photo_->setObjectName(QStringLiteral("DBImage1"));
    photo_->setFixedSize(96, 120);
    photo_->setFrameShape(QFrame::Box);
    photo_->setScaledContents(true);
    PayGrid_ = new QTableWidget(0, 2, this);
    PayGrid_->setObjectName(QStringLiteral("PayGrid"));
    PayGrid_->setHorizontalHeaderLabels({tr("工资项目"), tr("金额（元）")});
    PayGrid_->horizontalHeader()->setStretchLastSection(true);
    PayGrid_->horizontalHeader()->resizeSection(0, 180);
    PayGrid_->verticalHeader()->hide();
    PriorCmd_ = new QPushButton(tr("上一条[&Z]"), this);
    NextCmd_ = new QPushButton(tr("下一条[&X]"), this);
    SaveCmd_ = new QPushButton(tr("保 存[&S]"), this);
    DelCmd_ = new QPushButton(tr("退 出"), this);
    PriorCmd_->setObjectName(QStringLiteral("PriorCmd"));
    NextCmd_->setObjectName(QStringLiteral("NextCmd"));
    SaveCmd_->setObjectName(QStringLiteral("SaveCmd"));
    DelCmd_->setObjectName(QStringLiteral("DelCmd"));
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(setName, status), 1);
    status->addWidget(new QLabel(runName, status), 1);

    auto* top = new QHBoxLayout;
    top->addWidget(EmpInfo_, 1);
    top->addWidget(photo_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PriorCmd_);
    buttons->addWidget(NextCmd_);
    buttons->addStretch();
    buttons->addWidget(SaveCmd_);
    buttons->addWidget(DelCmd_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PayGrid_, 1);
    layout->addLayout(buttons);
    layout->addWidget(status);

    connect(PriorCmd_, &QPushButton::clicked, this, &TfrmInExamPay::PriorCmdClick);
    connect(NextCmd_, &QPushButton::clicked, this, &TfrmInExamPay::NextCmdClick);
    connect(SaveCmd_, &QPushButton::clicked, this, &TfrmInExamPay::SaveCmdClick);
    // "退 出" goes through accept, which ends in the overridden done, so amounts that were typed but
    // not saved are asked about before the card closes.
    connect(DelCmd_, &QPushButton::clicked, this, &QDialog::accept);
    widgets::ImeSwitcher::stamp(this);
    // This must come after the buttons are created, because loadCard sets whether they are
    // enabled.
    loadCard();
}

void TfrmInExamPay::loadCard() {
    // The grid and lines_ are emptied first, so an invalid index leaves no stale rows for
    // hasUnsavedAmounts or SaveCmdClick to read.
    PayGrid_->setRowCount(0);
    lines_.clear();
    // With 3 employees and index_ 2, prior is enabled and next is disabled, because 2 + 1 < 3 is
    // false.
    const bool valid = index_ >= 0 && index_ < int(staff_.size());
    PriorCmd_->setEnabled(valid && index_ > 0);
    NextCmd_->setEnabled(valid && index_ + 1 < int(staff_.size()));
    SaveCmd_->setEnabled(valid);
    if (!valid) return;
    const PaySheetRow& e = staff_[size_t(index_)];
    EmpInfo_->setText(QStringLiteral("%1：%2：%3").arg(e.department, e.post, e.name));
    // The grid below is built from whatever lines_ holds once the guarded block returns.
    widgets::guarded([&] {
        lines_ = LoadPayCard(db_, epnId_, eatId_, e.eId);
        QPixmap photo;
        // loadFromData leaves the pixmap null when the column is empty or not an image, so the
        // label then shows no photo.
        photo.loadFromData(
            db_.scalar(QStringLiteral("select E_Photo from Employee where E_ID=?"), {e.eId})
                .toByteArray());
        photo_->setPixmap(photo);
    });
    PayGrid_->setRowCount(int(lines_.size()));
    for (int r = 0; r < int(lines_.size()); ++r) {
        auto* name = new QTableWidgetItem(lines_[size_t(r)].name);
        // Only column 1 can be edited, and it is the only column that hasUnsavedAmounts and
        // SaveCmdClick read.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        PayGrid_->setItem(r, 0, name);
        // The text comes from the stored Money, so an untouched row parses back to the same cents
        // and does not count as changed.
        auto* amount = new QTableWidgetItem(lines_[size_t(r)].amount.toString());
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        PayGrid_->setItem(r, 1, amount);
    }
}

bool TfrmInExamPay::hasUnsavedAmounts() {
    // An amount still in the grid's editor counts.
    const QModelIndex at = PayGrid_->currentIndex();
    if (QWidget* editor = PayGrid_->indexWidget(at)) {
        QAbstractItemDelegate* delegate = PayGrid_->itemDelegateForIndex(at);
        // Committing copies the open editor's text into the item, so the comparison below sees the
        // amount being typed.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor);
    }
    // "1,500.5" typed and saved is the stored 1500.50: amounts are compared, not texts.
    for (int r = 0; r < int(lines_.size()) && r < PayGrid_->rowCount(); ++r) {
        db::Money typed;
        if (!db::Money::parse(PayGrid_->item(r, 1)->text(), &typed) ||
            typed.cents() != lines_[size_t(r)].amount.cents())
            return true;
    }
    return false;
}

bool TfrmInExamPay::mayLeaveCard() {
    if (!hasUnsavedAmounts()) return true;
    // SaveCmdClick's result, false for a bad amount or a failed write, is the save action's
    // answer. No discard action is given.
    return widgets::MayLeaveUnsavedWork([this] { return SaveCmdClick(); }, {});
}

void TfrmInExamPay::done(int result) {
    if (!mayLeaveCard()) return;
    QDialog::done(result);
}

void TfrmInExamPay::PriorCmdClick() {
    // The bounds are checked before asking, so pressing prior on the first card never brings up a
    // save prompt.
    if (index_ <= 0 || !mayLeaveCard()) return;
    --index_;
    loadCard();
}

void TfrmInExamPay::NextCmdClick() {
    if (index_ + 1 >= int(staff_.size()) || !mayLeaveCard()) return;
    ++index_;
    loadCard();
}

bool TfrmInExamPay::SaveCmdClick() {
    if (index_ < 0 || index_ >= int(staff_.size())) return false;
    // Edits go into a copy, so lines_ keeps the stored amounts until the write succeeds.
    std::vector<PayCardLine> changed = lines_;
    for (int r = 0; r < int(changed.size()); ++r) {
        db::Money amount;
        const QString text = PayGrid_->item(r, 1)->text();
        // The first row that fails to parse stops the save with nothing written, and the cursor is
        // put on that amount.
        if (!db::Money::parse(text, &amount)) {
            widgets::ShowWarning(
                tr("“%1”的金额“%2”不是有效的数字！").arg(changed[size_t(r)].name, text));
            PayGrid_->setCurrentCell(r, 1);
            return false;
        }
        changed[size_t(r)].amount = amount;
    }
    // Every line is sent, whether or not it changed.
    const db::Outcome out = SavePayCard(db_, epnId_, eatId_, staff_[size_t(index_)].eId, changed);
    if (!out) {
        widgets::ShowError(out.message);
        return false;
    }
    // After this, hasUnsavedAmounts sees no difference until the user types again.
    lines_ = changed;
    widgets::ShowInfo(tr("保存成功!"));
    return true;
}

}  // namespace zelta::pay
