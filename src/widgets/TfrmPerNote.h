#pragma once

#include <QDialog>
#include <vector>

#include "appraisal/PerformanceNotes.h"
#include "db/Database.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zelta::widgets {

// "绩效信息跟踪": the performance notes of one table. The main evaluator adds, edits and
// deletes them; the self evaluator reads and confirms them and writes remarks; the result
// windows only read (read-only and no-confirm: even the remark is read-only there).
class TfrmPerNote : public QDialog {
    Q_OBJECT

  public:
    enum Column { ColTime, ColInfo, ColChecked, ColMemo, ColumnCount };

    TfrmPerNote(db::Database& db, qint64 etId, qint64 userId, bool readOnly, bool noConfirm,
                QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* quitButton() const { return quit_; }
    const std::vector<appraisal::PerNoteRow>& notes() const { return notes_; }
    bool isEditing() const { return editingRow_ >= 0; }

    void AddNote();
    void DeleteNote();
    void SaveNote();
    void CancelNote();
    void InfoClick();  // the detail window of the current note
    void MemoClick();  // the remark of the current note
    void reject() override;

  private:
    void reload();
    void fillGrid();
    void updateButtons();
    int currentRow() const;
    appraisal::PerNoteRow& currentNote();
    bool remarkReadOnly() const { return readOnly_ && noConfirm_; }

    db::Database& db_;
    const qint64 etId_;
    const qint64 userId_;
    const bool readOnly_;
    const bool noConfirm_;
    std::vector<appraisal::PerNoteRow> notes_;
    int editingRow_ = -1;
    bool filling_ = false;
    QLabel* heading_;
    QTableWidget* grid_;
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* quit_;
};

// Opens the notes of a table modally: read-only 1 for the self evaluator and the result
// windows, no-confirm 1 for the result windows.
void ShowPerformanceNotes(db::Database& db, qint64 etId, qint64 userId, int readOnly, int noConfirm,
                          QWidget* parent = nullptr);

}  // namespace zelta::widgets
