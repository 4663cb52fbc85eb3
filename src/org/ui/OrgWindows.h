#pragma once

namespace zelta::org {

// Registers the organization windows with the main window: rights (action 0), company name
// (action 1) and the organization tree (action 2).
void registerOrgWindows();

}  // namespace zelta::org
