#pragma once

#include <QString>
#include <QStringList>

namespace zelta::app {

// The input methods of the desktop: the engines that ibus or fcitx5 report where one of them
// runs; an empty list where none does.
QStringList ListInputMethods();

// Switches the running input-method framework to `name`; nothing when `name` is empty or no
// framework runs. Does not wait for the switch.
void SwitchInputMethod(const QString& name);

// Parsers of the frameworks' answers, kept apart so they can be checked without a desktop.
QStringList ParseIbusEngines(const QString& listEngineOutput);
QStringList ParseFcitxInputMethods(const QString& dbusSendOutput);

}  // namespace zelta::app
