/*
 * Sends malformed HTTP to the test server and checks that it keeps answering. rawExchange opens a
 * loopback TCP connection to the fixture's port, sends the bytes, half-closes the connection and
 * collects the reply. WebFuzzTest draws request lines, headers and bodies from a fixed-seed
 * Mersenne Twister. The first test sends 150 built requests and then 40 pure-junk ones. The second
 * test posts random form fields through a logged-in WebClient and checks that the Employee row
 * count is unchanged.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <random>

#include "web/WebFixture.h"

using zelta::test::web::WebClient;
using zelta::test::web::WebFixture;

namespace {

// Sends raw bytes and reads whatever comes back (bounded by a timeout); empty when nothing.
std::string rawExchange(int port, const std::string& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    // Three-second receive and send timeouts stop a server that never answers from hanging the
    // test; recv then fails and the loop ends with whatever arrived.
    timeval tv{3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string out;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char buf[4096];
        // Reads until the peer closes, an error or timeout occurs, or at least 1 MiB (1 << 20) has
        // been collected.
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0 && out.size() < (1 << 20);) out.append(buf, size_t(n));
    }
    ::close(fd);
    return out;
}

class WebFuzzTest : public WebFixture {
  protected:
    // With a fixed seed, every run draws the same junk and picks in the same order, so a failing
    // round can be reproduced.
    std::mt19937 rng{20261213};
    std::string junk(size_t maxLen) {
        std::uniform_int_distribution<size_t> len(0, maxLen);
        std::uniform_int_distribution<int> byte(0, 255);
        // The length is drawn from 0 to maxLen inclusive, so the result may be empty, and any byte
        // value can appear, including NUL, CR and LF.
        std::string s(len(rng), '\0');
        for (char& c : s) c = static_cast<char>(byte(rng));
        return s;
    }
    // Precondition: v must not be empty, because v.size() - 1 would wrap around.
    std::string pick(const std::vector<std::string>& v) { return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)]; }
    void expectAlive(const std::string& after) {
        // ASSERT ends the test at the first failed probe, and the message shows the first 200
        // bytes of the input that came before it.
        ASSERT_EQ(client().get("/login").status, 200) << "the server stopped answering after: " << after.substr(0, 200);
    }
};

TEST_F(WebFuzzTest, MalformedRequestsNeverBringTheServerDown) {
    const std::vector<std::string> lines = {
        "GET / HTTP/1.1", "GET /worklist HTTP/1.0", "POST /login HTTP/1.1", "GET", "GET  HTTP/1.1", "\r\n\r\n",
        "GET /" + std::string(20000, 'a') + " HTTP/1.1", "BREW /pot HTCPCP/1.0", "GET /%zz%00 HTTP/1.1",
        "GET /self?et=1%00 HTTP/1.1", "POST /self HTTP/9.9", "GET /../../etc/passwd HTTP/1.1"};
    const std::vector<std::string> headers = {
        "Host: 127.0.0.1", "Content-Length: -1", "Content-Length: 99999999999999999999", "Content-Length: 5",
        "Transfer-Encoding: chunked", "Cookie: zsid=", "Cookie: zsid=" + std::string(5000, 'x'), "Cookie: ;;;==;",
        "Cookie: zsid=a; zsid=b", "Content-Type: application/x-www-form-urlencoded", "Content-Type: multipart/form-data; boundary=",
        "Origin: http://evil.example", "X: " + std::string(70000, 'y'), "Range: bytes=-5,99999999-", "NoColonHeader",
        "Expect: 100-continue"};
    for (int round = 0; round < 150; ++round) {
        std::string req = pick(lines) + "\r\n";
        const int n = std::uniform_int_distribution<int>(0, 5)(rng);
        // On every seventh round (0, 7, 14, …) the header lines are random bytes instead of
        // entries picked from the header table.
        for (int i = 0; i < n; ++i) req += (round % 7 == 0 ? junk(40) : pick(headers)) + "\r\n";
        req += "\r\n";
        // On rounds divisible by 3 the body is up to 3000 random bytes; on the others it is a
        // login form body with a random password.
        req += round % 3 == 0 ? junk(3000) : std::string("name=E0002&password=") + junk(30);
        const std::string answer = rawExchange(port(), req);
        // An empty answer (refused connection, timeout or close without a reply) is accepted; any
        // reply that does arrive must start with an HTTP status line and must not carry a 500.
        if (!answer.empty()) {
            EXPECT_EQ(answer.compare(0, 5, "HTTP/"), 0) << round;
            EXPECT_EQ(answer.find(" 500 "), std::string::npos) << round << ": " << req.substr(0, 200);
        }
        if (round % 10 == 0) expectAlive(req);
    }
    // Forty connections of up to 8000 random bytes each, with no request structure; only the
    // liveness probe after them checks the outcome.
    for (int round = 0; round < 40; ++round) rawExchange(port(), junk(8000));
    expectAlive("raw junk");
}

TEST_F(WebFuzzTest, RandomFormFieldsAreAnsweredWithoutAnInternalError) {
    WebClient c = loggedIn(QStringLiteral("E0002"));
    const std::vector<std::string> paths = {"/self", "/main", "/notes", "/correct", "/password", "/logout"};
    const std::vector<std::string> names = {"et", "eo", "pn", "do", "held", "summary", "s1", "s2", "modify", "veto",
                                            "adminEdit", "info", "memo", "time", "old", "new", "confirm", "csrf"};
    const std::vector<std::string> values = {"", "0", "-1", "1", "999999999999999999999", "1e308", "nan", "save", "submit",
                                             "audit", "reverse", "add", "edit", "delete", "confirm", "remark", "<script>",
                                             "'; drop table Employee; --", "\xff\xfe", std::string(3000, 'z')};
    // The count is read before the rounds so the final check proves that no random post, including
    // the SQL-like values, added or removed employees.
    const qint64 employees = db().scalar(QStringLiteral("select count(*) from Employee")).toLongLong();
    for (int round = 0; round < 200; ++round) {
        std::map<std::string, std::string> f;
        const int n = std::uniform_int_distribution<int>(0, 8)(rng);
        // Repeated names overwrite each other in the map, so a form carries each field at most
        // once.
        for (int i = 0; i < n; ++i) f[pick(names)] = round % 5 == 0 ? junk(50) : pick(values);
        const std::string path = pick(paths);
        if (path == "/logout" || path == "/password") f.erase("csrf");  // keep the session and the password
        const auto r = c.post(path, f, !f.count("csrf"));
        EXPECT_NE(r.status, 0) << path;
        EXPECT_LT(r.status, 500) << path << " " << r.body.left(300).toStdString();
        // Each round also reads a page with an id parameter: on odd rounds it comes from the value
        // table, on even rounds it is ten random bytes.
        const std::string get = pick({"/self?et=", "/main?et=", "/notes?et=", "/correct?eo=", "/results/object?eo="}) +
                                (round % 2 ? pick(values) : junk(10));
        const auto g = c.get(get);
        EXPECT_LT(g.status, 500) << get;
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Employee")).toLongLong(), employees);
    expectAlive("random forms");
}

}  // namespace
