#pragma once

#include "analysis/ui/CaseWindow.h"

namespace zelta::analysis {

// "组织机构考核结果分布情况": the child units of a unit in one project.
class TQ_frmOgnCase : public CaseWindow {
    Q_OBJECT

  public:
    TQ_frmOgnCase(db::Database& db, const Viewer& viewer, QWidget* parent = nullptr)
        : CaseWindow(db, viewer, Target::Units, parent) {}
};

}  // namespace zelta::analysis
