// One service GET over loopback (a 20-product JSON answer from an in-process server) through the
// service client's own exchange — a connection per request, written once — against the same
// GET through QNetworkAccessManager, with its kept-alive connections and with a new connection
// per request. Prints the ratios of their wall times: QNetworkAccessManager does its HTTP work
// on a thread of its own, which the CPU time of the benchmark thread would leave out.

#include "loopback_server.h"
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

// Answers every request with the same JSON: 20 products.
struct Products {
    Products()
    {
        QByteArray body = "{\"content\":[";
        for (int n = 0; n < 20; ++n)
            body += (n ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(n) + R"(,"name":"Corte feminino","amount":"120.00","stock":"12","active":true,"pad":"0123456789012345678901234567890123456789"})";
        body += "]}";
        answer = brisqa::bench::LoopbackServer::jsonAnswer(body);
    }
    QUrl url() const { return QUrl(server.baseAddress() + QStringLiteral("/private/v1/products/list")); }

    QByteArray answer;
    brisqa::bench::LoopbackServer server{[this](const QByteArray &) { return answer; }};
};

Products &server()
{
    static Products s;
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
