#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zelta::widgets {

// Shows and edits one long text (a memo field): a blue heading strip, the text, and "保 存",
// "取 消" (only when editable, enabled while there are unsaved edits) and "退 出". Leaving with
// unsaved edits asks first.
class TfrmShowMemo : public QDialog {
    Q_OBJECT

  public:
    // Stores the text; returns false (after showing why) when it could not.
    using SaveFunction = std::function<bool(const QString& text)>;

    TfrmShowMemo(const QString& heading, const QString& text, bool readOnly, SaveFunction save,
                 QWidget* parent = nullptr);

    QString text() const;
    bool isEditing() const { return editing_; }
    QPlainTextEdit* memo() const { return memo_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exitButton() const { return exit_; }

    void reject() override;  // "退 出", the close box and Esc all come here

  private:
    void SaveCmdClick();
    void CancelCmdClick();
    void setEditing(bool editing);

    QLabel* heading_;
    QPlainTextEdit* memo_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* exit_;
    QString saved_;
    bool readOnly_;
    bool editing_ = false;
    SaveFunction saveFn_;
};

// Opens the memo window modally over `parent`. Read-only when `readOnly` or when there is no
// save function.
void ShowMemoField(const QString& text, bool readOnly, const QString& heading,
                   TfrmShowMemo::SaveFunction save = {}, QWidget* parent = nullptr);

}  // namespace zelta::widgets
