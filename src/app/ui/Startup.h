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

// Qt's own Chinese texts for its dialogs and standard buttons (file dialogs, OK/Cancel, the
// line-edit menu), so nothing on screen is left in English. False when they are not installed.
bool LoadQtTranslations(QApplication& app);

}  // namespace zelta::app
