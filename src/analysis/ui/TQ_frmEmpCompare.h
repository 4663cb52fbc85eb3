#pragma once

#include "analysis/ui/CompareWindow.h"

namespace zelta::analysis {

// "员工考核结果对比分析": the average final score of each employee under a unit or on a post.
class TQ_frmEmpCompare : public CompareWindow {
    Q_OBJECT

  public:
    TQ_frmEmpCompare(db::Database& db, const Viewer& viewer, QWidget* parent = nullptr)
        : CompareWindow(db, viewer, Target::Employees, parent) {}
};

}  // namespace zelta::analysis
