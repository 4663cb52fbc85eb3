#pragma once

#include "resources/AppraisalTemplates.h"
#include "resources/ui/TfrmKPIFilter.h"

namespace zelta::resources {

// "模板过滤": the template list's filter dialog.
class TfrmEMFilter : public TfrmKPIFilter {
    Q_OBJECT

  public:
    explicit TfrmEMFilter(QWidget* parent = nullptr) : TfrmKPIFilter(Kind::Template, parent) {}

    // The filter in force, shared by the template window and the template picker.
    static TemplateFilter& stored() {
        static TemplateFilter filter;
        return filter;
    }
};

}  // namespace zelta::resources
