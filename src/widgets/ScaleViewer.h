#pragma once

#include <QDialog>
#include <vector>

#include "app/Lookups.h"

class QPushButton;
class QTableWidget;

namespace zelta::widgets {

// Read-only list of scale descriptions ("指标达标标度查看"): the text column, the value kept
// in a hidden column, "退 出"; a double click shows the whole text.
class ScaleViewer : public QDialog {
    Q_OBJECT

  public:
    enum Column { ColText, ColValue, ColumnCount };

    QTableWidget* grid() const { return grid_; }
    QPushButton* exitButton() const { return exit_; }

  protected:
    ScaleViewer(const std::vector<app::ScaleRow>& rows, QWidget* parent);

  private:
    void GridDblClick(int row);

    QTableWidget* grid_;
    QPushButton* exit_;
};

}  // namespace zelta::widgets
