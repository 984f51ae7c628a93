// Hostile requests on the wire: bodies nested too deep, too large or chunked past the limit,
// floods of headers, and clients that trickle their requests. Each is refused with its status
// and the server goes on answering everybody else.
#include "sandbox_fixture.h"
#include "wire.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <vector>

using namespace brisqa::sandbox::testing;
using Clock = std::chrono::steady_clock;

namespace {

// With status 0 and a null body this is also what exchange returns when it cannot connect.
struct RawAnswer {
    int status = 0; // 0: no answer before the connection closed
    Json body;
};

// A raw connection whose reads give up after 15 s.
int connectTo(int port)
{
    const int fd = connectLoopback(port);
    // A read that times out returns -1, which readAnswer takes like a close, so a silent server
    // ends in status 0 instead of hanging the test. A negative descriptor is passed back for
    // exchange to test.
    timeval wait{15, 0};
    if (fd >= 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return fd;
}

// send may take only part of the bytes, so the loop goes on from where it stopped. MSG_NOSIGNAL
// matters because a server that refuses early may close while the rest is still being sent:
// without it SIGPIPE would kill the test, with it the caller gets false.
bool sendAll(int fd, const std::string &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one answer (its head and as much body as it declares), or what came before the close.
RawAnswer readAnswer(int fd)
{
    std::string in;
    char buffer[4096];
    for (;;) {
        // What has arrived is checked before each read, so a complete answer on a connection left
        // open does not wait for the timeout. The 16 skips "Content-Length: "; with the head
        // ending at 80 and a length of 20, the answer is complete at 104 bytes. A match past the
        // head belongs to the body and is not used. Without a declared length, reading goes on to
        // the close or the timeout.
        const auto headEnd = in.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const auto length = in.find("Content-Length: ");
            if (length != std::string::npos && length < headEnd
                && in.size() >= headEnd + 4 + std::stoul(in.substr(length + 16)))
                break;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        in.append(buffer, static_cast<std::size_t>(n));
    }
    RawAnswer answer;
    // "HTTP/1.1 " is 9 characters long, so the three status digits start at index 9.
    if (in.rfind("HTTP/1.1 ", 0) == 0)
        answer.status = std::stoi(in.substr(9, 3));
    const auto headEnd = in.find("\r\n\r\n");
    // The last argument turns exceptions off: a body cut short or not JSON gives a discarded value
    // and the test fails on its own checks.
    if (headEnd != std::string::npos)
        answer.body = Json::parse(in.substr(headEnd + 4), nullptr, false);
    return answer;
}

// Sends the bytes (as far as the server takes them) and reads its answer.
RawAnswer exchange(int port, const std::string &request)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return {};
    // The result is ignored on purpose, since a refusal may arrive before the whole request has
    // been taken and is still there to be read.
    sendAll(fd, request);
    RawAnswer answer = readAnswer(fd);
    ::close(fd);
    return answer;
}

// Frames a body as HTTP chunks: size in hexadecimal, data, and a zero chunk as the end. 3 MiB in
// pieces of 64 KiB become 48 chunks, each headed 10000. An empty body gives the end chunk alone.
// chunkSize must be above zero or the loop does not advance.
std::string chunked(const std::string &body, std::size_t chunkSize)
{
    std::string out;
    for (std::size_t at = 0; at < body.size(); at += chunkSize) {
        const std::string part = body.substr(at, chunkSize);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        out += size + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// A request head with the client's headers (and its session's, for the private routes).
std::string head(const std::string &method, const std::string &path, const Session &s, const std::string &extra = {})
{
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Origin: PDV_DESKTOP\r\n"
                       "Content-Type: application/json; charset=utf-8\r\n";
    if (!s.token.empty())
        text += "Authorization: " + s.token + "\r\nX-Company-Id: " + std::to_string(s.companyId) + "\r\n";
    // The blank line that ends a head is not added here; extra has to bring it. The slow clients
    // leave it out to keep their head unfinished.
    return text + extra;
}

// The JSON is balanced and well formed, so its depth is the only thing extreme about it. A depth
// of 20000 makes 40,023 bytes, small beside the 3 MiB of the oversized case.
std::string nested(int depth)
{
    return "{\"email\":" + std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']')
           + ",\"password\":1}";
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests that go over the wire each start their own Served, so no limits
// or rows carry over.
class WireLimitsTest : public QObject {
    Q_OBJECT

private slots:
    void nestingIsCountedOutsideStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tooDeep");
        // One bracket pair more than the 64 that the test passes as its limit.
        const QString deep = QString(65, QLatin1Char('[')) + QString(65, QLatin1Char(']'));
        QTest::newRow("at the limit") << QString(64, QLatin1Char('[')) + QString(64, QLatin1Char(']')) << false;
        QTest::newRow("one past") << deep << true;
        QTest::newRow("brackets in a string") << QStringLiteral("{\"note\":\"") + deep + QStringLiteral("\"}") << false;
        QTest::newRow("escaped quote keeps the string open")
            << QStringLiteral("{\"note\":\"\\\"") + deep + QStringLiteral("\"}") << false;
        // The two backslashes are one escaped backslash, so the quote after them does end the
        // string and the 65 brackets count. A scanner that only looked at the character before the
        // quote would get this wrong.
        QTest::newRow("escaped backslash closes it") << QStringLiteral("{\"note\":\"\\\\\",\"x\":") + deep + QStringLiteral("}")
                                                     << true;
        // There are 102 opening brackets here but the depth is 2; a counter that did not go down
        // on closing would report it as too deep.
        QTest::newRow("siblings do not add up")
            << QStringLiteral("[") + QStringLiteral("[],").repeated(100) + QStringLiteral("[]]") << false;
    }
    void nestingIsCountedOutsideStrings()
    {
        QFETCH(QString, text);
        QFETCH(bool, tooDeep);
        QCOMPARE(brisqa::sandbox::jsonNestedDeeperThan(text.toStdString(), 64), tooDeep);
    }

    void hostileRequestsPerRouteFamily_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("attack");
        QTest::addColumn<int>("status");
        const struct {
            const char *family, *method, *path;
        } routes[] = {{"auth", "POST", "/auth/v1/signin"},
                      {"sales", "POST", "/private/v1/pos"},
                      {"cashiers", "POST", "/private/v1/cashiers"},
                      {"lists", "GET", "/private/v1/items/list?search="}};
        // The status of a route that reads a body, and of one that has none (0: no such case).
        const struct {
            const char *attack;
            int status, bodilessStatus;
        } attacks[] = {{"nesting", 422, 0},
                       {"oversized", 413, 413},
                       {"chunked oversized", 413, 400},
                       {"length and chunked", 400, 400},
                       {"no length", 411, 0},
                       {"header count", 431, 431},
                       {"header size", 431, 431},
                       {"request line size", 431, 431}};
        for (const auto &r : routes) {
            for (const auto &a : attacks) {
                const int status = std::string(r.method) == "GET" ? a.bodilessStatus : a.status;
                // A status of 0 leaves the row out. The three POST routes get all eight attacks
                // and the GET route six, 30 rows in all.
                if (status)
                    QTest::newRow((std::string(r.family) + ": " + a.attack).c_str()) << r.method << r.path << a.attack << status;
            }
        }
    }
    void hostileRequestsPerRouteFamily()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, attack);
        QFETCH(int, status);
        Served served;
        Session s = served.operatorSession();
        openCashier(s);
        // Counted after openCashier, so that rows added by the set-up belong to the baseline and a
        // later difference can only come from the refused request or what follows it.
        const auto sales = served.db().scalar("SELECT COUNT(*) FROM sales");
        const auto cashiers = served.db().scalar("SELECT COUNT(*) FROM cashiers");
        const std::string m = method.toStdString(), p = path.toStdString();
        const std::string big(3 * 1024 * 1024, ' ');

        std::string request;
        if (attack == QLatin1String("nesting")) {
            const std::string body = nested(20000);
            request = head(m, p, s, "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n") + body;
        } else if (attack == QLatin1String("oversized")) {
            request = head(m, p, s, "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n") + big;
        } else if (attack == QLatin1String("chunked oversized")) {
            request = head(m, p, s, "Transfer-Encoding: chunked\r\n\r\n") + chunked(big, 64 * 1024);
        } else if (attack == QLatin1String("length and chunked")) {
            // Read one way, the rest would be taken for a second request.
            const std::string body = chunked(R"({"email":"x"})", 4), smuggled = "GET /private/v1/users/list HTTP/1.1\r\n\r\n";
            // The length covers the chunk framing too, 38 bytes for the 13-byte body in pieces of
            // 4, so each of the two headers is true of the bytes that follow.
            request = head(m, p, s, "Content-Length: " + std::to_string(body.size()) + "\r\nTransfer-Encoding: chunked\r\n\r\n")
                      + body + smuggled;
        } else if (attack == QLatin1String("no length")) {
            // Neither header that would frame a body is present, so nothing tells the server that
            // 18 more bytes belong to this request.
            request = head(m, p, s, "\r\n") + R"({"start_amount":1})";
        } else if (attack == QLatin1String("header count")) {
            // The 500 headers take only 7,890 bytes, against 64 KiB for the single header of the
            // next case, so here it is their number that stands out.
            std::string flood;
            for (int i = 0; i < 500; ++i)
                flood += "X-Flood-" + std::to_string(i) + ": 1\r\n";
            request = head(m, p, s, flood + "\r\n");
        } else if (attack == QLatin1String("header size")) {
            request = head(m, p, s, "X-Large: " + std::string(64 * 1024, 'a') + "\r\n\r\n");
        } else {
            // The remaining row is the request line size. On the list route the 64 KiB end up in
            // the search value.
            request = head(m, p + std::string(64 * 1024, 'a'), s, "\r\n");
        }
        const RawAnswer refused = exchange(served.port(), request);
        QCOMPARE(refused.status, status);
        QVERIFY(refused.body["messages"].is_array());
        QCOMPARE(served.db().scalar("SELECT COUNT(*) FROM sales"), sales);
        QCOMPARE(served.db().scalar("SELECT COUNT(*) FROM cashiers"), cashiers);

        // Everybody else is still served, on a fresh connection and on the one open before.
        QCOMPARE(served.session().signIn("ana@brisqa.test", "demo1234").status, 201);
        QCOMPARE(s.get("/private/v1/items/list?search=").status, 200);
    }

