/*
 * Registers three entries with the main window by action id. The rights window and the
 * organization tree open as modal dialogs on the main window's database, and the company name runs
 * as a command with no window.
 */
#include "org/ui/OrgWindows.h"

#include "app/ActionIndex.h"
#include "app/ui/TfrmMain.h"
#include "org/ui/CompanyNameCommand.h"
#include "org/ui/TfrmOgnSet.h"
#include "org/ui/TfrmRight.h"

namespace zelta::org {

void registerOrgWindows() {
    using app::TfrmMain;
    using app::WindowKind;
    // The factory reads the database through TfrmMain::instance() only when the window is opened,
    // so registering needs no main window yet.
    TfrmMain::registerAction(app::action::OpRight, WindowKind::Modal,
                             [](QWidget* parent) { return new TfrmRight(TfrmMain::instance()->database(), parent); });
    TfrmMain::registerCommand(app::action::CInfo, [](TfrmMain& main) { RunCompanyNameCommand(main.database()); });
    TfrmMain::registerAction(app::action::OgnInfo, WindowKind::Modal,
                             [](QWidget* parent) { return new TfrmOgnSet(TfrmMain::instance()->database(), parent); });
}

}  // namespace zelta::org
