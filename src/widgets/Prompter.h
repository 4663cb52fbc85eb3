#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zelta::widgets {

// Every message box, input box and file dialog of the program goes through the current
// Prompter: the program shows real dialogs, tests install a ScriptedPrompter that records each
// text and answers each question from a queue.
class Prompter {
  public:
    enum class Icon { Warning, Information, Error, Question };
    // What to do with unsaved work on leaving it: save it and go, drop it and go, or stay.
    enum class Leave { Save, Discard, Stay };

    virtual ~Prompter() = default;

    // A message box with an OK button.
    virtual void message(Icon icon, const QString& caption, const QString& text) = 0;
    // A Yes/No question; true on Yes.
    virtual bool question(const QString& caption, const QString& text) = 0;
    // A Yes/No question whose Yes throws typed work away: Enter answers No.
    virtual bool discardQuestion(const QString& caption, const QString& text) {
        return question(caption, text);
    }
    // The question asked before unsaved work is left, with the buttons "保存", "不保存" and
    // "取消"; Enter saves and Esc stays, so no key throws work away.
    virtual Leave leaveQuestion(const QString& caption, const QString& text) = 0;
    // The one-line input box; nullopt when cancelled, else the text as typed (see InputText).
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& defaultText) = 0;
    // File dialogs; an empty result means cancelled. `filter` in Qt's form, e.g.
    // "数据库文件(*.MDB)".
    virtual QString openFileName(const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& path,
                                 const QString& filter) = 0;
    // Opening a written file in the desktop's program for its type: whether the desktop has
    // one (asked before offering), and the opening itself (false when it failed).
    virtual bool canOpenFile(const QString& path) = 0;
    virtual bool openFile(const QString& path) = 0;

    // The four standard boxes with their fixed captions.
    void warning(const QString& text) { message(Icon::Warning, captionWarning(), text); }
    void info(const QString& text) { message(Icon::Information, captionInfo(), text); }
    void error(const QString& text) { message(Icon::Error, captionError(), text); }
    bool confirm(const QString& text) { return question(captionConfirm(), text); }

    static QString captionWarning();  // "系统警告"
    static QString captionInfo();     // "系统信息"
    static QString captionError();    // "系统错误"
    static QString captionConfirm();  // "系统确认提示"

    // The process-wide prompter. Without one installed, a message-box prompter is used.
    static Prompter& current();
    // Installs `p` (not owned; nullptr goes back to the message boxes). Returns the previous.
    static Prompter* setCurrent(Prompter* p);
};

// The shared routines every window calls.
inline void ShowWarning(const QString& text) {
    Prompter::current().warning(text);
}
inline void ShowInfo(const QString& text) {
    Prompter::current().info(text);
}
inline void ShowError(const QString& text) {
    Prompter::current().error(text);
}
inline bool AskConfirm(const QString& text) {
    return Prompter::current().confirm(text);
}

// "…还未保存,确定退出吗?": Yes drops the edits, and only a deliberate Yes does.
inline bool AskDiscardEdits(const QString& text) {
    return Prompter::current().discardQuestion(Prompter::captionConfirm(), text);
}

// "您改动的数据还未保存,是否保存?"
QString unsavedWorkQuestion();

// Before a window drops unsaved work (another record chosen, the window closed, the program
// ended): asks save / don't save / cancel. Returns true when the caller may go on: after
// `save` succeeded, or after `discard` ran. False (nothing dropped) on cancel or when the save
// failed; `save` reports its own failure.
bool MayLeaveUnsavedWork(const std::function<bool()>& save, const std::function<void()>& discard,
                         const QString& text = unsavedWorkQuestion());

// After an export: says where the file was written and, where the desktop has a program
// for it, offers to open it there; a failure to open is reported.
void ShowSavedFile(const QString& path);

// The input box as callers know it: the typed text without surrounding blanks, or, when
// cancelled, the default without surrounding blanks (so a cancelled rename returns the old
// name and a cancelled add returns ""). Use Prompter::current().inputText to tell cancel apart.
QString InputText(const QString& caption, const QString& prompt, const QString& defaultText);

}  // namespace zelta::widgets
