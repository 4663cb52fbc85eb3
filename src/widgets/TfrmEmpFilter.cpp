/*
 * Collects an org::StaffFilter from a master tick box, name and number criteria and a heads-only
 * tick. The criteria box stays disabled until filtering is ticked. Typing into an edit ticks or
 * unticks its own criterion. "确 定" builds the filter, has checkStaffFilter vet it and stores it
 * before accepting. "取 消" resets the stored filter before rejecting. filter() is read after exec
 * returns.
 */
#include "widgets/TfrmEmpFilter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::widgets {

TfrmEmpFilter::TfrmEmpFilter(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmEmpFilter"));
    setWindowTitle(tr("员工过滤"));
    // Only the title and close hints are set, so the window has no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    enabled_ = new QCheckBox(tr("是否过滤"), this);
    enabled_->setObjectName(QStringLiteral("FilterCheck"));
    byName_ = new QCheckBox(tr("员工姓名"), this);
    byName_->setObjectName(QStringLiteral("NameCheck"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("NameEdit"));
    byNumber_ = new QCheckBox(tr("员工编号"), this);
    byNumber_->setObjectName(QStringLiteral("NumCheck"));
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("NumEdit"));
    heads_ = new QCheckBox(tr("机构负责人"), this);
    heads_->setObjectName(QStringLiteral("AdminCheck"));
    ok_ = new QPushButton(tr("确 定"), this);
    ok_->setObjectName(QStringLiteral("OKCmd"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(tr("取 消"), this);
    cancel_->setObjectName(QStringLiteral("CancelCmd"));

    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(byName_, 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(byNumber_, 1, 0);
    grid->addWidget(number_, 1, 1);
    grid->addWidget(heads_, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(enabled_);
    layout->addWidget(box);
    layout->addLayout(buttons);

    // The criteria only mean something while filtering is ticked; a typed criterion ticks its
    // own box, as the user obviously wants it.
    connect(enabled_, &QCheckBox::toggled, box, &QWidget::setEnabled);
    // toggled fires only on a change, so the starting state must match the unticked enabled_ by
    // hand.
    box->setEnabled(false);
    // textEdited fires for user typing only, not for setText; erasing the text again unticks the
    // box.
    connect(name_, &QLineEdit::textEdited, byName_,
            [this] { byName_->setChecked(!name_->text().isEmpty()); });
    connect(number_, &QLineEdit::textEdited, byNumber_,
            [this] { byNumber_->setChecked(!number_->text().isEmpty()); });
    connect(ok_, &QPushButton::clicked, this, &TfrmEmpFilter::OKCmdClick);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Resetting here means a filter stored by an earlier "确 定" does not survive a later
        // cancel.
        filter_ = {};
        reject();
    });

    ImeSwitcher::stamp(this);
    resize(340, sizeHint().height());
}

void TfrmEmpFilter::OKCmdClick() {
    org::StaffFilter f;
    f.enabled = enabled_->isChecked();
    // With filtering unticked, everything typed is dropped and the filter keeps only enabled =
    // false.
    if (f.enabled) {
        f.byName = byName_->isChecked();
        f.name = name_->text();
        f.byNumber = byNumber_->isChecked();
        f.number = number_->text();
        f.headsOnly = heads_->isChecked();
    }
    // A non-empty warning keeps the dialog open and leaves filter_ as it was; the focus goes to
    // the name edit whichever field the warning concerns.
    if (const QString warning = checkStaffFilter(f); !warning.isEmpty()) {
        ShowWarning(warning);
        name_->setFocus();
        return;
    }
    // Stored only after checkStaffFilter returns no warning.
    filter_ = f;
    accept();
}

}  // namespace zelta::widgets
