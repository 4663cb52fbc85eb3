#pragma once

namespace zelta::org {

// Registers the staff windows with the main window: the staff register (action 3, a child
// window), the custom-field captions (action 4) and the data dictionary (action 5).
void registerStaffWindows();

}  // namespace zelta::org
