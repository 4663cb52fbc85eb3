#pragma once

#include "resources/ui/ClassTreeView.h"

namespace zelta::resources {

// The class tree B (ContentClass2), tab "指标分类B".
class TfrmCCTree2 : public ClassTreeView {
    Q_OBJECT

  public:
    TfrmCCTree2(db::Database& db, bool editable, QWidget* parent = nullptr)
        : ClassTreeView(db, org::TreeKind::KpiClassB, editable, parent) {}
};

}  // namespace zelta::resources
