#include "org/ui/UnitDetailsPanel.h"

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

UnitDetailsPanel::UnitDetailsPanel(db::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    setObjectName(QStringLiteral("UnitDetailsPanel"));
    name_ = readOnlyName(this);
    number_ = new QLineEdit(this);
    shortName_ = new QLineEdit(this);
    sort_ = new QLineEdit(this);
    work_ = memoBox(this);
    function_ = memoBox(this);
    magArea_ = memoBox(this);
    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("机构名称"), this), 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(new QLabel(tr("机构编号"), this), 0, 2);
    grid->addWidget(number_, 0, 3);
    grid->addWidget(new QLabel(tr("机构简称"), this), 1, 0);
    grid->addWidget(shortName_, 1, 1);
    grid->addWidget(new QLabel(tr("机构类别"), this), 1, 2);
    grid->addWidget(sort_, 1, 3);
    addMemoRow(grid, 2, tr("本职工作"), work_);
    addMemoRow(grid, 3, tr("主要职能"), function_);
    addMemoRow(grid, 4, tr("管辖范围"), magArea_);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    for (QLineEdit* e : {number_, shortName_, sort_}) connect(e, &QLineEdit::textEdited, this, &UnitDetailsPanel::edited);
    for (QPlainTextEdit* e : {work_, function_, magArea_})
        connect(e, &QPlainTextEdit::textChanged, this, &UnitDetailsPanel::edited);
    connect(save_, &QPushButton::clicked, this, &UnitDetailsPanel::SaveUnitDetails);
    connect(cancel_, &QPushButton::clicked, this, &UnitDetailsPanel::CancelUnitDetails);
    clearPanel();
}

void UnitDetailsPanel::showUnit(qint64 stId) {
    std::optional<UnitDetails> d;
    guarded([&] { d = ReadUnitDetails(db_, stId); });
    if (!d) {
        clearPanel();
        return;
    }
    shown_ = d;
    fill(*d);
    setEnabled(true);
}

void UnitDetailsPanel::clearPanel() {
    shown_.reset();
    fill(UnitDetails{});
    setEnabled(false);
}

void UnitDetailsPanel::SaveUnitDetails() {
    if (!editing_ || !shown_) return;
    const UnitDetails d = collect();
    db::Outcome out;
    if (!guarded([&] { out = ::zelta::org::SaveUnitDetails(db_, d); })) return;
    if (!out.ok) {
        app::ShowError(out.message);
        return;
    }
    shown_ = d;
    setEditing(false);
    app::ShowInfo(out.message);
    emit saved(d.stId);
}

void UnitDetailsPanel::CancelUnitDetails() {
    if (!editing_) return;
    fill(shown_ ? *shown_ : UnitDetails{});
}

void UnitDetailsPanel::fill(const UnitDetails& d) {
    filling_ = true;
    name_->setText(d.name);
    number_->setText(d.number);
    shortName_->setText(d.shortName);
    sort_->setText(d.sort);
    work_->setPlainText(d.work);
    function_->setPlainText(d.function);
    magArea_->setPlainText(d.magArea);
    filling_ = false;
    setEditing(false);
}

UnitDetails UnitDetailsPanel::collect() const {
    UnitDetails d = shown_ ? *shown_ : UnitDetails{};
    d.number = number_->text();
    d.shortName = shortName_->text();
    d.sort = sort_->text();
    d.work = work_->toPlainText();
    d.function = function_->toPlainText();
    d.magArea = magArea_->toPlainText();
    return d;
}

void UnitDetailsPanel::setEditing(bool on) {
    editing_ = on;
    save_->setEnabled(on);
    cancel_->setEnabled(on);
}

void UnitDetailsPanel::edited() {
    if (!filling_ && shown_) setEditing(true);
}

}  // namespace zelta::org
