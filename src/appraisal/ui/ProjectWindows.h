#pragma once

namespace zelta::appraisal {

// Registers the project window (action 9, "考核流程管理") with the main window.
void registerProjectWindows();

}  // namespace zelta::appraisal
