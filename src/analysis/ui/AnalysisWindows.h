#pragma once

namespace zelta::analysis {

// Registers the comparison, statistics, distribution and result detail windows with the main
// window's actions 18 to 25.
void registerAnalysisWindows();

}  // namespace zelta::analysis
