/*
 * Hooks the three evaluation windows into the main window's action table; when its action runs,
 * each window is built fresh from the main window's database and the signed-in user's id.
 */
#include "appraisal/ui/EvaluationWindows.h"

#include "app/ActionIndex.h"
#include "app/Session.h"
#include "app/ui/TfrmMain.h"
#include "appraisal/ui/TfrmAdmin.h"
#include "appraisal/ui/TfrmModify.h"
#include "appraisal/ui/TfrmSelf.h"

namespace zelta::appraisal {

void registerEvaluationWindows() {
    using app::TfrmMain;
    using app::WindowKind;
    // The QWidget* handed to each factory is not used, so every window is constructed with no
    // parent.
    TfrmMain::registerAction(app::action::Self, WindowKind::Child, [](QWidget*) {
        return new TfrmSelf(TfrmMain::instance()->database(), app::Session::currentUserId());
    });
    TfrmMain::registerAction(app::action::Admin, WindowKind::Child, [](QWidget*) {
        return new TfrmAdmin(TfrmMain::instance()->database(), app::Session::currentUserId());
    });
    TfrmMain::registerAction(app::action::Modify, WindowKind::Child, [](QWidget*) {
        return new TfrmModify(TfrmMain::instance()->database(), app::Session::currentUserId());
    });
}

}  // namespace zelta::appraisal
