#include "app/ui/SubsystemWindows.h"

#include "analysis/ui/AnalysisWindows.h"
#include "appraisal/ui/DesignTablePage.h"
#include "appraisal/ui/EvaluationWindows.h"
#include "appraisal/ui/ProjectWindows.h"
#include "appraisal/ui/TableDesWindow.h"
#include "exchange/ui/StaffExchangeCommands.h"
#include "org/ui/OrgWindows.h"
#include "org/ui/StaffWindows.h"
#include "pay/ui/PayWindows.h"
#include "resources/ui/ResourceWindows.h"
#include "resources/ui/TfrmEMSel.h"

namespace zelta::app {

void registerSubsystemWindows() {
    // Each subsystem that builds windows for main-window actions adds its registration call
    // here, e.g. org::registerOrgWindows(); until then its actions stay disabled.
    org::registerOrgWindows();
    org::registerStaffWindows();
    resources::registerResourceWindows();
    exchange::registerStaffExchangeCommands();
    pay::registerPayWindows();
    appraisal::registerProjectWindows();
    appraisal::registerDesignWindows();
    appraisal::DesignTablePage::setTemplatePicker(
        [](db::Database& db, QWidget* parent) { return resources::PickTemplate(db, parent); });
    analysis::registerAnalysisWindows();
    appraisal::registerEvaluationWindows();
}

}  // namespace zelta::app
