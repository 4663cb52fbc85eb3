/*
 * Lets the user pick or type an input method name, stores it in the configuration file and the
 * session, and shows a confirmation. The combo is re-read from AppConfig whenever the dialog is
 * shown and after each save, so it always shows the stored value. A "no framework found" hint
 * appears only when the detected list is empty.
 */
#include "app/ui/TfrmInputSet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/AppConfig.h"
#include "app/InputMethods.h"
#include "app/Session.h"
#include "widgets/Prompter.h"

namespace zelta::app {

// The name is written to the configuration first and then to Session, so the current run uses it
// without a restart.
void SaveImeSetting(const QString& name) {
    AppConfig::setImeName(name);
    Session::setImeName(name);
    widgets::ShowInfo(QObject::tr("输入法设置成功！"));
}

QStringList TfrmInputSet::ListEngines() {
    return ListInputMethods();
}

TfrmInputSet::TfrmInputSet(QWidget* parent, const QStringList& engines)
    : OneFieldDialog(tr("系统输入法设置"), tr("保 存"), tr("退 出"), parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    combo_ = new QComboBox(this);
    // The combo is editable, so a name that is not in the detected list can still be entered.
    combo_->setEditable(true);
    combo_->setMinimumWidth(260);
    combo_->addItems(engines);
    if (engines.isEmpty())
        combo_->lineEdit()->setPlaceholderText(tr("未检测到输入法框架（ibus 或 fcitx）"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("输入法"), this));
    row->addWidget(combo_, 1);
    setField(row);

    connect(saveButton(), &QPushButton::clicked, this, &TfrmInputSet::SaveCmdClick);
    connect(exitButton(), &QPushButton::clicked, this, &QDialog::accept);
    loadSetting();
    combo_->setFocus();  // the name is typed at once, not into a button
}

// Reloads on every show, so a dialog shown again reflects a setting changed elsewhere in the
// meantime.
void TfrmInputSet::showEvent(QShowEvent* event) {
    loadSetting();
    QDialog::showEvent(event);
}

void TfrmInputSet::loadSetting() {
    combo_->setCurrentText(AppConfig::imeName());
}

void TfrmInputSet::SaveCmdClick() {
    // Surrounding spaces are trimmed before saving; reloading afterwards shows exactly what was
    // stored.
    SaveImeSetting(combo_->currentText().trimmed());
    loadSetting();
}

}  // namespace zelta::app
