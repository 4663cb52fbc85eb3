#include "app/ui/Startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTranslator>
#include <memory>

#include "app/AppConfig.h"
#include "app/Session.h"
#include "app/SingleInstanceGuard.h"
#include "app/ui/SubsystemWindows.h"
#include "app/ui/TfrmLogo.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmYhdl.h"
#include "widgets/AutoBackup.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::app {

bool LoadQtTranslations(QApplication& app) {
    static QPointer<QTranslator> loaded;
    if (loaded) return true;
    auto* qt = new QTranslator(&app);
    if (!qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                  QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QApplication::installTranslator(qt);
    loaded = qt;
    return true;
}

int RunProgram(QApplication& app, const StartupOptions& options) {
    SingleInstanceGuard guard(options.lockFolder);
    if (!guard.tryAcquire()) {
        if (!guard.problem().isEmpty()) {
            widgets::Prompter::current().message(widgets::Prompter::Icon::Warning,
                                                 QObject::tr("系统提示"), guard.problem());
        } else {
            widgets::Prompter::current().message(widgets::Prompter::Icon::Information,
                                                 QObject::tr("系统提示"),
                                                 QObject::tr("该系统已运行！"));
        }
        return 1;
    }

    // The splash and the login close before the main window opens; that must not end the run.
    struct QuitOnLastWindow {
        bool saved = QApplication::quitOnLastWindowClosed();
        QuitOnLastWindow() { QApplication::setQuitOnLastWindowClosed(false); }
        ~QuitOnLastWindow() { QApplication::setQuitOnLastWindowClosed(saved); }
    } quitOnLast;

    LoadQtTranslations(app);
    auto logo = std::make_unique<TfrmLogo>();
    logo->showFor(TfrmLogo::splashMilliseconds());

    // No application display name: the X11 platform would append it to every caption
    // ("用户登录 — ..."), and captions are exactly the windows' own texts.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    Session::setImeName(AppConfig::imeName());
    widgets::ImeSwitcher::install();
    registerSubsystemWindows();

    // One pass per login; a restore ends the main window and starts again at the login.
    for (;;) {
        auto login = std::make_unique<TfrmYhdl>();
        if (login->exec() != QDialog::Accepted) {
            logo.reset();
            login.reset();
            Session::reset();
            return 0;
        }
        logo.reset();
        login.reset();
        widgets::DailyBackup(Session::db());
        auto main = std::make_unique<TfrmMain>(Session::db(), Session::loginUserId());
        // Without a window manager "maximized" means nothing; start at the screen's size anyway.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            main->setGeometry(screen->availableGeometry());
        main->showMaximized();
        // Closing the main window (after its question) ends the run.
        QApplication::setQuitOnLastWindowClosed(true);
        const int rc = app.exec();
        main.reset();
        QApplication::setQuitOnLastWindowClosed(false);
        const QString ime = Session::imeName();
        Session::reset();  // the connection is closed before anything replaces its file
        if (!RunPendingRestart()) return rc;
        Session::setImeName(ime);
    }
}

namespace {
std::function<void()>& pendingRestart() {
    static std::function<void()> between;
    return between;
}
}  // namespace

bool RestartProgram(std::function<void()> between) {
    TfrmMain* main = TfrmMain::instance();
    if (!main) return false;
    pendingRestart() = between ? std::move(between) : [] {};
    if (main->closeWithoutAsking()) return true;
    pendingRestart() = nullptr;
    return false;
}

bool RunPendingRestart() {
    if (!pendingRestart()) return false;
    const auto between = std::move(pendingRestart());
    pendingRestart() = nullptr;
    between();
    return true;
}

}  // namespace zelta::app
