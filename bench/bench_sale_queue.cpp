// The queue of sales still to be sent, against the service client's own requests on loopback:
//   - a sale kept in the queue (composed and written, synced to the disk) against the same sale
//     recorded online with a back end that takes 20 ms to answer: at most 1.5x;
//   - 200 queued sales drained by the sender against the same 200 sales posted one after the
//     other by the service client (an immediate back end, so that the queue's own work shows):
//     at most 1.2x.
// Wall time: the sender and the requests wait on the network and the disk, which CPU time
// would leave out.

#include "loopback_server.h"
#include "ratio_reporter.h"
#include "services/api_service.h"
#include "services/pending_sales.h"
#include "services/sale_queue.h"
#include "services/session_store.h"
#include "services/settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using brisqa::ApiService;
using brisqa::JsonNode;
using brisqa::Money;

constexpr int kDrained = 200;

QByteArray recordedSale()
{
    const QByteArray body = R"({"content":{"sale":{"id":1}}})";
    return "HTTP/1.1 201 Created\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// A back end that records every sale, after `delayMs`.
struct Backend {
    explicit Backend(int delayMs) : settings(at(server.baseAddress()))
    {
        server.setDelayMs(delayMs);
        store.setCompanyId(1);
    }
    static brisqa::Settings at(const QString &address)
    {
        brisqa::Settings s = brisqa::Settings::defaults();
        s.serviceBaseAddress = address;
        return s;
    }
    brisqa::bench::LoopbackServer server{[](const QByteArray &) { return recordedSale(); }};
    brisqa::Settings settings; // before the client that copies it
    brisqa::SessionStore store;
    ApiService api{store, settings};
};

// A counter sale of five lines paid in two ways, as the payment screen submits it.
struct CounterSale {
    CounterSale()
    {
        for (int n = 0; n < 5; ++n)
            items << JsonNode::object({{QStringLiteral("item_type"), QStringLiteral("Product")},
                                       {QStringLiteral("item_id"), qint64(100 + n)},
                                       {QStringLiteral("price"), Money::fromCents(2590).toJson()},
                                       {QStringLiteral("qty"), 2.0},
                                       {QStringLiteral("discount"), 0.0},
                                       {QStringLiteral("subtotal"), Money::fromCents(5180).toJson()}});
        for (qint64 method : {1, 2})
            payments << JsonNode::object({{QStringLiteral("company_payment_method_id"), method},
                                          {QStringLiteral("amount"), Money::fromCents(12950).toJson()},
                                          {QStringLiteral("change"), 0},
                                          {QStringLiteral("parcels"), QStringLiteral(" ")}});
    }
    QByteArray body() const
    {
        return ApiService::saleBody(std::nullopt, total, total, Money(), 3, 9, items, payments);
    }
    brisqa::QueuedSale queued() const
    {
        brisqa::QueuedSale s;
        s.saleKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        s.cashierId = 3;
        s.total = total;
        s.queuedAt = QDateTime::currentDateTime();
        s.body = body();
        return s;
    }
    Money total = Money::fromCents(25900);
    QList<JsonNode> items;
    QList<JsonNode> payments;
};

const CounterSale &sale()
{
    static const CounterSale s;
    return s;
}

void BM_QueueSale(benchmark::State &state)
{
    Backend backend(20);
    QTemporaryDir dir;
    brisqa::PendingSales pending(backend.api, backend.store, dir.path());
    for (auto _ : state) {
        if (!pending.enqueue(sale().queued()))
            state.SkipWithError("not queued");
    }
}
BENCHMARK(BM_QueueSale)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecordOnline(benchmark::State &state)
{
    Backend backend(20);
    const CounterSale &s = sale();
    for (auto _ : state) {
        const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!QCoro::waitFor(backend.api.postSales(std::nullopt, s.total, s.total, Money(), 3, 9, s.items, s.payments, key)))
            state.SkipWithError("not recorded");
    }
}
BENCHMARK(BM_RecordOnline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Drain200(benchmark::State &state)
{
    Backend backend(0);
    QTemporaryDir dir;
    brisqa::PendingSales pending(backend.api, backend.store, dir.path());
    brisqa::SaleQueue filler(brisqa::SaleQueue::fileFor(dir.path(), 1));
    for (auto _ : state) {
        state.PauseTiming();
        for (int n = 0; n < kDrained; ++n)
            filler.add(sale().queued());
        state.ResumeTiming();
        QCoro::waitFor(pending.sendAll());
        if (filler.count() != 0)
            state.SkipWithError("not drained");
    }
}
BENCHMARK(BM_Drain200)->Unit(benchmark::kMillisecond)->UseRealTime();

QCoro::Task<int> postOneByOne(ApiService &api, QList<QByteArray> bodies)
{
    int recorded = 0;
    for (const QByteArray &body : bodies)
        recorded += co_await api.postSaleBody(body, QUuid::createUuid().toString(QUuid::WithoutBraces)) > 0 ? 1 : 0;
    co_return recorded;
}

void BM_Post200(benchmark::State &state)
{
    Backend backend(0);
    for (auto _ : state) {
        state.PauseTiming();
        QList<QByteArray> bodies;
        for (int n = 0; n < kDrained; ++n)
            bodies << sale().body();
        state.ResumeTiming();
        if (QCoro::waitFor(postOneByOne(backend.api, bodies)) != kDrained)
            state.SkipWithError("not recorded");
    }
}
BENCHMARK(BM_Post200)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    brisqa::bench::printRatio(reporter, "BM_QueueSale", "BM_RecordOnline", "queued sale / sale recorded online (20 ms back end)",
                              "at most 1.5x");
    brisqa::bench::printRatio(reporter, "BM_Drain200", "BM_Post200", "200 sales drained / 200 sales posted one by one",
                              "at most 1.2x");
    return 0;
}
