#pragma once

#include "resources/ui/ClassTreeView.h"

namespace zelta::resources {

// The template group tree (ExamModelGroup).
class TfrmEMTree : public ClassTreeView {
    Q_OBJECT

  public:
    TfrmEMTree(db::Database& db, bool editable, QWidget* parent = nullptr)
        : ClassTreeView(db, org::TreeKind::TemplateGroup, editable, parent) {}
};

}  // namespace zelta::resources
