#pragma once

#include "analysis/ui/CaseWindow.h"

namespace zelta::analysis {

// "员工考核结果评价分布情况": the employees under a unit or on a post in one project.
class TQ_frmEmpCase : public CaseWindow {
    Q_OBJECT

  public:
    TQ_frmEmpCase(db::Database& db, const Viewer& viewer, QWidget* parent = nullptr)
        : CaseWindow(db, viewer, Target::Employees, parent) {}
};

}  // namespace zelta::analysis
