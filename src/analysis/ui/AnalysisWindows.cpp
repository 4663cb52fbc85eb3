/*
 * Ties each analysis action of the main window to the window class it opens as a child window.
 */
#include "analysis/ui/AnalysisWindows.h"

#include "analysis/ui/TQ_frmEmpCase.h"
#include "analysis/ui/TQ_frmEmpCompare.h"
#include "analysis/ui/TQ_frmEmpCount.h"
#include "analysis/ui/TQ_frmEmpSearch.h"
#include "analysis/ui/TQ_frmOgnCase.h"
#include "analysis/ui/TQ_frmOgnCompare.h"
#include "analysis/ui/TQ_frmOgnCount.h"
#include "analysis/ui/TQ_frmOgnSearch.h"
#include "app/ActionIndex.h"
#include "app/ui/TfrmMain.h"

namespace zelta::analysis {

namespace {

template <class T>
void registerChild(int action) {
    // The factory runs each time the action opens a window, so every window gets the main window's
    // database and the viewer as logged in at that moment; the parent argument is not used.
    app::TfrmMain::registerAction(action, app::WindowKind::Child, [](QWidget*) {
        return new T(app::TfrmMain::instance()->database(), currentViewer());
    });
}

}  // namespace

void registerAnalysisWindows() {
    registerChild<TQ_frmOgnCompare>(app::action::Q_OgnCompare);
    registerChild<TQ_frmOgnCount>(app::action::Q_OgnCount);
    registerChild<TQ_frmOgnCase>(app::action::Q_OgnCase);
    registerChild<TQ_frmEmpCompare>(app::action::Q_EmpCompare);
    registerChild<TQ_frmEmpCount>(app::action::Q_EmpCount);
    registerChild<TQ_frmEmpCase>(app::action::Q_EmpCase);
    registerChild<TQ_frmOgnSearch>(app::action::Q_OgnSearch);
    registerChild<TQ_frmEmpSearch>(app::action::Q_EmpSearch);
}

}  // namespace zelta::analysis
