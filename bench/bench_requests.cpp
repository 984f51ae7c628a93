// One service GET over loopback (a 20-product JSON answer from an in-process server) through the
// service client's own exchange — a connection per request, written once — against the same
// GET through QNetworkAccessManager, with its kept-alive connections and with a new connection
// per request. Prints the ratios of their wall times: QNetworkAccessManager does its HTTP work
// on a thread of its own, which the CPU time of the benchmark thread would leave out.

#include "ratio_reporter.h"
#include "services/http_client.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>

#include <QCoroNetworkReply>
#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Answers every request with the same JSON; closes the connection when the request asks for it.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        QByteArray body = "{\"content\":[";
        for (int n = 0; n < 20; ++n)
            body += (n ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(n) + R"(,"name":"Corte feminino","amount":"120.00","stock":"12","active":true,"pad":"0123456789012345678901234567890123456789"})";
        body += "]}";
        m_answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    m_pending.erase(socket);
                    socket->deleteLater();
                });
                QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/private/v1/products/list").arg(m_server.serverPort())); }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        for (qsizetype end = pending.indexOf("\r\n\r\n"); end >= 0; end = pending.indexOf("\r\n\r\n")) {
            const bool close = pending.left(end).toLower().contains("connection: close");
            pending.remove(0, end + 4);
            socket->write(m_answer);
            if (close) {
                socket->disconnectFromHost();
                return;
            }
        }
    }

    QTcpServer m_server;
    QByteArray m_answer;
    std::map<QTcpSocket *, QByteArray> m_pending;
};

LoopbackServer &server()
{
    static LoopbackServer s;
    return s;
}

QCoro::Task<qint64> ownExchange()
{
    brisqa::HttpRequest request;
    request.method = "GET";
    request.url = server().url();
    request.headers = {{"Content-Type", "application/json"}, {"X-Origin", "PDV_DESKTOP"}};
    request.answerLimit = 1 << 20;
    static brisqa::HttpClient client;
    const brisqa::HttpAnswer answer = co_await client.send(request);
    co_return answer.body.size();
}

QCoro::Task<qint64> managerExchange(QNetworkAccessManager &network, bool newConnection)
{
    QNetworkRequest request(server().url());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("X-Origin", "PDV_DESKTOP");
    if (newConnection)
        request.setRawHeader("Connection", "close");
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    co_await reply.get();
    co_return reply->readAll().size();
}

void check(benchmark::State &state, qint64 size)
{
    if (size <= 0)
        state.SkipWithError("no answer");
}

void BM_OwnExchange(benchmark::State &state)
{
    for (auto _ : state)
        check(state, QCoro::waitFor(ownExchange()));
}
BENCHMARK(BM_OwnExchange)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_NetworkManagerKeptAlive(benchmark::State &state)
{
    QNetworkAccessManager network;
    for (auto _ : state)
        check(state, QCoro::waitFor(managerExchange(network, false)));
}
BENCHMARK(BM_NetworkManagerKeptAlive)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_NetworkManagerNewConnection(benchmark::State &state)
{
    QNetworkAccessManager network;
    for (auto _ : state)
        check(state, QCoro::waitFor(managerExchange(network, true)));
}
BENCHMARK(BM_NetworkManagerNewConnection)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    brisqa::bench::RatioReporter reporter(brisqa::bench::RatioReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto own = reporter.times.find("BM_OwnExchange");
    for (const char *other : {"BM_NetworkManagerKeptAlive", "BM_NetworkManagerNewConnection"}) {
        const auto it = reporter.times.find(other);
        if (own != reporter.times.end() && it != reporter.times.end() && it->second > 0)
            std::printf("own exchange / %s (wall time): %.2fx\n", other, own->second / it->second);
    }
    return 0;
}