    void chunkedBodyWithinTheLimitIsRead()
    {
        Served served;
        const Session anonymous = served.session();
        const std::string body = R"({"email":"ana@brisqa.test","password":"demo1234"})";
        // The counterpart of the chunked refusals. The 49-byte body goes out as seven chunks of 7
        // that cut through keys and values, so it has to be joined before it is parsed.
        const RawAnswer a = exchange(served.port(), head("POST", "/auth/v1/signin", anonymous, "Transfer-Encoding: chunked\r\n\r\n")
                                                        + chunked(body, 7));
        QCOMPARE(a.status, 201);
        QVERIFY(a.body["content"]["user"]["token"].is_string());
    }

    // Ten clients trickling one line a second hold their connections for as long as they are
    // let; sign-in meanwhile answers promptly, and each trickler is cut off at its deadline.
    void slowClientsDoNotStarveSignIn()
    {
        // Both deadlines must stay well below the roughly 15 s that a client is ready to trickle,
        // or the clients would stop by themselves and prove nothing.
        const auto headTimeout = std::chrono::seconds(3), requestTimeout = std::chrono::seconds(5);
        Served served([&](brisqa::sandbox::Options &o) {
            o.wire.headTimeout = headTimeout;
            o.wire.requestTimeout = requestTimeout;
        });
        const Session anonymous = served.session();
        constexpr int kSlow = 10;
        // Sized before the threads start and written by each thread at its own index only, then
        // read after the joins, so no lock is needed. A status still at -1 was never filled in.
        std::vector<int> statuses(kSlow, -1);
        std::vector<Clock::duration> held(kSlow);
        std::atomic<int> connected{0};
        std::vector<std::thread> slow;
        for (int i = 0; i < kSlow; ++i) {
            slow.emplace_back([&, i] {
                const int fd = connectTo(served.port());
                const auto start = Clock::now();
                // Replaces the 15 s of connectTo, so that the peek below doubles as the one-second
                // pause between lines.
                timeval second{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
                // Even ones trickle their headers; odd ones send the head and trickle the body.
                const bool body = i % 2 == 1;
                sendAll(fd, head("POST", "/auth/v1/signin", anonymous, body ? "Content-Length: 100\r\n\r\n" : ""));
                ++connected;
                char c;
                // A negative peek means nothing has come yet, and one more line is sent; an answer
                // or a close ends the loop. MSG_PEEK leaves the byte in place, as readAnswer needs
                // the answer from its first character. Fifteen spaces at most never fill the
                // declared 100 bytes.
                for (int line = 0; line < 15 && ::recv(fd, &c, 1, MSG_PEEK) < 0; ++line)
                    sendAll(fd, body ? std::string(" ") : "X-Slow-" + std::to_string(line) + ": 1\r\n");
                timeval longer{5, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &longer, sizeof longer);
                statuses[static_cast<std::size_t>(i)] = readAnswer(fd).status;
                held[static_cast<std::size_t>(i)] = Clock::now() - start;
                ::close(fd);
            });
        }
        // Sign-in is tried only once all ten have sent their opening bytes. The 1.5 s that follow
        // are half the head deadline, so the first round meets clients that are still trickling.
        while (connected < kSlow)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));

        for (int round = 0; round < 3; ++round) {
            const auto start = Clock::now();
            QCOMPARE(served.session().signIn("ana@brisqa.test", "demo1234").status, 201);
            QVERIFY2(Clock::now() - start < std::chrono::seconds(5), "sign-in waited behind the slow clients");
        }
        for (auto &t : slow)
            t.join();
        for (int i = 0; i < kSlow; ++i) {
            QCOMPARE(statuses[static_cast<std::size_t>(i)], 408);
            // Even clients are due after 3 s and odd ones after 5 s, which with the 3 s of slack
            // allows 6 s and 8 s. A client left to run its full trickle would exceed both.
            const auto limit = i % 2 == 1 ? requestTimeout : headTimeout;
            QVERIFY(held[static_cast<std::size_t>(i)] < limit + std::chrono::seconds(3));
        }
    }
};

QTEST_GUILESS_MAIN(WireLimitsTest)
#include "test_wire_limits.moc"
