/*
 * Shows and edits the descriptive columns of one unit on top of DetailsPanel, which is handed the
 * read and save functions. This class only builds the fields, fills them from a UnitDetails in
 * showFields and builds one back in collect. showUnit, SaveUnitDetails and CancelUnitDetails
 * forward to the base's showRecord, saveEdit and cancelEdit.
 */
#include "org/ui/UnitDetailsPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "widgets/DetailFields.h"

namespace zelta::org {

// The save function is named with its namespace because inside the class the unqualified
// SaveUnitDetails would find the member of that name.
UnitDetailsPanel::UnitDetailsPanel(db::Database& db, QWidget* parent)
    : DetailsPanel(db, &ReadUnitDetails, &::zelta::org::SaveUnitDetails,
                   QStringLiteral("UnitDetailsPanel"), parent) {
    name_ = widgets::readOnlyName(this);
    number_ = new QLineEdit(this);
    shortName_ = new QLineEdit(this);
    sort_ = new QLineEdit(this);
    work_ = widgets::memoBox(this);
    function_ = widgets::memoBox(this);
    magArea_ = widgets::memoBox(this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("机构名称"), this), 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(new QLabel(tr("机构编号"), this), 0, 2);
    grid->addWidget(number_, 0, 3);
    grid->addWidget(new QLabel(tr("机构简称"), this), 1, 0);
    grid->addWidget(shortName_, 1, 1);
    grid->addWidget(new QLabel(tr("机构类别"), this), 1, 2);
    grid->addWidget(sort_, 1, 3);
    widgets::addMemoRow(grid, 2, tr("本职工作"), work_);
    widgets::addMemoRow(grid, 3, tr("主要职能"), function_);
    widgets::addMemoRow(grid, 4, tr("管辖范围"), magArea_);
    layOut(grid);

    // The read-only name is not watched, so only the six editable fields can start an edit.
    for (QLineEdit* e : {number_, shortName_, sort_}) watch(e);
    for (QPlainTextEdit* e : {work_, function_, magArea_}) watch(e);
    clearPanel();
}

void UnitDetailsPanel::showUnit(qint64 stId) {
    showRecord(stId);
}

void UnitDetailsPanel::SaveUnitDetails() {
    saveEdit();
}

void UnitDetailsPanel::CancelUnitDetails() {
    cancelEdit();
}

void UnitDetailsPanel::showFields(const UnitDetails& d) {
    name_->setText(d.name);
    number_->setText(d.number);
    shortName_->setText(d.shortName);
    sort_->setText(d.sort);
    work_->setPlainText(d.work);
    function_->setPlainText(d.function);
    magArea_->setPlainText(d.magArea);
    widgets::showTextStarts(this);
}

UnitDetails UnitDetailsPanel::collect() const {
    // Starting from a copy of the shown record keeps the fields this panel does not edit, such as
    // the name. With nothing shown, they start from an empty UnitDetails.
    UnitDetails d = shown_ ? *shown_ : UnitDetails{};
    d.number = number_->text();
    d.shortName = shortName_->text();
    d.sort = sort_->text();
    d.work = work_->toPlainText();
    d.function = function_->toPlainText();
    d.magArea = magArea_->toPlainText();
    return d;
}

}  // namespace zelta::org
