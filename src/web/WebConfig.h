#pragma once

#include <QString>

namespace zelta::web {

// How zelta-web listens, read from the [Web] section of ZeltaDB.ini (the database settings
// are the desktop's own, in the same file):
// [Web] Listen       host:port (default 127.0.0.1:8080; a bare port means 127.0.0.1)
// [Web] CertFile     PEM certificate: when set with KeyFile the program serves HTTPS itself
// [Web] KeyFile      PEM private key
// [Web] IdleMinutes  a session left idle this long ends (default 30)
// [Web] Threads      requests served at once (default 8)
struct WebOptions {
    QString host = QStringLiteral("127.0.0.1");
    int port = 8080;
    QString certFile;
    QString keyFile;
    int idleMinutes = 30;
    int threads = 8;

    bool tls() const { return !certFile.isEmpty() && !keyFile.isEmpty(); }
};

// Reads the [Web] section of the configuration file; never fails (bad values keep defaults).
WebOptions readWebOptions();
// "host:port", "[v6]:port" or "port"; false when the text names no usable port.
bool parseListen(const QString& text, QString* host, int* port);

}  // namespace zelta::web
