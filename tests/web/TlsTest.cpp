/*
 * Checks that a WebServer given certFile and keyFile answers over HTTPS. The test makes a one-day
 * self-signed certificate with the openssl command and points the server at the fixture server's
 * database. It then checks HSTS and the Secure and HttpOnly cookie flags through httplib's
 * SSLClient. It also checks that plain HTTP on that port gets no page and that an unreadable
 * certificate makes bind fail with a message.
 */
#include <QProcess>

#include "web/WebFixture.h"

using zelta::test::web::WebFixture;

namespace {

// An empty subclass that gives these tests their own fixture name.
class WebTlsTest : public WebFixture {};

// With a certificate and key in its configuration the program serves HTTPS itself, and the
// session cookie is then sent over TLS only.
TEST_F(WebTlsTest, ServesHttpsWithASecureCookie) {
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem")), key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // -nodes writes the key unencrypted, so the server can load it without a passphrase.
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                                              QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                              QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    // A missing or failing openssl skips the test instead of failing it.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) GTEST_SKIP() << "no openssl to make a certificate";

    zelta::web::WebOptions o;
    // Port 0 lets the system pick a free port, which the test reads back from tls.port().
    o.port = 0;
    o.threads = 2;
    o.certFile = cert;
    o.keyFile = key;
    zelta::web::DbSource::Settings s;
    s.sqlitePath = server().database().describe();
    s.dbPassword = demoPassword();
    zelta::web::WebServer tls(o, s);
    QString error;
    ASSERT_TRUE(tls.bind(&error)) << error.toStdString();
    std::thread runner([&] { tls.run(); });

    httplib::SSLClient c("127.0.0.1", tls.port());
    // The certificate is self-signed, so verification is turned off.
    c.enable_server_certificate_verification(false);
    auto r = c.Get("/login");
    // Retries for about two seconds, 200 times 10 ms, while the run thread starts listening.
    for (int i = 0; i < 200 && !r; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        r = c.Get("/login");
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->get_header_value("Strict-Transport-Security").find("max-age="), std::string::npos);
    const auto login = c.Post("/login", httplib::Params{{"name", "E0002"}, {"password", "123456"}});
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 303);
    const std::string cookie = login->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
    // Plain HTTP to the TLS port gets no page.
    EXPECT_NE(zelta::test::web::WebClient(tls.port()).get("/login").status, 200);

    // A certificate that cannot be read is refused at start, with a message.
    zelta::web::WebOptions bad = o;
    // The copy differs from o only in the certificate path, so the error can only come from that
    // file.
    bad.certFile = dir.filePath(QStringLiteral("missing.pem"));
    zelta::web::WebServer broken(bad, s);
    EXPECT_FALSE(broken.bind(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("证书"))) << error.toStdString();

    // stop() must come before join(), or the join would wait on a server that never returns.
    tls.stop();
    runner.join();
}

}  // namespace
