/*
 * Builds one demo database per test program, then for each test copies it into a private temporary
 * file, opens the test's own connection to that copy and starts a web server on a worker thread
 * serving the same file. SetUp waits until the server answers the login page. TearDown stops the
 * server and joins its thread before releasing the server and the connection. The helpers look
 * users up in UserTable, set passwords and return logged-in clients. OpenTableFixture adds E0002's
 * first self-evaluation table and its items, from which scoreForm builds a submission.
 */
#include "web/WebFixture.h"

#include <QDate>
#include <QFile>

#include "appraisal/Worklist.h"
#include "org/StaffAccounts.h"
#include "setup/NewDatabase.h"

namespace zelta::test::web {

QTemporaryDir* WebFixture::s_dir = nullptr;
QString WebFixture::s_demo;

void WebFixture::SetUpTestSuite() {
    // The suite-wide directory lives until TearDownTestSuite, so every test's SetUp can copy from
    // s_demo.
    s_dir = new QTemporaryDir;
    s_demo = s_dir->filePath(QStringLiteral("demo.db"));
    setup::NewDatabaseRequest req;
    req.path = s_demo;
    req.databasePassword = demoPassword();
    req.kind = setup::NewDatabaseKind::Demo;
    setup::createDatabaseFile(req);
}

void WebFixture::TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
}

void WebFixture::SetUp() {
    const QString path = dir_.filePath(QStringLiteral("web.db"));
    ASSERT_TRUE(QFile::copy(s_demo, path));
    // Gives the copy owner read and write permission, whatever permissions QFile::copy carried
    // over from the source.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    db_ = db::Database::openSqlite(path, demoPassword());
    zelta::web::WebOptions o;
    o.host = QStringLiteral("127.0.0.1");
    // Port 0 leaves the choice to bind; port() reads the port in use, which client() connects to.
    o.port = 0;
    o.threads = 4;
    zelta::web::DbSource::Settings s;
    s.sqlitePath = path;
    s.dbPassword = demoPassword();
    server_ = std::make_unique<zelta::web::WebServer>(o, s);
    QString error;
    ASSERT_TRUE(server_->bind(&error)) << error.toStdString();
    // run() blocks, hence the thread; TearDown's stop() is what lets it return.
    thread_ = std::thread([this] { server_->run(); });
    // Ready once it answers.
    for (int i = 0; i < 200; ++i) {
        // Up to 200 tries 10 ms apart, about two seconds plus request time, before FAIL ends the
        // test.
        if (client().get("/login").status == 200) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the server did not answer";
}

void WebFixture::TearDown() {
    // Stop must come before the join, which waits for run() to return.
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    db_.reset();
}

qint64 WebFixture::userId(const QString& login) {
    // Both sides are lower-cased, so the login's case does not matter.
    return db().scalar(QStringLiteral("select E_ID from UserTable where lower(U_Name)=lower(?)"), {login}).toLongLong();
}

QString WebFixture::loginOf(qint64 eId) {
    return db().scalar(QStringLiteral("select U_Name from UserTable where E_ID=?"), {eId}).toString();
}

WebClient WebFixture::loggedInAs(qint64 eId) {
    const QString login = loginOf(eId);
    EXPECT_FALSE(login.isEmpty()) << eId;
    givePassword(login);
    return loggedIn(login);
}

WebClient WebFixture::loggedIn(const QString& login, const QString& password) {
    WebClient c = client();
    EXPECT_TRUE(c.login(login, password)) << login.toStdString();
    return c;
}

void WebFixture::givePassword(const QString& login, const QString& password) {
    org::setPassword(db(), userId(login), password);
}

void OpenTableFixture::SetUp() {
    WebFixture::SetUp();
    // ASSERT in the base SetUp only returns from that function, so this check stops here after a
    // failed copy, bind or start.
    if (HasFatalFailure()) return;
    me = userId(QStringLiteral("E0002"));
    const appraisal::Worklist list = appraisal::LoadWorklist(db(), me, QDate::currentDate());
    ASSERT_FALSE(list.selfTables.empty());
    et = list.selfTables.front().etId;
    table = *appraisal::ReadEvalTable(db(), et);
    items = appraisal::ReadEvalItems(db(), et);
    ASSERT_GE(items.size(), 2u);
}

std::map<std::string, std::string> OpenTableFixture::scoreForm(const std::string& action, double score, bool held) const {
    std::map<std::string, std::string> f{{"et", std::to_string(et)}, {"do", action}, {"held", held ? "1" : "0"}};
    // Every item gets the same score under "s" + its edId; e.g. et 7 with items 11 and 12 and
    // score 80 gives et=7, do=action, held=0 or 1, s11=80, s12=80.
    for (const appraisal::EvalItem& it : items) f["s" + std::to_string(it.edId)] = QString::number(score).toStdString();
    return f;
}

}  // namespace zelta::test::web
