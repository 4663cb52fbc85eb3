#pragma once

#include "analysis/ui/CompareWindow.h"

namespace zelta::analysis {

// "组织机构考核结果对比分析": the average final score of each child unit of a unit.
class TQ_frmOgnCompare : public CompareWindow {
    Q_OBJECT

  public:
    TQ_frmOgnCompare(db::Database& db, const Viewer& viewer, QWidget* parent = nullptr)
        : CompareWindow(db, viewer, Target::Units, parent) {}
};

}  // namespace zelta::analysis
