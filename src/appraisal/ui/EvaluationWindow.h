#pragma once

#include <QPersistentModelIndex>
#include <QWidget>
#include <optional>

#include "appraisal/EvaluationTables.h"
#include "db/Database.h"

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelta::appraisal {

class EvaluationItemModel;

// What the self and the main evaluation windows share: the tree of the user's tables in the
// current project, the open table's header, the scoring grid with its sums, the two memos,
// the grade reference list, and saving or cancelling the pending edits. The two windows add
// their own buttons and the way they save.
class EvaluationWindow : public QWidget {
    Q_OBJECT

  public:
    EvaluationWindow(db::Database& db, qint64 userId, EvaluatorRole role,
                     QWidget* parent = nullptr);

    QTreeWidget* tree() const { return tree_; }
    QTableView* grid() const { return grid_; }
    EvaluationItemModel* model() const { return model_; }
    QTreeWidget* gradeList() const { return grades_; }
    QLabel* ownSumLabel() const { return ownSum_; }
    QLabel* otherSumLabel() const { return otherSum_; }
    QPlainTextEdit* ownMemo() const { return ownMemo_; }
    QPlainTextEdit* otherMemo() const { return otherMemo_; }
    QPlainTextEdit* modifyMemo() const { return modifyMemo_; }
    QLineEdit* modifyEdit() const { return modify_; }
    QLineEdit* headerField(const QString& label) const;
    QCheckBox* selfFlagBox() const { return selfFlag_; }
    QCheckBox* adminFlagBox() const { return adminFlag_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* notesButton() const { return notes_; }
    QPushButton* interviewButton() const { return interview_; }
    QPushButton* quitButton() const { return quit_; }

    // The open table as last read, if any.
    const std::optional<EvalTable>& openTable() const { return table_; }
    bool hasPendingChanges() const;
    // Before the open table is left (another table chosen, the window closed): with unsaved
    // scores or texts, asks whether to save them, drop them or stay. True when leaving may go on.
    bool mayLeaveTable();
    // Selects the node of a table (opening it); false when the tree has none.
    bool selectTable(qint64 etId);

    void SaveCmdClick();
    void CancelCmdClick();
    void QuitCmdClick();
    void NotesClick();
    void OutCmdClick();
    void InterviewClick();

  protected:
    // Saves what is pending; false (after showing why) when it could not.
    bool savePending();
    // After a save refused because another user changed the table's audit state meanwhile.
    void reopenKeepingOwnTexts();
    // After a save refused because another user saved on this side of the table meanwhile.
    void reopenKeepingEdits();
    virtual db::Outcome saveChanges() = 0;
    // Applies the audit state of the open table to the window's own buttons.
    virtual void applyAuditState() {}  // the base constructor runs this one
    void reopen();                     // reads the open table again, dropping pending edits
    void addButton(QPushButton* button);
    QPushButton* makeButton(const QString& text);

    db::Database& db_;
    const qint64 userId_;
    const EvaluatorRole role_;
    std::optional<EvalTable> table_;
    QString stamp_;  // EvalSideStamp of the open table as last read, handed back with each save
    std::optional<QString> interviewDraft_;
    bool ownMemoDirty_ = false;
    bool modifyDirty_ = false;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Commits a score still in the grid's editor; false when it was refused.
    bool commitOpenEditor();
    void listTables();
    void treeChanged();
    void openTableNode(qint64 etId);
    void closeTable();
    void showTable();
    void updateState();
    void moveToNextScore(const QPersistentModelIndex& from);
    void scoreRefused(int row, const QString& reason);
    void GridClick(const QModelIndex& index);
    void GridDblClick(const QModelIndex& index);
    void memoDblClick(QPlainTextEdit* memo, const QString& heading);
    QLineEdit* addField(QGridLayout* grid, int row, int column, const QString& label, int span = 1);

    QTreeWidget* tree_;
    QTableView* grid_;
    EvaluationItemModel* model_;
    QTreeWidget* grades_;
    QLabel* ownSum_;
    QLabel* otherSum_;
    QLabel* heading_;
    QPlainTextEdit* ownMemo_;
    QPlainTextEdit* otherMemo_;
    QPlainTextEdit* modifyMemo_;
    QLineEdit* modify_;
    QCheckBox* selfFlag_;
    QCheckBox* adminFlag_;
    std::vector<std::pair<QString, QLineEdit*>> fields_;
    QHBoxLayout* buttons_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* export_;
    QPushButton* notes_;
    QPushButton* interview_;
    QPushButton* quit_;
    bool loading_ = false;
    bool returning_ = false;  // the tree is being put back on the open table
    int refusedRow_ = -1;  // the row whose typed score was last refused, -1 when none
};

}  // namespace zelta::appraisal
