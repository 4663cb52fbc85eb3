#pragma once

#include <QDialog>

class QLayout;
class QPushButton;
class QVBoxLayout;

namespace zelta::widgets {

// A small dialog of one field above two buttons at the right, of a fixed size (nothing to gain
// from resizing it): Enter presses the first button, never the second. The input box and the
// input-method setting are of this shape.
class OneFieldDialog : public QDialog {
    Q_OBJECT

  public:
    QPushButton* firstButton() const { return first_; }
    QPushButton* secondButton() const { return second_; }

  protected:
    OneFieldDialog(const QString& caption, const QString& firstText, const QString& secondText,
                   QWidget* parent);
    // The field above the buttons: a widget, or a row of them.
    void setField(QWidget* field);
    void setField(QLayout* field);

  private:
    QVBoxLayout* layout_;
    QPushButton* first_;
    QPushButton* second_;
};

}  // namespace zelta::widgets
