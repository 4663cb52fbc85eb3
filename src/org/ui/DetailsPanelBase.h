#pragma once

#include <QWidget>

class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelta::org {

// The plumbing of a tab that edits the descriptive columns of one tree node: typing in a
// field starts an edit, and "保 存" and "取 消" are enabled only while one is open.
class DetailsPanelBase : public QWidget {
    Q_OBJECT

  public:
    bool isEditing() const { return editing_; }
    // Saves the open edit as "保 存" does; true when none is left open (a refused save keeps it).
    bool saveOpenEdit() {
        saveEdit();
        return !editing_;
    }
    // Drops the open edit as "取 消" does.
    void dropOpenEdit() { cancelEdit(); }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

  signals:
    void saved(qint64 stId);

  protected:
    DetailsPanelBase(const QString& objectName, QWidget* parent);

    // Puts the field grid above "保 存"/"取 消" and wires the buttons; call once the fields exist.
    void layOut(QGridLayout* grid);
    void watch(QLineEdit* e);
    void watch(QPlainTextEdit* e);

    virtual bool hasShown() const = 0;
    virtual void saveEdit() = 0;
    virtual void cancelEdit() = 0;

    void setEditing(bool on);

    bool editing_ = false;
    bool filling_ = false;

  private:
    void edited();

    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace zelta::org
