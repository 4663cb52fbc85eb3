#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zelta::widgets {

// The one-line input box: a framed group titled with the prompt, one edit box, "确   定"
// (Enter) and "取   消". An empty (or blank) text is refused.
class TfrmInput : public QDialog {
    Q_OBJECT

  public:
    TfrmInput(const QString& caption, const QString& prompt, const QString& defaultText,
              QWidget* parent = nullptr);

    QString text() const;  // as typed, once confirmed
    QLineEdit* edit() const { return edit_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    void OKCmdClick();

    QLineEdit* edit_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QString remembered_;
};

}  // namespace zelta::widgets
