/*
 * A one-line input dialog on OneFieldDialog. It places a group box, titled with the prompt and
 * holding the edit, as the dialog's field. "确 定" goes through OKCmdClick and "取 消" rejects. text()
 * returns only what a successful "确 定" stored.
 */
#include "widgets/TfrmInput.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::widgets {

TfrmInput::TfrmInput(const QString& caption, const QString& prompt, const QString& defaultText,
                     QWidget* parent)
    : OneFieldDialog(caption, tr("确   定"), tr("取   消"), parent) {
    // A title bar without a close box: the user answers with one of the two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* group = new QGroupBox(prompt, this);
    edit_ = new QLineEdit(defaultText, group);
    edit_->setMinimumWidth(280);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(edit_);
    setField(group);

    connect(okButton(), &QPushButton::clicked, this, &TfrmInput::OKCmdClick);
    connect(cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
    ImeSwitcher::stamp(this);
    // The default text starts selected, so typing replaces it.
    edit_->selectAll();
    edit_->setFocus();
}

QString TfrmInput::text() const {
    // Stays empty until "确 定" accepts, so after a cancel the caller gets an empty string.
    return remembered_;
}

void TfrmInput::OKCmdClick() {
    // The check uses trimmed text, so "  " is refused; the stored text keeps its spaces.
    if (edit_->text().trimmed().isEmpty()) {
        ShowInfo(tr("请输入文本内容！"));
        edit_->setFocus();
        return;
    }
    remembered_ = edit_->text();
    accept();
}

}  // namespace zelta::widgets
