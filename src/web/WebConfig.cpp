/*
 * Reads the [Web] section of the application's INI file into a WebOptions, starting from the
 * struct's defaults. Each setting overwrites its default only when it parses and falls within
 * range.
 */
#include "web/WebConfig.h"

#include <QSettings>

#include "app/AppConfig.h"

namespace zelta::web {

bool parseListen(const QString& text, QString* host, int* port) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    QString h = QStringLiteral("127.0.0.1");
    QString p = t;
    // A bracketed IPv6 host must be followed by "]:". For "[::1]:8443", close is 4, so h becomes
    // "::1" and p becomes "8443". "[::1]" with no port is rejected.
    if (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QStringLiteral("]:"));
        if (close < 0) return false;
        h = t.mid(1, close - 1);
        p = t.mid(close + 2);
    } else if (const int colon = t.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        h = t.left(colon);
        p = t.mid(colon + 1);
    }
    bool ok = false;
    const int n = p.toInt(&ok);
    // "host:" leaves p empty, so toInt fails. "[]:80" leaves h empty. Both are rejected, and the
    // outputs are left untouched.
    if (!ok || n < 0 || n > 65535 || h.isEmpty()) return false;
    *host = h;
    *port = n;
    return true;
}

WebOptions readWebOptions() {
    WebOptions o;
    QSettings s(app::AppConfig::filePath(), QSettings::IniFormat);
    // The result is ignored. On a failed parse, o.host and o.port keep their defaults because
    // parseListen writes them only on success.
    parseListen(s.value(QStringLiteral("Web/Listen")).toString(), &o.host, &o.port);
    o.certFile = s.value(QStringLiteral("Web/CertFile")).toString().trimmed();
    o.keyFile = s.value(QStringLiteral("Web/KeyFile")).toString().trimmed();
    bool ok = false;
    // A missing key converts to 0 with ok false, so the default stays. The same ok is reused on
    // the next line, and each toInt resets it.
    if (const int m = s.value(QStringLiteral("Web/IdleMinutes")).toInt(&ok); ok && m > 0) o.idleMinutes = m;
    if (const int n = s.value(QStringLiteral("Web/Threads")).toInt(&ok); ok && n > 0 && n <= 64) o.threads = n;
    return o;
}

}  // namespace zelta::web
