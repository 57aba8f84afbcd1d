// The register's web view against hostile clients, over real sockets on the loopback
// address: each attack ends as it should, and meanwhile another client is answered.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "register/DoseRegister.h"
#include "register/RegisterCommandLine.h"
#include "register/RegisterScan.h"
#include "support/RegisterFixtures.h"
#include "support/RegisterPrograms.h"
#include "web/RegisterPool.h"
#include "web/ServeCommand.h"
#include "web/WebRegisterView.h"
#include "web/WebServer.h"

namespace {

// One client connection, from a loopback address of its choice (127.0.0.0/8 is all
// this machine's), so that one address's penalties do not fall on the others.
class TClient {
public:
    // Binding to the chosen source address before connecting gives each test its own loopback
    // address. The result of connect is kept in connected_, and Send refuses to send while it is
    // false.
    explicit TClient(unsigned short port, const char* from = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from, &source.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
        timeval wait{60, 0};  // only against a hang of the test: the server's own bounds are shorter
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~TClient() { close(fd_); }
    // MSG_NOSIGNAL turns a write to a closed connection into a failed return instead of SIGPIPE.
    // The result is true only when one send call took the whole string.
    bool Send(const std::string& bytes) {
        return connected_ &&
               ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // One answer: its header and the body its length gives; empty when the server
    // closed the connection without one.
    std::string Answer() {
        // Reads until the header's blank line is in, then takes the body length from a
        // case-insensitive Content-Length, or 0 without one. For example, a header ending at
        // offset 100 with length 20 makes a 124-byte answer. Bytes beyond it stay in buffer_ for
        // the next call, so answers on one kept-alive connection come out one by one.
        for (;;) {
            const auto end = buffer_.find("\r\n\r\n");
            if (end != std::string::npos) {
                static const QRegularExpression length(QStringLiteral("(?im)^content-length:\\s*(\\d+)"));
                const auto m = length.match(QString::fromStdString(buffer_.substr(0, end)));
                const std::size_t size = end + 4 + (m.hasMatch() ? m.captured(1).toULongLong() : 0);
                if (buffer_.size() >= size) {
                    std::string answer = buffer_.substr(0, size);
                    buffer_.erase(0, size);
                    return answer;
                }
            }
            // Fill fails on close, reset or the 60-second timeout. An answer cut short is then
            // reported as empty.
            if (!Fill()) return {};
        }
    }
    // Whether the server closed the connection (reading what else it sent).
    bool Closed() {
        // Drains until recv fails. After a timeout rather than a close, closed_ stays false.
        while (Fill()) {}
        return closed_;
    }

private:
    bool Fill() {
        char chunk[16384];
        // recv returning 0 is an orderly close; ECONNRESET counts as a close too. Any other
        // failure, such as the receive timeout, leaves closed_ false.
        const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            closed_ = n == 0 || errno == ECONNRESET;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    // Bytes received but not yet handed out by Answer.
    std::string buffer_;
};

int StatusOf(const std::string& answer) {
    // Reads the three digits after "HTTP/1.1 ". Any other start, the empty answer of a closed
    // connection among them, gives 0, which matches no expected status.
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : 0;
}
std::string HeaderOf(const std::string& answer, const std::string& name) {
    // The first line anywhere in the answer starting with the name, in any case; an empty string
    // when none does.
    const QRegularExpression line(QStringLiteral("(?im)^%1:\\s*([^\\r\\n]*)").arg(QString::fromStdString(name)));
    return line.match(QString::fromStdString(answer)).captured(1).toStdString();
}
std::string BodyOf(const std::string& answer) {
    const auto end = answer.find("\r\n\r\n");
    // Everything after the first blank line; empty when the answer has no complete header.
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}
std::string Get(const std::string& target, const std::string& cookie = {}) {
    // The Cookie header is sent only when a cookie is given, so requests without a session can be
    // built.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") +
           "\r\n";
}
std::string Post(const std::string& target, const std::string& body, const std::string& cookie) {
    // Content-Length is the body's exact size, so the server's framing and not the client's
    // closing ends the body.
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}
std::string Exchange(unsigned short port, const std::string& request, const char* from = "127.0.0.1") {
    // A new connection for each request; it closes when client leaves scope after the one answer.
    TClient client(port, from);
    client.Send(request);
    return client.Answer();
}

// The token every view in WebHostile is set up with; the guessing test sends 64 'b's instead.
const std::string Token(64, 'a');
const QString ScriptFolder = QStringLiteral("<script>alert(1)</script>");

class WebHostile : public ::testing::Test {
protected:
    // Runs once for the suite. It adds to the fixture tree a folder named like a script, holding
    // one measurement and one file that is no data file. Both folders are scanned into the
    // register at address_, which every test's pool then opens.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        const QString root = dir_->path();
        BuildFixtureTree(root);
        // A folder whose name is a script, holding a measurement and a damaged file.
        const QString odd = root + QLatin1Char('/') + ScriptFolder;
        // On Linux, '<', '>' and '/' inside a name are allowed except the '/', and mkpath creates
        // the nested folders ScriptFolder's slash makes.
        QDir().mkpath(odd);
        WriteFixture(odd + QStringLiteral("/SN4321_odd.tvk"),
                     FixtureOf(4321, 77, QDateTime(QDate(2024, 2, 1), QTime(9, 0)), 6, 9));
        QFile damaged(odd + QStringLiteral("/<b>damaged.tvk"));
        damaged.open(QIODevice::WriteOnly);
        damaged.write("not a data file");
        damaged.close();
        address_ = DefaultRegisterAddress(root);
        TDoseRegister reg;
        QString error;
        ASSERT_TRUE(reg.Open(address_, TDoseRegister::TOpenMode::Write, error)) << error.toStdString();
        TScanSummary summary;
        ASSERT_TRUE(ScanFolders(reg, {root + QStringLiteral("/DATA"), odd}, {}, summary, error)) << error.toStdString();
    }
    static void TearDownTestSuite() { delete dir_; }

    // Each test gets a fresh view, server and pool. The server ends a request after 1.5 s and
    // allows 16 connections per address. The dispatch hands each request to the pool, and the
    // pool's job passes the view's answer for it to done.
    void SetUp() override {
        TWebViewSetup setup;
        setup.Token = Token;
        view_ = std::make_unique<TRegisterWebView>(setup);
        TWebServerSetup server;
        server.Limits.RequestTime = std::chrono::milliseconds(1500);
        server.Limits.ConnectionsPerAddress = 16;
        QString error;
        ASSERT_TRUE(server_.Start(server, {}, error)) << error.toStdString();
        pool_ = std::make_unique<TRegisterPool>(address_, 2, 64, 4 << 20);
        server_.SetDispatch([this](TWebRequest request, std::function<void(TWebResponse)> done) {
            return pool_->Post([this, request = std::move(request), done = std::move(done)](
                                   TDoseRegister* reg, TPageCache& cache, const QString& openError) {
                done(view_->Answer(request, reg, &cache, openError));
            });
        });
        server_.RunInBackground();
        port_ = server_.Port();
        // The user who started it opens the printed address.
        const std::string opened = Exchange(port_, Get("/?token=" + Token), "127.0.0.3");
        ASSERT_EQ(StatusOf(opened), 303) << opened;
        cookie_ = HeaderOf(opened, "Set-Cookie");
        // Only name=value, the part before the first ';', is sent back as the Cookie header.
        cookie_ = cookie_.substr(0, cookie_.find(';'));
    }
    void TearDown() override {
        pool_.reset();  // before the server: no answer left on its way
    }
    // Another client still gets the workers table.
    void OthersAreAnswered() {
        // Another client here means another loopback address with a valid session; the page must
        // be the real workers table.
        const std::string answer = Exchange(port_, Get("/workers", cookie_), "127.0.0.3");
        EXPECT_EQ(StatusOf(answer), 200) << answer.substr(0, 300);
        EXPECT_NE(BodyOf(answer).find("id=\"workers\""), std::string::npos);
    }

    static QTemporaryDir* dir_;
    static TRegisterAddress address_;
    TWebServer server_;
    std::unique_ptr<TRegisterPool> pool_;
    std::unique_ptr<TRegisterWebView> view_;
    unsigned short port_ = 0;
    std::string cookie_;
};
QTemporaryDir* WebHostile::dir_ = nullptr;
TRegisterAddress WebHostile::address_;

TEST_F(WebHostile, MalformedAndHugeRequestsAreRefusedOnTheirOwnConnection) {
    struct TCase {
        const char* what;
        std::string request;
        int status;
    };
    const std::vector<TCase> cases{
        {"path traversal", Get("/../../../../etc/passwd", cookie_), 404},
        {"encoded traversal", Get("/%2e%2e/%2e%2e/etc/passwd", cookie_), 404},
        {"traversal after a page", Get("/style.css/../../../etc/passwd", cookie_), 404},
        {"script in the path", Get("/workers/<script>alert(1)</script>", cookie_), 404},
        {"SQL in the year", Get("/workers?year=2023;DROP%20TABLE%20files", cookie_), 400},
        {"SQL in the user", Get("/api/v1/workers?user=1%20OR%201=1", cookie_), 400},
        {"SQL as a worker", Get("/api/v1/workers/1'%20OR%20'1'='1", cookie_), 404},
        {"a header of 20 KiB", "GET /workers HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'x') + "\r\n\r\n",
         431},
        {"a body of 100 KiB", Post("/logout", std::string(100000, 'x'), cookie_), 413},
        {"garbage", "HELLO THERE\r\n\r\n", 400},
        {"a binary request line", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), 400},
        {"a method not served", "DELETE /workers HTTP/1.1\r\nHost: x\r\nCookie: " + cookie_ + "\r\n\r\n", 405},
        {"a POST elsewhere", Post("/workers", "x=1", cookie_), 405},
        {"logout without its token", Post("/logout", "csrf=guess", cookie_), 403},
        {"no session", Get("/workers/17"), 401},
        {"a forged session", Get("/workers/17", "talvik_session=" + std::string(64, '0')), 401},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = Exchange(port_, c.request);
        EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 300);
        // After every refusal: no password-file line in the body, no unescaped script anywhere in
        // the answer, and, for 401, no dose figures.
        EXPECT_EQ(BodyOf(answer).find("root:"), std::string::npos);
        EXPECT_EQ(answer.find("<script>"), std::string::npos);
        if (c.status == 401) EXPECT_EQ(BodyOf(answer).find("mSv"), std::string::npos) << "no dose without the token";
        OthersAreAnswered();
    }
    // Nothing the queries held reached the register.
    const std::string json = BodyOf(Exchange(port_, Get("/api/v1/workers", cookie_)));
    // User 17 is still listed after the SQL texts, so none of them changed the register.
    EXPECT_NE(json.find("\"user_id\": 17"), std::string::npos) << json.substr(0, 300);
}

TEST_F(WebHostile, RegisterTextsAreEscapedAndEveryAnswerCarriesThePolicyThePlotAndStatementToo) {
    const std::string worker = Exchange(port_, Get("/workers/77", cookie_));
    ASSERT_EQ(StatusOf(worker), 200) << worker.substr(0, 300);
    // The script-named folder appears on worker 77's page only in escaped form.
    EXPECT_NE(worker.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    const std::string skipped = Exchange(port_, Get("/skipped", cookie_));
    EXPECT_NE(skipped.find("&lt;b&gt;damaged.tvk"), std::string::npos) << BodyOf(skipped).substr(0, 2000);
    for (const std::string& answer : {worker, skipped}) {
        EXPECT_EQ(answer.find("<script>"), std::string::npos);
        EXPECT_EQ(answer.find("<b>"), std::string::npos);
        // The policy header must start with this text; rfind at position 0 is a prefix test.
        EXPECT_EQ(HeaderOf(answer, "Content-Security-Policy").rfind("default-src 'self'; frame-ancestors 'none'", 0),
                  0u);
        EXPECT_EQ(HeaderOf(answer, "X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(HeaderOf(answer, "Referrer-Policy"), "no-referrer");
        EXPECT_EQ(HeaderOf(answer, "Cache-Control"), "no-store");
    }
    const std::string plot = Exchange(port_, Get("/workers/77/plot-2024.svg", cookie_));
    EXPECT_EQ(HeaderOf(plot, "Content-Type"), "image/svg+xml");
    EXPECT_NE(BodyOf(plot).find("<svg"), std::string::npos);
    // The page links to the statement, and the statement itself must be a PDF that is not cached.
    EXPECT_NE(worker.find("href=\"/workers/77/statement-2024.pdf\""), std::string::npos);
    const std::string statement = Exchange(port_, Get("/workers/77/statement-2024.pdf", cookie_));
    EXPECT_EQ(HeaderOf(statement, "Content-Type"), "application/pdf");
    EXPECT_EQ(BodyOf(statement).rfind("%PDF-", 0), 0u);
    EXPECT_EQ(HeaderOf(statement, "Cache-Control"), "no-store");
}

// At one byte per 250 ms, plus a round trip for another client each time, even the request header
// takes many seconds, well past the 1.5 s request time set in SetUp.
TEST_F(WebHostile, AClientSendingAByteASecondIsCutOffWhileOthersAreAnswered) {
    TClient slow(port_);
    const std::string request = Get("/workers", cookie_) + std::string(200, ' ');
    bool cut = false;
    for (std::size_t i = 0; i < request.size() && !cut; ++i) {
        // A send fails once the server has closed or reset the connection, and that ends the
        // trickle.
        cut = !slow.Send(request.substr(i, 1));
        OthersAreAnswered();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // Either the server cut the connection during the trickle or it is closed afterwards; in both
    // cases it sent no answer.
    EXPECT_TRUE(cut || slow.Closed()) << "the server waited for the whole trickle";
    EXPECT_EQ(slow.Answer(), "");
}

// All 1000 guesses go over one kept-alive connection from 127.0.0.9. The first
// TSessionStore::FreeFailures are refused with 403 and each one after them is told to wait with
// 429.
TEST_F(WebHostile, AThousandWrongTokensMakeTheAddressWaitAndNoOtherAddress) {
    TClient guesser(port_, "127.0.0.9");
    int refused = 0, waiting = 0;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(guesser.Send(Get("/?token=" + std::string(64, 'b'))));
        const int status = StatusOf(guesser.Answer());
        refused += status == 403;
        waiting += status == 429;
    }
    EXPECT_EQ(refused, TSessionStore::FreeFailures);
    EXPECT_EQ(waiting, 1000 - TSessionStore::FreeFailures);
    // Even the right token waits on that address; another is let in.
    EXPECT_EQ(StatusOf(Exchange(port_, Get("/?token=" + Token), "127.0.0.9")), 429);
    EXPECT_EQ(StatusOf(Exchange(port_, Get("/?token=" + Token), "127.0.0.10")), 303);
    OthersAreAnswered();
}

TEST_F(WebHostile, ACookieStolenBeforeLogoutOpensNothingAfterIt) {
    const std::string opened = Exchange(port_, Get("/?token=" + Token));
    std::string cookie = HeaderOf(opened, "Set-Cookie");
    // The session cookie must be hidden from scripts, sent only over HTTPS and not sent on
    // requests from other sites.
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("Secure"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    cookie = cookie.substr(0, cookie.find(';'));
    const std::string page = BodyOf(Exchange(port_, Get("/workers", cookie)));
    const QRegularExpression csrf(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\""));
    // The logout form on the page carries a hex token; without it, logout is refused with 403 as
    // in the malformed-request cases.
    const QString token = csrf.match(QString::fromStdString(page)).captured(1);
    ASSERT_FALSE(token.isEmpty()) << page.substr(0, 500);
    const std::string out = Exchange(port_, Post("/logout", "csrf=" + token.toStdString(), cookie));
    EXPECT_EQ(StatusOf(out), 303);
    // The cookie kept from before the logout no longer opens a worker's page.
    const std::string stolen = Exchange(port_, Get("/workers/17", cookie));
    EXPECT_EQ(StatusOf(stolen), 401);
    EXPECT_EQ(BodyOf(stolen).find("mSv"), std::string::npos);
    OthersAreAnswered();
}

TEST_F(WebHostile, ConnectionsOverTheBoundOfAnAddressAreClosedAtOnce) {
    std::vector<std::unique_ptr<TClient>> idle;
    for (int i = 0; i < 16; ++i) idle.push_back(std::make_unique<TClient>(port_, "127.0.0.11"));
    // Each idle connection is accepted once the server got to it; one more is closed.
    for (auto& c : idle) ASSERT_TRUE(c->Send("G"));
    TClient extra(port_, "127.0.0.11");
    extra.Send(Get("/workers", cookie_));
    EXPECT_EQ(extra.Answer(), "");
    OthersAreAnswered();
}

// Plain HTTP off the loopback address is refused at the start; with TLS on the
// loopback address a plain request gets no answer.
TEST(WebServe, PlainHttpOffLoopbackIsRefusedAndTlsAnswersNoPlainRequest) {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/register.sqlite");
    QString out, err;
    QTextStream o(&out), e(&err);
    const auto serve = [&](QStringList args) { return RunServeCommand(args, o, e); };
    // Listening on every address with an SQLite register file must fail as a usage error that
    // mentions loopback.
    EXPECT_EQ(serve({QStringLiteral("--register"), file, QStringLiteral("serve"), QStringLiteral("--listen"),
                     QStringLiteral("0.0.0.0:0")}),
              RegisterExitUsage);
    EXPECT_TRUE(err.contains(QStringLiteral("loopback"))) << err.toStdString();
    err.clear();
    // With a PostgreSQL register and no certificate, the same listen address must fail with a
    // message that mentions TLS.
    EXPECT_EQ(serve({QStringLiteral("--register"), QStringLiteral("postgresql://web@127.0.0.1:1/register"),
                     QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0")}),
              RegisterExitUsage);
    EXPECT_TRUE(err.contains(QStringLiteral("TLS"))) << err.toStdString();

    const QString cert = dir.path() + QStringLiteral("/cert.pem"), key = dir.path() + QStringLiteral("/key.pem");
    // Makes a self-signed P-256 certificate and an unencrypted key for the TLS server.
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert}),
              0);
    TWebServer server;
    TWebServerSetup setup;
    setup.TlsCertificate = cert;
    setup.TlsKey = key;
    QString error;
    // The comma operator answers each request with a default response through done and then
    // returns true.
    ASSERT_TRUE(server.Start(
        setup, [](TWebRequest, std::function<void(TWebResponse)> done) { return done({}), true; }, error))
        << error.toStdString();
    server.RunInBackground();
    TClient plain(server.Port());
    plain.Send(Get("/workers"));
    const std::string answer = plain.Answer();
    // On the TLS port a plain request must get nothing that reads as HTTP, whether the server
    // closes or sends TLS bytes.
    EXPECT_EQ(answer.find("HTTP/"), std::string::npos) << answer;
}

// The token of an SQLite register's view goes to the terminal of the user who started
// it and nowhere else: not into a file, the command line or the environment, which
// other users of the PC could read; without it they get no dose.
TEST(WebServe, TheTokenReachesOnlyTheStartingUsersTerminal) {
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/DATA"));
    WriteFixture(dir.path() + QStringLiteral("/DATA/SN1_a.tvk"),
                 FixtureOf(1, 5, QDateTime(QDate(2024, 1, 2), QTime(8, 0)), 6, 3));
    // Scans the DATA folder into the default register in the temporary folder before it is served.
    ASSERT_EQ(RunRegister({QStringLiteral("scan")}, dir.path(), dir.path()).status, 0);
    QProcess server;
    server.setWorkingDirectory(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The configuration folder is the temporary one and TALVIK_REGISTER is removed, so the
    // register scanned above is the one served.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    environment.remove(QStringLiteral("TALVIK_REGISTER"));
    server.setProcessEnvironment(environment);
    server.start(RegisterProgram(),
                 {QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    QString printed;
    // Collects standard output until the line with "Stop with" arrives, or until 30 s pass without
    // output.
    while (!printed.contains(QStringLiteral("Stop with")) && server.waitForReadyRead(30000))
        printed += QString::fromUtf8(server.readAllStandardOutput());
    // The printed address holds the chosen port and the 64-hex-digit token.
    const auto m = QRegularExpression(QStringLiteral("http://127.0.0.1:(\\d+)/\\?token=([0-9a-f]{64})")).match(printed);
    ASSERT_TRUE(m.hasMatch()) << printed.toStdString() << server.readAllStandardError().toStdString();
    const auto port = static_cast<unsigned short>(m.captured(1).toInt());
    const QByteArray token = m.captured(2).toLatin1();
    const QString proc = QStringLiteral("/proc/%1/").arg(server.processId());
    // Neither the server's command line nor its environment, as other processes read them through
    // /proc, may hold the token.
    for (const QString& part : {QStringLiteral("cmdline"), QStringLiteral("environ")}) {
        QFile f(proc + part);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(token)) << part.toStdString();
    }
    const TProgramRun grep =
        RunProgram(QStringLiteral("grep"), {QStringLiteral("-rl"), QString::fromLatin1(token), dir.path()}, dir.path());
    // grep exits 1 when no file under the folder holds the token, 0 when one does.
    EXPECT_EQ(grep.status, 1) << "a file holds the token: " << grep.out.toStdString();
    // When RunsAsNobody holds, the user nobody must fail to read the server's environment and its
    // standard output, and nothing read may show the token.
    if (RunsAsNobody()) {
        const TProgramRun peek =
            RunProgram(QStringLiteral("runuser"),
                       {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), QStringLiteral("cat"),
                        proc + QStringLiteral("environ"), proc + QStringLiteral("fd/1")},
                       QStringLiteral("/"));
        EXPECT_NE(peek.status, 0);
        EXPECT_FALSE((peek.out + peek.err).toLatin1().contains(token));
    }
    const std::string stranger = Exchange(port, Get("/workers/5"));
    EXPECT_EQ(StatusOf(stranger), 401);
    EXPECT_EQ(BodyOf(stranger).find("mSv"), std::string::npos);
    // A client without a session gets 401, no dose, and a hint to open the register from its
    // printed address.
    EXPECT_NE(BodyOf(stranger).find("Open the register from its address"), std::string::npos);
    EXPECT_EQ(StatusOf(Exchange(port, Get("/?token=" + token.toStdString()))), 303);
    // terminate sends SIGTERM, and the server must then end with exit code 0.
    server.terminate();
    EXPECT_TRUE(server.waitForFinished(30000));
    EXPECT_EQ(server.exitCode(), 0);
}

}  // namespace
