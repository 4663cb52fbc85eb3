/*
 * Detects whether ibus or fcitx5 runs on the desktop, lists the input methods it offers and
 * switches to one by name. Detection runs a query command once per process and caches the answer.
 * Listing reuses the same quick runner and hands the text output to that framework's parser;
 * switching starts the framework's command without waiting.
 */
#include "app/InputMethods.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace zelta::app {

namespace {

// Runs a short query program; empty output when it is missing, fails or hangs.
QString runQuick(const QString& program, const QStringList& args) {
    // Checking the PATH first skips starting a program that is not installed.
    if (QStandardPaths::findExecutable(program).isEmpty()) return {};
    QProcess p;
    p.start(program, args);
    // A query still running after two seconds is killed and given half a second to end, so a hung
    // daemon cannot stall the caller.
    if (!p.waitForFinished(2000)) {
        p.kill();
        p.waitForFinished(500);
        return {};
    }
    // A crash or a nonzero exit counts as no answer, the same as a missing program.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList dbusFcitx(const QString& method) {
    return {QStringLiteral("--session"), QStringLiteral("--print-reply"),
            QStringLiteral("--dest=org.fcitx.Fcitx5"), QStringLiteral("/controller"),
            QStringLiteral("org.fcitx.Fcitx.Controller1.") + method};
}

enum class Framework { None, Ibus, Fcitx };

// Which framework runs, looked at once per run: asking costs a process start.
Framework framework() {
    // The lambda runs on the first call only. ibus is tried first; an ibus whose engine query
    // prints nothing counts as not running.
    static const Framework f = [] {
        if (!runQuick(QStringLiteral("ibus"), {QStringLiteral("engine")}).trimmed().isEmpty())
            return Framework::Ibus;
        if (!runQuick(QStringLiteral("dbus-send"), dbusFcitx(QStringLiteral("CurrentInputMethod")))
                 .isEmpty())
            return Framework::Fcitx;
        return Framework::None;
    }();
    return f;
}

}  // namespace

QStringList ParseIbusEngines(const QString& out) {
    // "language: Chinese\n  libpinyin - 智能拼音\n  rime - 中州韵\n..."
    QStringList engines;
    // An engine line is indented and holds the name, blanks, a dash and a blank: "  rime - 中州韵"
    // yields "rime", while unindented header lines such as "language: Chinese" are skipped. A
    // repeated name keeps its first place.
    static const QRegularExpression line(QStringLiteral("^\\s+(\\S+)\\s+-\\s"));
    for (const QString& l : out.split(QLatin1Char('\n'))) {
        const auto m = line.match(l);
        if (m.hasMatch() && !engines.contains(m.captured(1))) engines << m.captured(1);
    }
    return engines;
}

QStringList ParseFcitxInputMethods(const QString& out) {
    // Each input method is a struct of six strings and a boolean; the first string is its
    // unique name.
    QStringList names;
    const QStringList lines = out.split(QLatin1Char('\n'));
    static const QRegularExpression str(QStringLiteral("^\\s*string \"(.*)\"\\s*$"));
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].trimmed().startsWith(QLatin1String("struct {"))) continue;
        // After each "struct {" line, the first quoted string line is the name; blank lines before
        // it are skipped, and any other line ends the search for that struct.
        for (int j = i + 1; j < lines.size(); ++j) {
            const auto m = str.match(lines[j]);
            if (m.hasMatch()) {
                if (!names.contains(m.captured(1))) names << m.captured(1);
                break;
            }
            if (!lines[j].trimmed().isEmpty()) break;
        }
    }
    return names;
}

QStringList ListInputMethods() {
    switch (framework()) {
        case Framework::Ibus:
            return ParseIbusEngines(
                runQuick(QStringLiteral("ibus"), {QStringLiteral("list-engine")}));
        case Framework::Fcitx:
            return ParseFcitxInputMethods(runQuick(
                QStringLiteral("dbus-send"), dbusFcitx(QStringLiteral("AvailableInputMethods"))));
        case Framework::None:
            break;
    }
    return {};
}

void SwitchInputMethod(const QString& name) {
    // An empty name returns before detection, so no process is started.
    if (name.isEmpty()) return;
    switch (framework()) {
        case Framework::Ibus:
            QProcess::startDetached(QStringLiteral("ibus"), {QStringLiteral("engine"), name});
            break;
        case Framework::Fcitx:
            QProcess::startDetached(QStringLiteral("fcitx5-remote"), {QStringLiteral("-s"), name});
            break;
        case Framework::None:
            break;
    }
}

}  // namespace zelta::app
