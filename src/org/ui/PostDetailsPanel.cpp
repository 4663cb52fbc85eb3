#include "org/ui/PostDetailsPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/Prompter.h"
#include "org/ui/DetailFields.h"
#include "org/ui/OrgUi.h"

namespace zelta::org {

PostDetailsPanel::PostDetailsPanel(db::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    setObjectName(QStringLiteral("PostDetailsPanel"));
    name_ = readOnlyName(this);
    for (auto& e : lines_) {
        e = new QLineEdit(this);
        connect(e, &QLineEdit::textEdited, this, &PostDetailsPanel::edited);
    }
    for (auto& m : memos_) {
        m = memoBox(this);
        connect(m, &QPlainTextEdit::textChanged, this, &PostDetailsPanel::edited);
    }
    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);

    // Name and the short fields two to a row, then the four memos across the width.
    const QString lineLabels[LineCount] = {tr("岗位编号"), tr("岗位类别"), tr("外语能力"), tr("年龄要求"), tr("性别要求"),
                                           tr("学历要求"), tr("专业要求"), tr("岗位技能"), tr("岗位经验")};
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("岗位名称"), this), 0, 0);
    grid->addWidget(name_, 0, 1);
    for (int i = 0; i < LineCount; ++i) {
        const int cell = i + 1;
        grid->addWidget(new QLabel(lineLabels[i], this), cell / 2, (cell % 2) * 2);
        grid->addWidget(lines_[i], cell / 2, (cell % 2) * 2 + 1);
    }
    const QString memoLabels[MemoCount] = {tr("工作概要"), tr("主要职责"), tr("主要权利"), tr("管辖范围")};
    for (int i = 0; i < MemoCount; ++i) addMemoRow(grid, 5 + i, memoLabels[i], memos_[i]);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    connect(save_, &QPushButton::clicked, this, &PostDetailsPanel::SavePostDetails);
    connect(cancel_, &QPushButton::clicked, this, &PostDetailsPanel::CancelPostDetails);
    clearPanel();
}

void PostDetailsPanel::showPost(qint64 stId) {
    std::optional<PostDetails> d;
    guarded([&] { d = ReadPostDetails(db_, stId); });
    if (!d) {
        clearPanel();
        return;
    }
    shown_ = d;
    fill(*d);
    setEnabled(true);
}

void PostDetailsPanel::clearPanel() {
    shown_.reset();
    fill(PostDetails{});
    setEnabled(false);
}

void PostDetailsPanel::SavePostDetails() {
    if (!editing_ || !shown_) return;
    const PostDetails d = collect();
    db::Outcome out;
    if (!guarded([&] { out = ::zelta::org::SavePostDetails(db_, d); })) return;
    if (!out.ok) {
        app::ShowError(out.message);
        return;
    }
    shown_ = d;
    setEditing(false);
    app::ShowInfo(out.message);
    emit saved(d.stId);
}

void PostDetailsPanel::CancelPostDetails() {
    if (!editing_) return;
    fill(shown_ ? *shown_ : PostDetails{});
}

void PostDetailsPanel::fill(const PostDetails& d) {
    filling_ = true;
    name_->setText(d.name);
    const QString* lineValues[LineCount] = {&d.number, &d.sort, &d.reqForLan, &d.reqAge, &d.reqSex,
                                            &d.reqEdu, &d.reqSpec, &d.reqSkill, &d.reqExper};
    for (int i = 0; i < LineCount; ++i) lines_[i]->setText(*lineValues[i]);
    const QString* memoValues[MemoCount] = {&d.general, &d.duty, &d.right, &d.magArea};
    for (int i = 0; i < MemoCount; ++i) memos_[i]->setPlainText(*memoValues[i]);
    filling_ = false;
    setEditing(false);
}

PostDetails PostDetailsPanel::collect() const {
    PostDetails d = shown_ ? *shown_ : PostDetails{};
    QString* lineValues[LineCount] = {&d.number, &d.sort, &d.reqForLan, &d.reqAge, &d.reqSex,
                                      &d.reqEdu, &d.reqSpec, &d.reqSkill, &d.reqExper};
    for (int i = 0; i < LineCount; ++i) *lineValues[i] = lines_[i]->text();
    QString* memoValues[MemoCount] = {&d.general, &d.duty, &d.right, &d.magArea};
    for (int i = 0; i < MemoCount; ++i) *memoValues[i] = memos_[i]->toPlainText();
    return d;
}

void PostDetailsPanel::setEditing(bool on) {
    editing_ = on;
    save_->setEnabled(on);
    cancel_->setEnabled(on);
}

void PostDetailsPanel::edited() {
    if (!filling_ && shown_) setEditing(true);
}

}  // namespace zelta::org
