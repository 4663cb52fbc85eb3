#pragma once

#include <QString>
#include <functional>

class QApplication;

namespace zelta::app {

struct StartupOptions {
    QString lockFolder;  // where the single-instance lock lives; empty: the temporary folder
};

// A whole run, in order: the single-instance guard, the splash window, the application title,
// the settings, the login window and, once a user passed, the main window until it closes.
// Returns the process's exit code.
int RunProgram(QApplication& app, const StartupOptions& options = {});

// Closes the main window without its exit question and, once it and the database connection
// are closed, runs `between` and shows the login window again: a restore puts another
// database file in place this way. False when the main window stays open (a child window
// kept unsaved edits); nothing is run then.
bool RestartProgram(std::function<void()> between);
// Runs and forgets what RestartProgram left to do; false when there is nothing.
bool RunPendingRestart();

// Qt's own Chinese texts for its dialogs and standard buttons (file dialogs, OK/Cancel, the
// line-edit menu), so nothing on screen is left in English. False when they are not installed.
bool LoadQtTranslations(QApplication& app);

}  // namespace zelta::app
