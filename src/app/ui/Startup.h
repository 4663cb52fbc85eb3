#pragma once

#include <QString>

class QApplication;

namespace zelta::app {

struct StartupOptions {
    QString lockFolder;  // where the single-instance lock lives; empty: the temporary folder
};

// A whole run, in order: the single-instance guard, the splash window, the application title,
// the settings, the login window and, once a user passed, the main window until it closes.
// Returns the process's exit code.
int RunProgram(QApplication& app, const StartupOptions& options = {});

}  // namespace zelta::app
