/*
 * Registers one factory, which builds the exam-flow window from the main window's database; unlike
 * the evaluation windows, it takes no user id.
 */
#include "appraisal/ui/ProjectWindows.h"

#include "app/ActionIndex.h"
#include "app/ui/TfrmMain.h"
#include "appraisal/ui/TfrmExamFlow.h"

namespace zelta::appraisal {

void registerProjectWindows() {
    using app::TfrmMain;
    TfrmMain::registerAction(app::action::ExamFlow, app::WindowKind::Child, [](QWidget*) {
        return new TfrmExamFlow(TfrmMain::instance()->database());
    });
}

}  // namespace zelta::appraisal
