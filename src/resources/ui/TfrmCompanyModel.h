/*
 * Declares the template and grade dialog. The two table views, their models and the per-grid
 * action menus are exposed, so callers can drive it the way a user would. selectTemplate and
 * selectedTemplateId are the public way to set and read the current template. The private handlers
 * match the menu actions and the current-row change, and all of them work against db_ through the
 * two models.
 */
#pragma once

#include <QDialog>

#include "db/Database.h"

class QAction;
class QMenu;
class QPushButton;
class QTableView;

namespace zelta::resources {

class GradeModel;
class GradeTemplateModel;

// "考核分档模板设置": the grade templates on top, the grades of the selected one below.
class TfrmCompanyModel : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmCompanyModel(db::Database& db, QWidget* parent = nullptr);

    QTableView* templateGrid() const { return templates_; }
    QTableView* gradeGrid() const { return grades_; }
    GradeTemplateModel* templateModel() const { return templateModel_; }
    GradeModel* gradeModel() const { return gradeModel_; }
    QAction* addTemplateAction() const { return addTemplate_; }
    QAction* editTemplateAction() const { return editTemplate_; }
    QAction* deleteTemplateAction() const { return deleteTemplate_; }
    QAction* setCurrentAction() const { return setCurrent_; }
    QAction* addGradeAction() const { return addGrade_; }
    QAction* deleteGradeAction() const { return deleteGrade_; }

    // Selects a template by row, as a click does.
    void selectTemplate(int row);
    // Id of the template in the current row of the upper grid, or 0 when there is no current row.
    qint64 selectedTemplateId() const;

  private:
    void FormCreate();
    void ModelListChange();
    void AddTemplateClick();
    void EditTemplateClick();
    void DeleteTemplateClick();
    void SetCurrentClick();
    void AddGradeClick();
    void DeleteGradeClick();

    db::Database& db_;
    // Created with the dialog as parent, so Qt deletes it with the dialog. The same holds for
    // gradeModel_.
    GradeTemplateModel* templateModel_;
    GradeModel* gradeModel_;
    QTableView* templates_;
    QTableView* grades_;
    QMenu* templateMenu_;
    QMenu* gradeMenu_;
    QAction* addTemplate_;
    QAction* editTemplate_;
    QAction* deleteTemplate_;
    QAction* setCurrent_;
    QAction* addGrade_;
    QAction* deleteGrade_;
    QPushButton* exit_;
};

}  // namespace zelta::resources
