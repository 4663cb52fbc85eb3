#pragma once

#include <QWidget>
#include <optional>

#include "appraisal/FinalCorrection.h"
#include "db/Database.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace zelta::appraisal {

// "最终修正": the final corrector sees each of his objects' self, main and final scores,
// corrects the final score with a description, vetoes it with a reason, writes the overall
// evaluation, and submits.
class TfrmModify : public QWidget {
    Q_OBJECT

  public:
    TfrmModify(db::Database& db, qint64 userId, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return tree_; }
    QTreeWidget* gradeList() const { return grades_; }
    QLineEdit* objectName() const { return name_; }
    QLineEdit* field(const QString& label) const;
    QLineEdit* correctionEdit() const { return adminEdit_; }
    QPlainTextEdit* correctionMemo() const { return adminEditMemo_; }
    QCheckBox* vetoBox() const { return veto_; }
    QCheckBox* finishedBox() const { return endFlag_; }
    QPlainTextEdit* vetoMemo() const { return oneNoMemo_; }
    QPlainTextEdit* judgeMemo() const { return judge_; }
    QPushButton* submitButton() const { return submit_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* quitButton() const { return quit_; }
    const std::optional<CorrectionObject>& openObject() const { return object_; }
    bool selectObject(qint64 eoId);
    // Before the open object is left (another object chosen, the window closed): with unsaved
    // input, asks whether to save it, drop it or stay. True when leaving may go on.
    bool mayLeaveObject();

    void ComitCmdClick();
    void SaveCmdClick();
    void CancelCmdClick();
    void QuitCmdClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void listObjects();
    void treeChanged();
    void openObjectNode(qint64 eoId, const QString& caption);
    void showObject();
    void updateState();
    bool readInput(CorrectionInput* out);
    bool saveCorrection();  // false (after saying why) when the input could not be stored

    db::Database& db_;
    const qint64 userId_;
    std::optional<CorrectionObject> object_;
    QTreeWidget* tree_;
    QTreeWidget* grades_;
    QLineEdit* name_;
    std::vector<std::pair<QString, QLineEdit*>> fields_;
    QCheckBox* endFlag_;
    QLineEdit* adminEdit_;
    QPlainTextEdit* adminEditMemo_;
    QCheckBox* veto_;
    QPlainTextEdit* oneNoMemo_;
    QPlainTextEdit* judge_;
    QPushButton* submit_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* quit_;
    bool loading_ = false;
    bool dirty_ = false;
    bool returning_ = false;  // the tree is being put back on the open object
};

}  // namespace zelta::appraisal
