#pragma once

#include <QDialog>
#include <array>

#include "db/Database.h"
#include "org/CustomFields.h"

class QLineEdit;
class QPushButton;

namespace zelta::org {

// "自定义信息设置": the captions of the sixteen custom staff fields. Typing starts an edit;
// "保 存" and "取 消" are enabled only while one is open.
class TfrmSelfInfo : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmSelfInfo(db::Database& db, QWidget* parent = nullptr);

    QLineEdit* captionEdit(int number) const { return edits_[number - 1]; }  // 1..16
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exitButton() const { return exit_; }
    bool isEditing() const { return editing_; }

    void SaveCmdClick();
    void CancelCmdClick();
    // Closing with an unsaved edit asks first.
    void reject() override;

  private:
    void showCaptions(const CustomCaptions& captions);
    void setEditing(bool on);

    db::Database& db_;
    CustomCaptions saved_;
    bool editing_ = false;
    std::array<QLineEdit*, kCustomFieldCount> edits_{};
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* exit_ = nullptr;
};

}  // namespace zelta::org
