#pragma once

#include "widgets/OneFieldDialog.h"

class QLineEdit;

namespace zelta::widgets {

// The one-line input box: a framed group titled with the prompt, one edit box, "确   定"
// (Enter) and "取   消". An empty (or blank) text is refused.
class TfrmInput : public OneFieldDialog {
    Q_OBJECT

  public:
    TfrmInput(const QString& caption, const QString& prompt, const QString& defaultText,
              QWidget* parent = nullptr);

    QString text() const;  // as typed, once confirmed
    QLineEdit* edit() const { return edit_; }
    QPushButton* okButton() const { return firstButton(); }
    QPushButton* cancelButton() const { return secondButton(); }

  private:
    void OKCmdClick();

    QLineEdit* edit_;
    QString remembered_;
};

}  // namespace zelta::widgets
