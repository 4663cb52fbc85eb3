#pragma once

#include "resources/ui/ClassTreeView.h"

namespace zelta::resources {

// The class tree A (ContentClass), tab "指标分类A".
class TfrmCCTree : public ClassTreeView {
    Q_OBJECT

  public:
    TfrmCCTree(db::Database& db, bool editable, QWidget* parent = nullptr)
        : ClassTreeView(db, org::TreeKind::KpiClassA, editable, parent) {}
};

}  // namespace zelta::resources
