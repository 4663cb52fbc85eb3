#pragma once

#include <QDate>
#include <QDialog>

class QPushButton;

namespace zelta::widgets {
class NullableDateEdit;
}  // namespace zelta::widgets

namespace zelta::org {

// "合同查询": the period in which the contracts to list end. Both dates start at today.
class TfrmEmpSearch : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmEmpSearch(QWidget* parent = nullptr);

    QDate fromDate() const;
    QDate toDate() const;

    widgets::NullableDateEdit* fromEdit() const { return from_; }
    widgets::NullableDateEdit* toEdit() const { return to_; }
    QPushButton* okButton() const { return ok_; }

    void OKCmdClick();

  private:
    widgets::NullableDateEdit* from_ = nullptr;
    widgets::NullableDateEdit* to_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace zelta::org
