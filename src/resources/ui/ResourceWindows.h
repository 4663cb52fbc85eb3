#pragma once

namespace zelta::resources {

// Registers the resource windows with the main window: grade templates (action 6), the KPI
// library (action 7) and appraisal templates (action 8).
void registerResourceWindows();

}  // namespace zelta::resources
