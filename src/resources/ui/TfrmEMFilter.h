#pragma once

#include "resources/AppraisalTemplates.h"
#include "resources/ui/TemplateListModel.h"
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

    // Drops the filter in force, asks for a new one and applies it to `model`.
    static void filterList(TemplateListModel* model, QWidget* parent) {
        stored() = {};
        model->setFilter({});
        TfrmEMFilter dialog(parent);
        if (dialog.exec() == QDialog::Accepted) {
            const auto r = BuildTemplateFilter(dialog.isOn(), dialog.isByName(), dialog.name(),
                                               dialog.flagOnly());
            if (r.filter) {
                stored() = *r.filter;
                model->setFilter(*r.filter);
            }
        }
    }
};

}  // namespace zelta::resources
