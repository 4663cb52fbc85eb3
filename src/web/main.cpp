// zelta-web: the browser pages of the program, for every employee, evaluator and corrector.
#include <QCoreApplication>
#include <QTextStream>
#include <pthread.h>
#include <csignal>
#include <thread>

#include "web/WebServer.h"

int main(int argc, char** argv) {
    // SIGINT and SIGTERM are taken by one thread of ours (below), not by whichever thread
    // the kernel picks, so stopping is an ordinary call.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelta-web"));
    QTextStream err(stderr);
    zelta::web::WebOptions options = zelta::web::readWebOptions();
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--listen") && i + 1 < args.size()) {
            if (!zelta::web::parseListen(args[++i], &options.host, &options.port)) {
                err << "zelta-web: --listen needs host:port\n";
                return 2;
            }
        } else if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) {
            QTextStream(stdout) << "usage: zelta-web [--listen HOST:PORT]\n"
                                   "Serves the browser pages on the database of ZeltaDB.ini ([Web] section: "
                                   "Listen, CertFile, KeyFile, IdleMinutes, Threads).\n";
            return 0;
        } else {
            err << "zelta-web: unknown argument " << args[i] << "\n";
            return 2;
        }
    }
    zelta::web::WebServer server(options, zelta::web::DbSource::fromConfig());
    try {
        server.database().prepare();
    } catch (const zelta::db::DbError& e) {
        err << "zelta-web: 数据库连接失败：" << e.text() << "\n";
        return 1;
    }
    QString error;
    if (!server.bind(&error)) {
        err << "zelta-web: " << error << "\n";
        return 1;
    }
    // The port line is read by scripts that start the server on a free port (--listen ...:0).
    QTextStream(stdout) << "zelta-web: " << server.database().describe() << " on "
                        << (options.tls() ? "https://" : "http://") << options.host << ":" << server.port() << "\n"
                        << Qt::flush;
    std::thread stopper([&server, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    stopper.detach();
    server.run();
    return 0;
}
