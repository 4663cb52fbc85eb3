#pragma once

#include <QDate>
#include <QDialog>

class QPushButton;

namespace zelta::org {

class NullableDateEdit;

// "合同查询": the period in which the contracts to list end. Both dates start at today.
class TfrmEmpSearch : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmEmpSearch(QWidget* parent = nullptr);

    QDate fromDate() const;
    QDate toDate() const;

    NullableDateEdit* fromEdit() const { return from_; }
    NullableDateEdit* toEdit() const { return to_; }
    QPushButton* okButton() const { return ok_; }

    void OKCmdClick();

  private:
    NullableDateEdit* from_ = nullptr;
    NullableDateEdit* to_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace zelta::org
