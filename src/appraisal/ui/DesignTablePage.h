#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "appraisal/TableDesign.h"
#include "exchange/TableExport.h"
#include "resources/AppraisalTemplates.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;

namespace zelta::appraisal {

class DesignItemModel;

// A read-only field of the designers' headers, greyed so it does not invite typing.
QLineEdit* newReadOnlyField(QWidget* parent);

// One appraisal table as both designers edit it: name, weight, evaluators, template and full
// score above the item grid with its weight sum, and "保 存", "取 消", "导 出" below.
// The table row and the items stay local until saved, or are dropped as a whole.
class DesignTablePage : public QWidget {
    Q_OBJECT

  public:
    // Unit tables pick their self evaluator; an employee table's self evaluator is the
    // employee, and the quick head choice gives the main evaluator instead.
    enum class Mode { Unit, Employee };

    DesignTablePage(db::Database& db, Mode mode, QWidget* parent = nullptr);

    // The template library's picker ("考核表模板选择") is a window of another subsystem: the
    // main window hands it over at start-up. Without one, "模板" picks nothing.
    using TemplatePicker =
        std::function<std::optional<resources::PickedTemplate>(db::Database& db, QWidget* parent)>;
    static void setTemplatePicker(TemplatePicker picker);

    // What the window tells the page.
    std::function<std::vector<CopyTarget>()> copyTargets;  // further employees of a save
    std::function<void()> quickHead;                       // "选用本机构负责人"
    std::function<QString()> exportSheetName;              // the unit design's sheet name

    bool isOpen() const { return open_; }
    // The table row new or changed, or the items changed: what "保 存" would write.
    bool isEditing() const;
    const DesignTable& table() const { return table_; }
    DesignItemList& items() { return items_; }

    void openTable(const DesignTable& table);  // a stored table and its items
    void newTable(const DesignTable& table);   // a table not yet stored
    void closeTable();                         // unsaved changes are dropped
    void setMainEvaluator(qint64 eId, const QString& name);
    void setSelfEvaluator(qint64 eId, const QString& name);
    // The employee designer's "被考核者": the single selected employee's name.
    void setAcceptDisplay(const QString& name);

    QLineEdit* nameEdit() const { return name_; }
    QSpinBox* powerEdit() const { return power_; }
    QLineEdit* adminEdit() const { return admin_; }
    QLineEdit* acceptEdit() const { return accept_; }
    QLineEdit* templateEdit() const { return template_; }
    QLineEdit* totalEdit() const { return total_; }
    QToolButton* adminButton() const { return adminCmd_; }
    QToolButton* acceptButton() const { return acceptCmd_; }
    QToolButton* templateButton() const { return templateCmd_; }
    QPushButton* headButton() const { return head_; }
    QTableView* grid() const { return grid_; }
    DesignItemModel* model() const { return model_; }
    QLabel* sumLabel() const { return sum_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exportButton() const { return export_; }
    QHBoxLayout* buttonRow() const { return buttons_; }
    int lastProgressMaximum() const { return progressMax_; }

    void ApplyTemplateClick();
    void MainEvaluatorClick();
    void SelfEvaluatorClick();
    void ScaleClick(int row);
    void SaveClick();
    // Saves the open table; false (after saying why) when it was refused, failed or cancelled.
    bool save();
    void CancelClick();
    void ExportClick();

  signals:
    void stateChanged();
    void saved(qint64 etId, bool copies);

  private:
    static TemplatePicker& templatePicker();
    void showTable();
    void updateState();
    void commitGridEdit();

    db::Database& db_;
    Mode mode_;
    bool open_ = false;
    DesignTable table_;
    DesignTable stored_;
    DesignItemList items_;
    bool filling_ = false;
    int progressMax_ = 0;
    DesignItemModel* model_;
    QLineEdit* name_;
    QSpinBox* power_;
    QLineEdit* admin_;
    QLineEdit* accept_;
    QLineEdit* template_;
    QLineEdit* total_;
    QToolButton* adminCmd_;
    QToolButton* acceptCmd_ = nullptr;
    QToolButton* templateCmd_;
    QPushButton* head_;
    QTableView* grid_;
    QLabel* sum_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* export_;
    QHBoxLayout* buttons_;
};

}  // namespace zelta::appraisal
