/*
 * A small modal dialog that asks for the period in which contracts end; both dates start at today.
 * "确 定" passes the pair to checkContractSearch and accepts only when it returns no warning, so a
 * caller that sees Accepted reads fromDate and toDate as a checked period; "取 消" and the close box
 * reject.
 */
#include "org/ui/TfrmEmpSearch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "org/StaffListSource.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/Prompter.h"

namespace zelta::org {

TfrmEmpSearch::TfrmEmpSearch(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmEmpSearch"));
    setWindowTitle(tr("合同查询"));
    // Only a title and a close box, with no other title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    from_ = new widgets::NullableDateEdit(this);
    from_->setObjectName(QStringLiteral("BeginDate"));
    from_->setNullableDate(QDate::currentDate());
    to_ = new widgets::NullableDateEdit(this);
    to_->setObjectName(QStringLiteral("EndDate"));
    to_->setNullableDate(QDate::currentDate());
    ok_ = new QPushButton(tr("确 定"), this);
    ok_->setObjectName(QStringLiteral("OKCmd"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(tr("取 消"), this);
    cancel_->setObjectName(QStringLiteral("CancelCmd"));

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(tr("在"), this));
    period->addWidget(from_, 1);
    period->addWidget(new QLabel(tr("到"), this));
    period->addWidget(to_, 1);
    period->addWidget(new QLabel(tr("期间到期合同"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &TfrmEmpSearch::OKCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ImeSwitcher::stamp(this);
}

QDate TfrmEmpSearch::fromDate() const {
    // Reads the nullable editor, so a cleared field gives a null QDate, which checkContractSearch
    // receives as it is.
    return from_->nullableDate();
}
QDate TfrmEmpSearch::toDate() const {
    return to_->nullableDate();
}

void TfrmEmpSearch::OKCmdClick() {
    // A non-empty warning keeps the dialog open so the user can correct the dates.
    if (const QString warning = checkContractSearch(fromDate(), toDate()); !warning.isEmpty()) {
        widgets::ShowWarning(warning);
        return;
    }
    accept();
}

}  // namespace zelta::org
