/*
 * Declares the single-item properties dialog and exposes its widgets and its unsaved-change flag.
 */
#pragma once

#include <QDialog>

#include "db/Database.h"
#include "pay/AccountSets.h"

class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace zelta::pay {

// "{EAI_Name}【属性】": the initial amount and the type of one user item.
class TfrmEExpr : public QDialog {
    Q_OBJECT

  public:
    TfrmEExpr(db::Database& db, const PayItem& item, QWidget* parent = nullptr);

    QDoubleSpinBox* payEdit() const { return PayEdit_; }
    QComboBox* typeBox() const { return ComboBox_; }
    QPushButton* saveButton() const { return dxButton3_; }
    QPushButton* undoButton() const { return dxButton4_; }
    bool isEditing() const { return editing_; }

  private:
    void SaveClick();

    db::Database& db_;
    // A copy of the item passed in. After construction, only its id is read, as the key for the
    // save.
    PayItem item_;
    // Set by any change to either field and cleared only after a successful save.
    bool editing_ = false;
    QDoubleSpinBox* PayEdit_;
    QComboBox* ComboBox_;
    QPushButton* dxButton3_;
    QPushButton* dxButton4_;
};

}  // namespace zelta::pay
