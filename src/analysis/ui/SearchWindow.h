#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "analysis/ResultDetail.h"
#include "analysis/ui/AnalysisParts.h"

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;

namespace zelta::widgets {
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::analysis {

// The two result detail windows, read-only: pick one project and a unit (unit window) or an
// employee (employee window); "查 询" shows the object's final figures and its tables;
// choosing a table shows its scores, comments and items; the notes, the interview record,
// the long texts and an item's scales open in read-only viewers.
class SearchWindow : public QWidget {
    Q_OBJECT

  public:
    enum class Target { Unit, Employee };
    enum ItemColumn {
        ColContent,
        ColPoint,
        ColAdminRight,
        ColAdminPoint,
        ColSelfRight,
        ColSelfPoint,
        ColScales,
        ItemColumnCount
    };

    QTreeWidget* projectList() const { return projects_.list; }
    widgets::PathTreeView* tree() const { return tree_; }  // unit window only
    QLineEdit* employeeEdit() const { return eName_; }     // employee window only
    QToolButton* pickButton() const { return pick_; }      // employee window only
    QPushButton* queryButton() const { return query_; }
    QTreeWidget* tableList() const { return tables_; }  // ListView1
    QTableWidget* itemGrid() const { return items_; }   // AdminGrid
    QPushButton* notesButton() const { return per_; }   // PerCmd
    QPushButton* interviewButton() const { return interview_; }
    // The control showing a column of the object's or the table's row.
    QWidget* fieldWidget(const QString& column) const;
    const std::optional<db::Row>& objectRow() const { return object_; }
    const std::optional<db::Row>& tableRow() const { return table_.table; }

    void dxButton1Click();
    void SpeedButton4Click();
    void ListView1Change();
    void PerCmdClick();
    void InterviewCmdClick();
    void AdminGridDblClick(int row);
    void AdminGridColumns6EditButtonClick(int row);

  protected:
    SearchWindow(db::Database& db, const Viewer& viewer, Target target, QWidget* parent);

  private:
    enum class Kind { Text, Number, Flag, Memo };
    struct Field {
        QString column;
        Kind kind;
        QWidget* widget;
        bool ofTable;
    };
    void addField(QGridLayout* grid, int row, int col, const QString& label, const QString& column,
                  Kind kind, bool ofTable, const QString& heading = {});
    void showFields(bool ofTable);
    void showObject(std::optional<db::Row> row);
    void showTable(TableResult table);

    db::Database& db_;
    Viewer viewer_;
    Target target_;
    ProjectPanel projects_;
    widgets::PathTreeView* tree_ = nullptr;
    QLineEdit* eName_ = nullptr;
    QToolButton* pick_ = nullptr;
    qint64 eId_ = 0;
    QPushButton* query_ = nullptr;
    QTreeWidget* tables_ = nullptr;
    QTableWidget* items_ = nullptr;
    QPushButton* per_ = nullptr;
    QPushButton* interview_ = nullptr;
    std::vector<Field> fields_;
    std::optional<db::Row> object_;
    TableResult table_;
};

}  // namespace zelta::analysis
