#pragma once

#include "analysis/ui/CountWindow.h"

namespace zelta::analysis {

// "员工考核结果统计分析": one employee's score and grade in each chosen project.
class TQ_frmEmpCount : public CountWindow {
    Q_OBJECT

  public:
    TQ_frmEmpCount(db::Database& db, const Viewer& viewer, QWidget* parent = nullptr)
        : CountWindow(db, viewer, Target::Employee, parent) {}
};

}  // namespace zelta::analysis
