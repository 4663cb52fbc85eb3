#pragma once

namespace zelta::appraisal {

// Registers the evaluation windows with the main window: self evaluation (action 11), main
// evaluation (12) and final correction (13).
void registerEvaluationWindows();

}  // namespace zelta::appraisal
