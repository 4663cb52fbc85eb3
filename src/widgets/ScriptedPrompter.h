#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "widgets/Prompter.h"

namespace zelta::widgets {

// The prompter of the window tests: records every box and answers questions, input boxes
// and file dialogs from a queue, in order. A question with nothing queued is answered No (an
// input box: cancel; a file dialog: cancel) and counted in unanswered(), so a test notices.
// Installs itself on construction and restores the previous prompter on destruction.
class ScriptedPrompter : public Prompter {
  public:
    struct Shown {
        Icon icon;
        QString caption;
        QString text;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    // Answers, consumed in order by whichever asks next.
    void answerYes() { answers_.push_back({Answer::Yes, {}}); }
    void answerNo() { answers_.push_back({Answer::No, {}}); }
    void answerText(const QString& text) { answers_.push_back({Answer::Text, text}); }
    void answerCancel() { answers_.push_back({Answer::Cancel, {}}); }
    void answerFile(const QString& path) { answers_.push_back({Answer::Text, path}); }
    // Answers to the leaving question (a Yes there saves, a No drops, a Cancel stays). With
    // nothing queued it stays, so unsaved work is never dropped by a missing answer.
    void answerSave() { answers_.push_back({Answer::Yes, {}}); }
    void answerDiscard() { answers_.push_back({Answer::No, {}}); }
    void answerStay() { answers_.push_back({Answer::Cancel, {}}); }

    const std::vector<Shown>& shown() const { return shown_; }
    QStringList texts() const;  // every text shown or asked, in order
    QString lastText() const;
    bool saw(const QString& text) const;  // shown or asked exactly this text
    int unanswered() const { return unanswered_; }
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }
    void clear();

    void message(Icon icon, const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    Leave leaveQuestion(const QString& caption, const QString& text) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& defaultText) override;
    QString openFileName(const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& path,
                         const QString& filter) override;
    // No desktop program unless a test says so; opening never starts anything.
    bool canOpenFile(const QString&) override { return canOpen_; }
    bool openFile(const QString& path) override;
    void setDesktopOpening(bool available, bool succeeds) {
        canOpen_ = available;
        openSucceeds_ = succeeds;
    }
    const QStringList& openedFiles() const { return opened_; }

  private:
    struct Answer {
        enum Kind { Yes, No, Text, Cancel } kind;
        QString text;
    };
    bool next(Answer* out);

    std::deque<Answer> answers_;
    std::vector<Shown> shown_;
    int unanswered_ = 0;
    bool canOpen_ = false;
    bool openSucceeds_ = false;
    QStringList opened_;
    Prompter* previous_ = nullptr;
};

}  // namespace zelta::widgets
