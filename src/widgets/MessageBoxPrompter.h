/*
 * Declares the Prompter overrides backed by Qt dialogs. The class has no data members, so its
 * answers depend only on the arguments and the user.
 */
#pragma once

#include "widgets/Prompter.h"

namespace zelta::widgets {

// The program's prompter: QMessageBox, the input box TfrmInput and QFileDialog, over the
// active window.
class MessageBoxPrompter : public Prompter {
  public:
    // Shows one box with a single Ok button and the icon mapped from `icon`.
    void message(Icon icon, const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    // Like question, but Enter answers No.
    bool discardQuestion(const QString& caption, const QString& text) override;
    // Save, Discard, or Stay for Cancel, Esc or closing the box.
    Leave leaveQuestion(const QString& caption, const QString& text) override;
    // nullopt when the box is cancelled.
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& defaultText) override;
    QString openFileName(const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& path,
                         const QString& filter) override;
    // False without a screen or a launcher; true when the handler query cannot decide.
    bool canOpenFile(const QString& path) override;
    bool openFile(const QString& path) override;
};

}  // namespace zelta::widgets
