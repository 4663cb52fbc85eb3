// The desktop and a browser on the same table at the same time, on the engine of the test
// run (SQLite, or the PostgreSQL server of ZELTA_TEST_PG): a page filled in before another
// user's save is refused as a whole, and nothing that user saved is lost.
#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>
#include <thread>

#include "TestDatabase.h"
#include "appraisal/EvaluationTables.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/SelfEvaluation.h"
#include "appraisal/Worklist.h"
#include "org/StaffAccounts.h"
#include "setup/DemoData.h"
#include "web/WebClient.h"
#include "web/WebServer.h"

using namespace zelta;
using namespace zelta::appraisal;
using zelta::test::web::WebClient;

namespace {

class DesktopAndBrowser : public ::testing::Test {
  protected:
    void SetUp() override {
        db::Database& d = fixture_.db();
        setup::demo::fill(d);
        employee_ = d.scalar(QStringLiteral("select E_ID from UserTable where U_Name='E0002'")).toLongLong();
        const Worklist list = LoadWorklist(d, employee_, QDate::currentDate());
        ASSERT_FALSE(list.selfTables.empty());
        et_ = list.selfTables.front().etId;
        main_ = ReadEvalTable(d, et_)->adminMan;
        for (const qint64 e : {employee_, main_}) org::setPassword(d, e, QStringLiteral("Pass-1234"));

        web::DbSource::Settings s;
        if (fixture_.isPostgres())
            s.connInfo = fixture_.pgConnInfo();
        else
            s.sqlitePath = fixture_.sqlitePath();
        s.dbPassword = test::TestDatabase::password();
        web::WebOptions o;
        o.port = 0;
        o.threads = 2;
        server_ = std::make_unique<web::WebServer>(o, s);
        QString error;
        ASSERT_TRUE(server_->bind(&error)) << error.toStdString();
        thread_ = std::thread([this] { server_->run(); });
        for (int i = 0; i < 200 && WebClient(server_->port()).get("/login").status != 200; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void TearDown() override {
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
    }

    WebClient loggedIn(qint64 eId) {
        WebClient c(server_->port());
        const QString login = fixture_.db().scalar(QStringLiteral("select U_Name from UserTable where E_ID=?"), {eId}).toString();
        EXPECT_TRUE(c.login(login, QStringLiteral("Pass-1234"))) << login.toStdString();
        return c;
    }
    static std::string stampOf(const WebClient::Reply& page) {
        static const QRegularExpression re(QStringLiteral("name=\"stamp\" value=\"([0-9a-f]+)\""));
        return re.match(page.body).captured(1).toStdString();
    }
    std::map<std::string, std::string> scores(const std::string& action, double score, const std::string& stamp) {
        std::map<std::string, std::string> f{{"et", std::to_string(et_)}, {"do", action}, {"held", "0"}, {"stamp", stamp}};
        for (const EvalItem& it : ReadEvalItems(fixture_.db(), et_))
            f["s" + std::to_string(it.edId)] = QString::number(score).toStdString();
        return f;
    }
    std::vector<std::optional<double>> stored(EvaluatorRole role) {
        std::vector<std::optional<double>> out;
        for (const EvalItem& it : ReadEvalItems(fixture_.db(), et_))
            out.push_back(role == EvaluatorRole::Self ? it.selfRight : it.adminRight);
        return out;
    }

    test::TestDatabase fixture_{test::TestDatabase::Schema};
    qint64 employee_ = 0, main_ = 0, et_ = 0;
    std::unique_ptr<web::WebServer> server_;
    std::thread thread_;
};

// Each side of the table: the desktop's evaluator saves while his page in the browser, filled
// in before, is sent; then the page sent again after the refusal, on purpose, goes through.
TEST_F(DesktopAndBrowser, APageFilledInBeforeTheDesktopSavedIsRefusedAndNothingIsLost) {
    struct Side {
        EvaluatorRole role;
        const char* path;
        const char* text;  // the form's text field the desktop also writes
    };
    for (const Side& side : {Side{EvaluatorRole::Self, "/self", "summary"}, Side{EvaluatorRole::Main, "/main", "adminIdea"}}) {
        SCOPED_TRACE(side.path);
        const bool self = side.role == EvaluatorRole::Self;
        const qint64 who = self ? employee_ : main_;
        WebClient browser = loggedIn(who);
        const auto page = browser.get(std::string(side.path) + "?et=" + std::to_string(et_));
        ASSERT_EQ(page.status, 200);
        const std::string stamp = stampOf(page);
        ASSERT_FALSE(stamp.empty());

        // Meanwhile the same evaluator saves at his desk.
        const std::vector<EvalItem> items = ReadEvalItems(fixture_.db(), et_);
        std::vector<ScoreEdit> desk;
        for (const EvalItem& it : items) desk.push_back({it.edId, 91});
        const QString deskText = QStringLiteral("桌面上保存的文字");
        if (self) {
            SelfChanges c;
            c.scores = desk;
            c.selfIdea = deskText;
            ASSERT_TRUE(SaveSelf(fixture_.db(), et_, who, false, c));
        } else {
            MainChanges c;
            c.scores = desk;
            c.adminIdea = deskText;
            ASSERT_TRUE(SaveMain(fixture_.db(), et_, who, false, c));
        }

        // The older page: refused as a whole, what was typed shown again.
        auto older = scores("save", 70, stamp);
        older[side.text] = "网页上填写的文字";
        const auto refused = browser.post(side.path, older);
        EXPECT_EQ(refused.status, 409);
        EXPECT_TRUE(refused.contains(QStringLiteral("该表已被他人改动，请重新打开该表！")));
        EXPECT_TRUE(refused.contains(QStringLiteral("网页上填写的文字")));
        EXPECT_EQ(stored(side.role), std::vector<std::optional<double>>(items.size(), 91.0));
        const EvalTable t = *ReadEvalTable(fixture_.db(), et_);
        EXPECT_EQ(self ? t.selfIdea : t.adminIdea, deskText);
        // Submitting or auditing from the older page is refused the same way.
        const auto closing = browser.post(side.path, scores(self ? "submit" : "audit", 91, stamp));
        EXPECT_EQ(closing.status, 409);
        EXPECT_FALSE(self ? ReadEvalTable(fixture_.db(), et_)->selfFlag : ReadEvalTable(fixture_.db(), et_)->adminFlag);

        // The page shown with the refusal is the table as it is now: sent again, it is saved.
        const std::string fresh = stampOf(refused);
        ASSERT_FALSE(fresh.empty());
        EXPECT_NE(fresh, stamp);
        auto again = scores("save", 70, fresh);
        again[side.text] = "网页上填写的文字";
        EXPECT_EQ(browser.post(side.path, again).status, 303);
        EXPECT_EQ(stored(side.role), std::vector<std::optional<double>>(items.size(), 70.0));
    }
}

}  // namespace
