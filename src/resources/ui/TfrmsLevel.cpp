/*
 * Adds one grade to template cmId_. The user enters the name, the minimum score and the
 * description, while the maximum is shown read-only from NextGradeMax. AddGrade judges the input
 * and names the wrong field. The dialog accepts on success, closes on a database refusal, and
 * otherwise stays open with focus on the named field.
 */
#include "resources/ui/TfrmsLevel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/GradeTemplates.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::resources {

TfrmsLevel::TfrmsLevel(db::Database& db, qint64 cmId, const QString& templateName, QWidget* parent)
    : QDialog(parent), db_(db), cmId_(cmId) {
    setWindowTitle(tr("当前模板：") + templateName);
    name_ = new QLineEdit(this);
    min_ = new QLineEdit(this);
    max_ = new QLineEdit(this);
    max_->setEnabled(false);
    say_ = new QLineEdit(this);
    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    save_->setDefault(true);
    // If NextGradeMax fails inside guarded, the maximum field is left empty.
    widgets::guarded([&] { max_->setText(QString::number(NextGradeMax(db_, cmId_))); });

    auto* form = new QFormLayout;
    form->addRow(tr("分档名称："), name_);
    form->addRow(tr("该档最低分数："), min_);
    form->addRow(tr("该档最高分数："), max_);
    form->addRow(tr("达标说明："), say_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(380, 200);

    connect(save_, &QPushButton::clicked, this, &TfrmsLevel::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ImeSwitcher::stamp(this);
    name_->setFocus();
}

void TfrmsLevel::SaveCmdClick() {
    GradeOutcome out;
    if (!widgets::guarded(
            [&] { out = AddGrade(db_, cmId_, name_->text(), min_->text(), say_->text()); }))
        return;
    if (out) {
        accept();
        return;
    }
    if (out.field == GradeField::None) {  // the database refused: reported, the dialog closes
        widgets::ShowError(out.message);
        reject();
        return;
    }
    widgets::ShowInfo(out.message);
    // Name and Say focus their own fields; every other field value, the minimum included, focuses
    // the minimum.
    switch (out.field) {
        case GradeField::Name:
            name_->setFocus();
            break;
        case GradeField::Say:
            say_->setFocus();
            break;
        default:
            min_->setFocus();
            break;
    }
}

}  // namespace zelta::resources
