#pragma once

namespace zelta::app {

// Registers every subsystem's windows with the main window's actions (TfrmMain::registerAction
// and registerCommand). Called once at start-up, before the main window is created.
void registerSubsystemWindows();

}  // namespace zelta::app
