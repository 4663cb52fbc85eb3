#pragma once

#include "analysis/ui/SearchWindow.h"

namespace zelta::analysis {

// "员工考核明细": the full result of one employee in one project.
class TQ_frmEmpSearch : public SearchWindow {
    Q_OBJECT

  public:
    TQ_frmEmpSearch(db::Database& db, const Viewer& viewer, QWidget* parent = nullptr)
        : SearchWindow(db, viewer, Target::Employee, parent) {}
};

}  // namespace zelta::analysis
