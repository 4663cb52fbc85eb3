#include "widgets/TfrmInput.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::widgets {

TfrmInput::TfrmInput(const QString& caption, const QString& prompt, const QString& defaultText,
                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    // A title bar without a close box: the user answers with one of the two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* group = new QGroupBox(prompt, this);
    edit_ = new QLineEdit(defaultText, group);
    edit_->setMinimumWidth(280);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(edit_);

    ok_ = new QPushButton(tr("确   定"), this);
    cancel_ = new QPushButton(tr("取   消"), this);
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    cancel_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(
        QLayout::SetFixedSize);  // a fixed dialog: nothing to gain from resizing
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &TfrmInput::OKCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    ImeSwitcher::stamp(this);
    edit_->selectAll();
    edit_->setFocus();
}

QString TfrmInput::text() const {
    return remembered_;
}

void TfrmInput::OKCmdClick() {
    if (edit_->text().trimmed().isEmpty()) {
        ShowInfo(tr("请输入文本内容！"));
        edit_->setFocus();
        return;
    }
    remembered_ = edit_->text();
    accept();
}

}  // namespace zelta::widgets
