#include "widgets/ScriptedPrompter.h"

namespace zelta::widgets {

ScriptedPrompter::ScriptedPrompter() {
    // setCurrent hands back the prompter that was current, which the destructor restores.
    previous_ = Prompter::setCurrent(this);
}

ScriptedPrompter::~ScriptedPrompter() {
    // If a later prompter has been installed since, this one leaves it in place and restores
    // nothing.
    if (&Prompter::current() == this) Prompter::setCurrent(previous_);
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const Shown& s : shown_) out << s.text;
    return out;
}

QString ScriptedPrompter::lastText() const {
    return shown_.empty() ? QString() : shown_.back().text;
}

bool ScriptedPrompter::saw(const QString& text) const {
    for (const Shown& s : shown_)
        if (s.text == text) return true;
    return false;
}

void ScriptedPrompter::clear() {
    shown_.clear();
    answers_.clear();
    // Also drops queued answers and the miss count, so nothing carries over into the next test
    // step.
    unanswered_ = 0;
}

// Checks no kinds; each caller maps the answer it gets. An empty queue counts as a miss and fails.
bool ScriptedPrompter::next(Answer* out) {
    if (answers_.empty()) {
        ++unanswered_;
        return false;
    }
    *out = answers_.front();
    answers_.pop_front();
    return true;
}

void ScriptedPrompter::message(Icon icon, const QString& caption, const QString& text) {
    shown_.push_back({icon, caption, text});
}

bool ScriptedPrompter::question(const QString& caption, const QString& text) {
    shown_.push_back({Icon::Question, caption, text});
    Answer a{};
    if (!next(&a)) return false;
    return a.kind == Answer::Yes;
}

Prompter::Leave ScriptedPrompter::leaveQuestion(const QString& caption, const QString& text) {
    shown_.push_back({Icon::Question, caption, text});
    Answer a{};
    // Yes maps to Save and No to Discard; Cancel, a Text answer or an empty queue all stay.
    if (!next(&a)) return Leave::Stay;
    switch (a.kind) {
        case Answer::Yes:
            return Leave::Save;
        case Answer::No:
            return Leave::Discard;
        default:
            return Leave::Stay;
    }
}

std::optional<QString> ScriptedPrompter::inputText(const QString& caption, const QString& prompt,
                                                   const QString& defaultText) {
    shown_.push_back({Icon::Question, caption, prompt});
    Answer a{};
    // A Yes, No or Cancel answer taken here is used up and read as a cancel; defaultText is
    // ignored.
    if (!next(&a) || a.kind != Answer::Text) return std::nullopt;
    return a.text;
}

QString ScriptedPrompter::openFileName(const QString& caption, const QString&, const QString&) {
    // File dialogs record their caption with an empty text, so texts() and saw() list an empty
    // entry for them.
    shown_.push_back({Icon::Question, caption, QString()});
    Answer a{};
    if (!next(&a) || a.kind != Answer::Text) return {};
    return a.text;
}

QString ScriptedPrompter::saveFileName(const QString& caption, const QString&, const QString&) {
    shown_.push_back({Icon::Question, caption, QString()});
    Answer a{};
    if (!next(&a) || a.kind != Answer::Text) return {};
    return a.text;
}

bool ScriptedPrompter::openFile(const QString& path) {
    // The path is recorded even when canOpen_ is false.
    opened_ << path;
    return openSucceeds_;
}

}  // namespace zelta::widgets
