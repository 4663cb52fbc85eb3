/*
 * Edits the captions of the custom staff fields. The constructor builds one line edit per field,
 * reads the stored captions into saved_ and shows them. saved_ always holds the last stored state.
 * Typing in any edit sets editing_, which enables save and cancel. SaveCmdClick writes the trimmed
 * texts and makes them the new saved_, while CancelCmdClick and a confirmed close put saved_ back
 * into the edits; both of them end the edit.
 */
#include "org/ui/TfrmSelfInfo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::org {

TfrmSelfInfo::TfrmSelfInfo(db::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TfrmSelfInfo"));
    setWindowTitle(tr("自定义信息设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    // Text captions down the left; dates and memos down the right.
    for (int n = 1; n <= kCustomFieldCount; ++n) {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QStringLiteral("SI_Self%1").arg(n));
        edits_[n - 1] = edit;
        auto* caption = new QLabel(defaultCustomCaption(n), box);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->setBuddy(edit);
        // Fields 1 to 10 fill rows 0 to 9 of columns 0 and 1. From field 11 on they restart at row
        // 0 in columns 2 and 3, so field 13 lands in row 2, column 2.
        const int row = n <= 10 ? n - 1 : n - 11;
        const int col = n <= 10 ? 0 : 2;
        grid->addWidget(caption, row, col);
        grid->addWidget(edit, row, col + 1);
        // textEdited fires only on typing, not on setText, so showCaptions never starts an edit by
        // itself.
        connect(edit, &QLineEdit::textEdited, this, [this] { setEditing(true); });
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(1, 150);
    grid->setColumnMinimumWidth(3, 150);

    save_ = new QPushButton(tr("保 存"), this);
    save_->setObjectName(QStringLiteral("SaveCmd"));
    cancel_ = new QPushButton(tr("取 消"), this);
    cancel_->setObjectName(QStringLiteral("CancelCmd"));
    exit_ = new QPushButton(tr("退 出"), this);
    exit_->setObjectName(QStringLiteral("OutCmd"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {save_, cancel_, exit_}) {
        // With no auto-default button, pressing Enter in an edit presses none of the three
        // buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);

    connect(save_, &QPushButton::clicked, this, &TfrmSelfInfo::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &TfrmSelfInfo::CancelCmdClick);
    // The exit button goes through reject, the same path as Esc and the title-bar close, so all
    // three ask about an unsaved edit.
    connect(exit_, &QPushButton::clicked, this, &TfrmSelfInfo::reject);

    widgets::ImeSwitcher::stamp(this);
    widgets::guarded([&] { saved_ = readCustomCaptions(db_); });
    showCaptions(saved_);
    setEditing(false);
}

void TfrmSelfInfo::showCaptions(const CustomCaptions& captions) {
    for (int i = 0; i < kCustomFieldCount; ++i) edits_[i]->setText(captions[i]);
}

void TfrmSelfInfo::setEditing(bool on) {
    editing_ = on;
    save_->setEnabled(on);
    cancel_->setEnabled(on);
}

void TfrmSelfInfo::SaveCmdClick() {
    if (!editing_) return;
    CustomCaptions captions;
    // Captions are trimmed before saving. After success saved_ holds the trimmed texts and they
    // are shown back, so the edits show exactly what was stored.
    for (int i = 0; i < kCustomFieldCount; ++i) captions[i] = edits_[i]->text().trimmed();
    if (const db::Outcome out = saveCustomCaptions(db_, captions); !out) {
        widgets::ShowError(out.message);
        // On failure editing_ stays true and the typed texts remain, so the user can retry or
        // cancel.
        return;
    }
    saved_ = captions;
    showCaptions(saved_);
    setEditing(false);
}

void TfrmSelfInfo::CancelCmdClick() {
    showCaptions(saved_);
    setEditing(false);
}

void TfrmSelfInfo::reject() {
    if (editing_) {
        if (!widgets::AskDiscardEdits(tr("您更改的数据还未保存,确定退出吗?"))) return;
        CancelCmdClick();
    }
    QDialog::reject();
}

}  // namespace zelta::org
