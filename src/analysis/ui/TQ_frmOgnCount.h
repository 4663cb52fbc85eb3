#pragma once

#include "analysis/ui/CountWindow.h"

namespace zelta::analysis {

// "组织机构考核结果统计分析": one unit's score and grade in each chosen project.
class TQ_frmOgnCount : public CountWindow {
    Q_OBJECT

  public:
    TQ_frmOgnCount(db::Database& db, const Viewer& viewer, QWidget* parent = nullptr)
        : CountWindow(db, viewer, Target::Unit, parent) {}
};

}  // namespace zelta::analysis
