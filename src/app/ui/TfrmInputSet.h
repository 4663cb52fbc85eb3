#pragma once

#include <QStringList>

#include "widgets/OneFieldDialog.h"

class QComboBox;

namespace zelta::app {

// "系统输入法设置": picks the input method that text boxes of windows opened from now on
// switch to. The list holds what the desktop's input-method framework reports; any name may be
// typed, and an empty one means "leave the input method alone".
class TfrmInputSet : public widgets::OneFieldDialog {
    Q_OBJECT

  public:
    explicit TfrmInputSet(QWidget* parent = nullptr, const QStringList& engines = ListEngines());

    QComboBox* combo() const { return combo_; }
    QPushButton* saveButton() const { return firstButton(); }
    QPushButton* exitButton() const { return secondButton(); }

    static QStringList ListEngines();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void SaveCmdClick();
    void loadSetting();

    QComboBox* combo_;
};

// Writes the name to ZeltaDB.ini ("IME"/"Name"), makes it the setting of this run and says so.
void SaveImeSetting(const QString& name);

}  // namespace zelta::app
