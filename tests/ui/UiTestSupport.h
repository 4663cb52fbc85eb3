#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/AppConfig.h"
#include "app/Session.h"
#include "app/ui/TfrmMain.h"
#include "support/TestDatabase.h"
#include "widgets/MessageBoxPrompter.h"
#include "widgets/ScriptedPrompter.h"

namespace zelta::test {

// Each window test gets a fresh database, its own ZeltaDB.ini pointing at it, a scripted
// prompter and an empty session.
class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qputenv("ZELTA_CONFIG_DIR", configDir_.path().toUtf8());
        qputenv("ZELTA_DB_PASSWORD", TestDatabase::password().toUtf8());
        app::Session::reset();
        app::TfrmMain::clearRegistrations();
        database_ = std::make_unique<TestDatabase>();
        pointConfigAt(*database_);
    }

    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
        app::TfrmMain::clearRegistrations();
        app::Session::reset();
        QApplication::processEvents();
    }

    static void pointConfigAt(TestDatabase& d) {
        QSettings s(app::AppConfig::filePath(), QSettings::IniFormat);
        if (d.isPostgres())
            s.setValue(QStringLiteral("DB/Server"), d.pgConnInfo());
        else
            s.setValue(QStringLiteral("DBPath/PathStr"), d.sqlitePath());
        // Automatic backups only where a test asks for them: their boxes (a fixture that
        // breaks a rule fails the backup's check) belong to the backup tests.
        s.setValue(QStringLiteral("Backup/Keep"), 0);
        s.sync();
    }

    TestDatabase& fixture() { return *database_; }
    db::Database& db() { return database_->db(); }

    QTemporaryDir configDir_;
    std::unique_ptr<TestDatabase> database_;
    widgets::ScriptedPrompter prompter;
};

// Runs `act` on the next modal dialog of class T, once it is running (exec() blocks the test,
// so the step is polled from the dialog's own event loop). A dialog that does not come is a
// failure; one of another class is rejected after five seconds so no test hangs.
template <class T>
void onModal(std::function<void(T*)> act) {
    auto* timer = new QTimer(qApp);
    const QDeadlineTimer deadline(5000);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, act, deadline] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(d);
            return;
        }
        if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected modal window did not open";
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
        }
    });
    timer->start(10);
}

// With ZELTA_SHOT_DIR set, keeps a picture of what a window shows, for a look by eye.
inline void keepShot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("ZELTA_SHOT_DIR");
    if (dir.isEmpty()) return;
    QApplication::processEvents();
    w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
}

// Shows the program's real message boxes for as long as it lives (instead of the scripted
// answers), and closes each one with a key as a user would, keeping what it said.
class RealMessageBoxes {
  public:
    explicit RealMessageBoxes(Qt::Key key = Qt::Key_Return) {
        previous_ = widgets::Prompter::setCurrent(&boxes_);
        QObject::connect(&timer_, &QTimer::timeout, [this, key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == last_) return;
            last_ = box;
            texts << box->text();
            // With ZELTA_SHOT_DIR set, each box is kept as a picture for a look by eye.
            if (const QString dir = qEnvironmentVariable("ZELTA_SHOT_DIR"); !dir.isEmpty())
                box->grab().save(QStringLiteral("%1/box-%2.png").arg(dir).arg(++shots_));
            QTest::keyClick(box, key);
        });
        timer_.start(20);
    }
    ~RealMessageBoxes() { widgets::Prompter::setCurrent(previous_); }
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

    QStringList texts;

  private:
    widgets::MessageBoxPrompter boxes_;
    widgets::Prompter* previous_ = nullptr;
    QTimer timer_;
    QPointer<QMessageBox> last_;
    static inline int shots_ = 0;
};

// How a user answers "您改动的数据还未保存,是否保存?": through the scripted prompter, or with a
// key on the real box (Enter saves, Esc stays).
enum class Answer { Save, Discard, Stay, EnterKey, EscKey };

struct NamedAnswer {
    const char* name;
    Answer answer;
};
inline constexpr NamedAnswer kAnswers[] = {{"保存", Answer::Save},
                                           {"不保存", Answer::Discard},
                                           {"取消", Answer::Stay},
                                           {"Enter", Answer::EnterKey},
                                           {"Esc", Answer::EscKey}};

inline bool saves(Answer a) { return a == Answer::Save || a == Answer::EnterKey; }
inline bool stays(Answer a) { return a == Answer::Stay || a == Answer::EscKey; }

// Queues the scripted answer on `prompter`, or shows the real boxes and answers them with the
// key; runs `leave` and returns the texts shown.
inline QStringList answerWhile(widgets::ScriptedPrompter& prompter, Answer answer,
                               const std::function<void()>& leave) {
    prompter.clear();
    if (answer == Answer::Save) prompter.answerSave();
    if (answer == Answer::Discard) prompter.answerDiscard();
    if (answer == Answer::Stay) prompter.answerStay();
    if (answer == Answer::EnterKey || answer == Answer::EscKey) {
        RealMessageBoxes boxes(answer == Answer::EnterKey ? Qt::Key_Return : Qt::Key_Escape);
        leave();
        QTest::qWait(50);
        return boxes.texts;
    }
    leave();
    QTest::qWait(30);
    EXPECT_EQ(prompter.unanswered(), 0);
    EXPECT_EQ(prompter.pendingAnswers(), 0);
    return prompter.texts();
}

// The menu entry with this text, searched through the menu bar and its submenus.
inline QAction* menuEntry(QMenuBar* bar, const QString& menuTitle, const QString& text) {
    std::function<QAction*(QMenu*)> find = [&](QMenu* m) -> QAction* {
        for (QAction* a : m->actions()) {
            if (a->menu()) {
                if (QAction* f = find(a->menu())) return f;
            } else if (a->text() == text) {
                return a;
            }
        }
        return nullptr;
    };
    for (QAction* top : bar->actions())
        if (top->menu() && top->text() == menuTitle) return find(top->menu());
    return nullptr;
}

}  // namespace zelta::test
