#pragma once

#include <QDialog>

#include "org/StaffFilter.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zelta::widgets {

// "员工过滤": what the staff list is narrowed to. It opens empty; "取 消" leaves no filter.
class TfrmEmpFilter : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmEmpFilter(QWidget* parent = nullptr);

    // The filter to apply afterwards (empty after 取 消).
    const org::StaffFilter& filter() const { return filter_; }

    QCheckBox* filterCheck() const { return enabled_; }
    QCheckBox* nameCheck() const { return byName_; }
    QLineEdit* nameEdit() const { return name_; }
    QCheckBox* numberCheck() const { return byNumber_; }
    QLineEdit* numberEdit() const { return number_; }
    QCheckBox* headCheck() const { return heads_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    void OKCmdClick();

  private:
    org::StaffFilter filter_;
    QCheckBox* enabled_ = nullptr;
    QCheckBox* byName_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* byNumber_ = nullptr;
    QLineEdit* number_ = nullptr;
    QCheckBox* heads_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace zelta::widgets
