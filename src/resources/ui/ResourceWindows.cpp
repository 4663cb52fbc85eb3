/*
 * Binds three main-window actions to factories that build the resource windows on the main
 * window's database.
 */
#include "resources/ui/ResourceWindows.h"

#include "app/ActionIndex.h"
#include "app/ui/TfrmMain.h"
#include "resources/ui/TfrmCompanyModel.h"
#include "resources/ui/TfrmExamModel.h"
#include "resources/ui/TfrmKPI.h"

namespace zelta::resources {

void registerResourceWindows() {
    using app::TfrmMain;
    using app::WindowKind;
    // Only the modal window receives the parent passed in. The two child windows are created
    // without a parent and ignore it.
    TfrmMain::registerAction(app::action::CompanyModel, WindowKind::Modal, [](QWidget* parent) {
        return new TfrmCompanyModel(TfrmMain::instance()->database(), parent);
    });
    TfrmMain::registerAction(app::action::KPIMag, WindowKind::Child, [](QWidget*) {
        return new TfrmKPI(TfrmMain::instance()->database());
    });
    TfrmMain::registerAction(app::action::ExamModel, WindowKind::Child, [](QWidget*) {
        return new TfrmExamModel(TfrmMain::instance()->database());
    });
}

}  // namespace zelta::resources
