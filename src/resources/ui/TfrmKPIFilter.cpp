/*
 * Builds the filter dialog shared by the KPI list and the template list. kind_ chooses the wording
 * and which filter builder validates the choices. The "by name" and flag boxes are enabled only
 * while filtering is ticked, and the name box is enabled only when "by name" is also ticked. OK
 * checks the choices with the matching builder and accepts only when it returns no refusal,
 * leaving the caller to read the choices through the getters.
 */
#include "resources/ui/TfrmKPIFilter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/AppraisalTemplates.h"
#include "resources/KpiLibrary.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::resources {

TfrmKPIFilter::TfrmKPIFilter(Kind kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    const bool kpi = kind == Kind::Kpi;
    setWindowTitle(kpi ? tr("指标过滤") : tr("模板过滤"));
    on_ = new QCheckBox(tr("是否过滤"), this);
    byName_ = new QCheckBox(kpi ? tr("指标名称") : tr("模板名称"), this);
    name_ = new QLineEdit(this);
    flag_ = new QCheckBox(kpi ? tr("是否为公开指标") : tr("是否为可用模板"), this);
    ok_ = new QPushButton(tr("确 定"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    ok_->setDefault(true);
    // Unticked: a bare 确 定 shows the whole list rather than half of it.
    on_->setChecked(false);

    auto* grid = new QGridLayout;
    grid->addWidget(on_, 0, 0, 1, 2);
    grid->addWidget(byName_, 1, 0);
    grid->addWidget(name_, 1, 1);
    grid->addWidget(flag_, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The enabled state follows a chain: on enables the "by name" and flag boxes, and on plus "by
    // name" enables the name box.
    const auto follow = [this] {
        byName_->setEnabled(on_->isChecked());
        flag_->setEnabled(on_->isChecked());
        name_->setEnabled(on_->isChecked() && byName_->isChecked());
    };
    connect(on_, &QCheckBox::toggled, this, follow);
    connect(byName_, &QCheckBox::toggled, this, follow);
    // Typing a name ticks "by name", and through follow that keeps the name box enabled.
    connect(name_, &QLineEdit::textEdited, this, [this] { byName_->setChecked(true); });
    // Applies the enabled state once for the initial unticked filter box.
    follow();
    connect(ok_, &QPushButton::clicked, this, &TfrmKPIFilter::OKCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ImeSwitcher::stamp(this);
}

bool TfrmKPIFilter::isOn() const {
    return on_->isChecked();
}
bool TfrmKPIFilter::isByName() const {
    return byName_->isChecked();
}
QString TfrmKPIFilter::name() const {
    return name_->text();
}
bool TfrmKPIFilter::flagOnly() const {
    return flag_->isChecked();
}

void TfrmKPIFilter::OKCmdClick() {
    const QString refusal =
        kind_ == Kind::Kpi ? BuildKPIFilter(isOn(), isByName(), name(), flagOnly()).refusal
                           : BuildTemplateFilter(isOn(), isByName(), name(), flagOnly()).refusal;
    if (!refusal.isEmpty()) {
        widgets::ShowWarning(refusal);
        // On a refusal the dialog stays open with the focus on the name box.
        name_->setFocus();
        return;
    }
    accept();
}

}  // namespace zelta::resources
