#pragma once

#include "analysis/ui/SearchWindow.h"

namespace zelta::analysis {

// "组织机构考核明细": the full result of one unit in one project.
class TQ_frmOgnSearch : public SearchWindow {
    Q_OBJECT

  public:
    TQ_frmOgnSearch(db::Database& db, const Viewer& viewer, QWidget* parent = nullptr)
        : SearchWindow(db, viewer, Target::Unit, parent) {}
};

}  // namespace zelta::analysis
