/*
 * Routes every dialog through a single swappable Prompter and builds the program's shared prompts
 * on top of it. current() uses an installed prompter when there is one and otherwise falls back to
 * message boxes, so callers never hold a prompter themselves.
 */
#include "widgets/Prompter.h"

#include <QDir>
#include <QObject>

#include "widgets/MessageBoxPrompter.h"

namespace zelta::widgets {

namespace {

// Not owned; setCurrent installs it, and nullptr means the fallback is used.
Prompter* g_current = nullptr;

}  // namespace

QString Prompter::captionWarning() {
    return QObject::tr("系统警告");
}
QString Prompter::captionInfo() {
    return QObject::tr("系统信息");
}
QString Prompter::captionError() {
    return QObject::tr("系统错误");
}
QString Prompter::captionConfirm() {
    return QObject::tr("系统确认提示");
}

Prompter& Prompter::current() {
    if (g_current) return *g_current;
    // The fallback is built on first use and lives for the whole process.
    static MessageBoxPrompter boxes;
    return boxes;
}

Prompter* Prompter::setCurrent(Prompter* p) {
    Prompter* previous = g_current;
    g_current = p;
    return previous;
}

QString unsavedWorkQuestion() {
    return QObject::tr("您改动的数据还未保存,是否保存?");
}

bool MayLeaveUnsavedWork(const std::function<bool()>& save, const std::function<void()>& discard,
                         const QString& text) {
    // Only Save and Discard let the caller go on. On Save, the caller's result depends on whether
    // the save succeeded.
    switch (Prompter::current().leaveQuestion(Prompter::captionConfirm(), text)) {
        case Prompter::Leave::Save:
            return save();
        case Prompter::Leave::Discard:
            // discard may be empty, for when dropping the edits needs no cleanup.
            if (discard) discard();
            return true;
        case Prompter::Leave::Stay:
            break;
    }
    return false;
}

QString InputText(const QString& caption, const QString& prompt, const QString& defaultText) {
    const std::optional<QString> typed =
        Prompter::current().inputText(caption, prompt, defaultText);
    // On cancel the default is returned, so a cancelled rename gives back the old name; both paths
    // are trimmed.
    return (typed ? *typed : defaultText).trimmed();
}

void ShowSavedFile(const QString& path) {
    Prompter& p = Prompter::current();
    const QString shown = QDir::toNativeSeparators(path);
    // Without a desktop program for the file, only its location is reported, with no offer to open
    // it.
    if (!p.canOpenFile(path)) {
        p.info(QObject::tr("导出成功，文件已保存到：\n%1").arg(shown));
        return;
    }
    if (!p.confirm(QObject::tr("导出成功，文件已保存到：\n%1\n\n是否现在打开？").arg(shown)))
        return;
    if (!p.openFile(path))
        p.warning(QObject::tr("无法打开文件：\n%1\n请用电子表格程序打开它。").arg(shown));
}

}  // namespace zelta::widgets
