/*
 * Copies an old project into a new one through CopyProject, showing its progress on two bars. The
 * name starts as "(新)" plus the old name and both dates start on today. AddCmdClick locks both
 * buttons for the copy, and the progress callback updates the bars and repaints without taking
 * user input. Afterwards a refused input keeps the dialog open with focus on that field; otherwise
 * the dialog closes, accepted on success and rejected on any other failure, with createdId_
 * holding out.id.
 */
#include "appraisal/ui/TfrmCreNewExam.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "appraisal/Projects.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/WaitCursor.h"

namespace zelta::appraisal {

TfrmCreNewExam::TfrmCreNewExam(db::Database& db, qint64 oldEifId, const QString& oldName,
                               QWidget* parent)
    : QDialog(parent), db_(db), oldId_(oldEifId) {
    setWindowTitle(tr("以旧考核项目为模板->构建新考核项目"));
    ItemName = new QLineEdit(tr("(新)") + oldName, this);
    ItemName->setMaxLength(100);
    ItemName->setMinimumWidth(320);
    BeginTime = new widgets::NullableDateEdit(this);
    EndTime = new widgets::NullableDateEdit(this);
    BeginTime->setNullableDate(QDate::currentDate());
    EndTime->setNullableDate(QDate::currentDate());
    objectBar_ = new QProgressBar(this);
    tableBar_ = new QProgressBar(this);
    objectBar_->setFormat(tr("考核对象"));
    tableBar_->setFormat(tr("考核表"));
    for (QProgressBar* b : {objectBar_, tableBar_}) {
        // A range of 0..1 at value 0 shows an empty bar with only its label until the first
        // progress report.
        b->setRange(0, 1);
        b->setValue(0);
    }
    AddCmd = new QPushButton(tr("创 建"), this);
    CancelCmd = new QPushButton(tr("取 消"), this);
    AddCmd->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(tr("考核名称"), ItemName);
    form->addRow(tr("起始时间"), BeginTime);
    form->addRow(tr("结束时间"), EndTime);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddCmd);
    buttons->addWidget(CancelCmd);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(objectBar_);
    layout->addWidget(tableBar_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    connect(AddCmd, &QPushButton::clicked, this, &TfrmCreNewExam::AddCmdClick);
    connect(CancelCmd, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ImeSwitcher::stamp(this);
}

void TfrmCreNewExam::AddCmdClick() {
    ProjectOutcome out;
    {
        widgets::WaitCursor wait;
        AddCmd->setEnabled(false);
        CancelCmd->setEnabled(false);
        out = CopyProject(db_, oldId_, ItemName->text(), BeginTime->nullableDate(),
                          EndTime->nullableDate(), [this](const CopyProgress& p) {
                              objectBar_->setFormat(tr("考核对象 %v/%m"));
                              tableBar_->setFormat(tr("考核表 %v/%m"));
                              // Keeping the maximum at least 1 stops a total of 0 from giving the
                              // range 0..0, which QProgressBar draws as a busy indicator.
                              objectBar_->setMaximum(std::max(p.objectsTotal, 1));
                              objectBar_->setValue(p.objectsDone);
                              tableBar_->setMaximum(std::max(p.tablesTotal, 1));
                              tableBar_->setValue(p.tablesDone);
                              // Repaints the bars while the copy runs; user input is not
                              // processed, so neither button can be pressed again mid-copy.
                              QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                          });
        AddCmd->setEnabled(true);
        CancelCmd->setEnabled(true);
    }
    widgets::showNotice(out.notice, out.message);
    // Only a failure reported as a Warning keeps the dialog open; other failures fall through to
    // reject.
    if (!out && out.notice == Notice::Warning) {
        // A refused input: the user corrects it here.
        if (out.field == ProjectField::Name)
            ItemName->setFocus();
        else if (out.field == ProjectField::EndTime)
            EndTime->setFocus();
        return;
    }
    // Set on both outcomes, so the caller reads out.id after either accept or reject.
    createdId_ = out.id;
    if (out)
        accept();
    else
        reject();
}

}  // namespace zelta::appraisal
