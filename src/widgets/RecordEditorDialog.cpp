/*
 * Builds the shared navigation, add, delete, save, cancel and exit buttons of the
 * one-record-at-a-time editors. Subclasses wire add, delete, save and cancel themselves and place
 * the buttons with newButtonRow.
 */
#include "widgets/RecordEditorDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace zelta::widgets {

RecordEditorDialog::RecordEditorDialog(const QString& what, const QString& addTip,
                                       const QString& deleteTip, QWidget* parent)
    : QDialog(parent) {
    // The buttons show only an icon, with the tip naming the action. autoDefault is off so Enter
    // in a field does not press a navigation button.
    const auto button = [this](QStyle::StandardPixmap icon, const QString& tip) {
        auto* b = new QPushButton(style()->standardIcon(icon), QString(), this);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };
    first_ = button(QStyle::SP_MediaSkipBackward, tr("第一个") + what);
    prior_ = button(QStyle::SP_MediaSeekBackward, tr("上一个") + what);
    next_ = button(QStyle::SP_MediaSeekForward, tr("下一个") + what);
    last_ = button(QStyle::SP_MediaSkipForward, tr("最后一个") + what);
    add_ = button(QStyle::SP_FileDialogNewFolder, addTip);
    delete_ = button(QStyle::SP_TrashIcon, deleteTip);
    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    exit_ = new QPushButton(tr("退 出"), this);

    connect(first_, &QPushButton::clicked, this, [this] { moveTo(0); });
    // On the first record this asks for row -1, and next on the last asks for recordCount(). The
    // subclass's moveTo must ignore such out-of-range rows.
    connect(prior_, &QPushButton::clicked, this, [this] { moveTo(currentRecord() - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { moveTo(currentRecord() + 1); });
    // With no records this asks for row -1, which moveTo must also ignore.
    connect(last_, &QPushButton::clicked, this, [this] { moveTo(recordCount() - 1); });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
}

// Placing the buttons in the returned layout's widget reparents them there; `more` goes between
// cancel and exit.
QHBoxLayout* RecordEditorDialog::newButtonRow(std::initializer_list<QPushButton*> more) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {first_, prior_, next_, last_, add_, delete_}) row->addWidget(b);
    row->addStretch();
    row->addWidget(save_);
    row->addWidget(cancel_);
    for (QPushButton* b : more) row->addWidget(b);
    row->addWidget(exit_);
    return row;
}

}  // namespace zelta::widgets
