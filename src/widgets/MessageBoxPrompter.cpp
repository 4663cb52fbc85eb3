/*
 * Implements the Prompter interface with modal Qt dialogs: message boxes with translated button
 * texts, the TfrmInput box, and file dialogs, each parented to the active window. Each call blocks
 * in the dialog's own event loop and returns the answer as a bool, enum, optional or path.
 * canOpenFile probes the platform and the xdg tools, and openFile hands the path to
 * QDesktopServices.
 */
#include "widgets/MessageBoxPrompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include "widgets/TfrmInput.h"

namespace zelta::widgets {

namespace {

QWidget* owner() {
    // This is null when no window of the application is active; the dialogs then open without a
    // parent.
    return QApplication::activeWindow();
}

QMessageBox::Icon boxIcon(Prompter::Icon icon) {
    switch (icon) {
        case Prompter::Icon::Warning:
            return QMessageBox::Warning;
        case Prompter::Icon::Information:
            return QMessageBox::Information;
        case Prompter::Icon::Error:
            return QMessageBox::Critical;
        case Prompter::Icon::Question:
            return QMessageBox::Question;
    }
    // Reached only for a value outside the four enumerators.
    return QMessageBox::NoIcon;
}

}  // namespace

void MessageBoxPrompter::message(Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, owner());
    // The Ok button is relabelled with translated text in place of Qt's own.
    box.button(QMessageBox::Ok)->setText(QObject::tr("确定"));
    box.exec();
}

namespace {

// `byEnter` decides what Enter answers. Esc, and closing the box, always count as No.
bool askYesNo(const QString& caption, const QString& text, QMessageBox::StandardButton byEnter) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    owner());
    box.button(QMessageBox::Yes)->setText(QObject::tr("是(&Y)"));
    box.button(QMessageBox::No)->setText(QObject::tr("否(&N)"));
    box.setDefaultButton(byEnter);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

bool MessageBoxPrompter::question(const QString& caption, const QString& text) {
    // Enter answers Yes.
    return askYesNo(caption, text, QMessageBox::Yes);
}

bool MessageBoxPrompter::discardQuestion(const QString& caption, const QString& text) {
    // Enter answers No here, so only a deliberate Yes returns true.
    return askYesNo(caption, text, QMessageBox::No);
}

Prompter::Leave MessageBoxPrompter::leaveQuestion(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner());
    box.button(QMessageBox::Save)->setText(QObject::tr("保存(&S)"));
    box.button(QMessageBox::Discard)->setText(QObject::tr("不保存(&D)"));
    box.button(QMessageBox::Cancel)->setText(QObject::tr("取消"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // Any other result, including Esc or closing the box, becomes Stay.
    switch (box.exec()) {
        case QMessageBox::Save:
            return Leave::Save;
        case QMessageBox::Discard:
            return Leave::Discard;
        default:
            return Leave::Stay;
    }
}

std::optional<QString> MessageBoxPrompter::inputText(const QString& caption, const QString& prompt,
                                                     const QString& defaultText) {
    TfrmInput dialog(caption, prompt, defaultText, owner());
    // Cancel or closing gives nullopt, which stays distinct from an accepted empty text.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.text();
}

QString MessageBoxPrompter::openFileName(const QString& caption, const QString& dir,
                                         const QString& filter) {
    // QFileDialog returns an empty string when the user cancels.
    return QFileDialog::getOpenFileName(owner(), caption, dir, filter);
}

QString MessageBoxPrompter::saveFileName(const QString& caption, const QString& path,
                                         const QString& filter) {
    return QFileDialog::getSaveFileName(owner(), caption, path, filter);
}

bool MessageBoxPrompter::canOpenFile(const QString& path) {
    // Without a screen, or without the desktop's launcher, nothing can be opened.
    const QString platform = QGuiApplication::platformName();
    // These platforms have no desktop to hand a file to.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return false;
    // The launcher opens a file only when some program is registered for its type.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Without xdg-mime there is no way to ask, so opening is assumed possible.
    if (xdgMime.isEmpty()) return true;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                          QMimeDatabase().mimeTypeForFile(path).name()});
    // The query gets 3 s. On timeout the process is killed and given up to 1 s more to end.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;  // a slow answer is no proof there is nothing
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

bool MessageBoxPrompter::openFile(const QString& path) {
    // The result is whether QDesktopServices could launch the URL, not whether the file opened
    // well.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace zelta::widgets
