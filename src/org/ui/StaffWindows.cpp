/*
 * Registers three entries with the main window by action id. The staff register opens as a child
 * window with no parent passed in. It is given the session's data scope and current user id as
 * they are when it opens. The other two open as modal dialogs on the main window's database.
 */
#include "org/ui/StaffWindows.h"

#include "app/ActionIndex.h"
#include "app/Session.h"
#include "app/ui/TfrmMain.h"
#include "org/ui/TfrmDDMag.h"
#include "org/ui/TfrmEmpInfo.h"
#include "org/ui/TfrmSelfInfo.h"

namespace zelta::org {

void registerStaffWindows() {
    using app::TfrmMain;
    using app::WindowKind;
    TfrmMain::registerAction(app::action::EmpInfo, WindowKind::Child, [](QWidget*) {
        return new TfrmEmpInfo(TfrmMain::instance()->database(), app::Session::currentDataScope(),
                               app::Session::currentUserId());
    });
    TfrmMain::registerAction(app::action::SelfInfo, WindowKind::Modal, [](QWidget* parent) {
        return new TfrmSelfInfo(TfrmMain::instance()->database(), parent);
    });
    TfrmMain::registerAction(app::action::DDMag, WindowKind::Modal, [](QWidget* parent) {
        return new TfrmDDMag(TfrmMain::instance()->database(), parent);
    });
}

}  // namespace zelta::org
