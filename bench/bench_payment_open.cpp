// Opening the payment screen (constructed, shown and laid out) for a cart of 300 rows against
// a cart of one row. Prints the ratio of the two; the large cart should cost less than twice
// the small one.

#include "app/models/sale_cart.h"
#include "app/routes/app_context.h"
#include "app/views/sales/sales_modal.h"
#include "services/api_service.h"
#include "services/network_service.h"
#include "services/session_store.h"

#include <QApplication>
#include <QLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

struct Client {
    Client()
    {
        brisqa::Settings settings = brisqa::Settings::defaults();
        settings.serviceBaseAddress = QStringLiteral("http://127.0.0.1:9"); // nothing answers: no methods arrive
        api = std::make_unique<brisqa::ApiService>(store, settings);
        context = std::unique_ptr<brisqa::AppContext>(new brisqa::AppContext{settings, store, *api, network});
    }
    brisqa::SessionStore store;
    brisqa::NetworkService network{false};
    std::unique_ptr<brisqa::ApiService> api;
    std::unique_ptr<brisqa::AppContext> context;
};

Client &client()
{
    static Client c;
    return c;
}

void BM_OpenPayment(benchmark::State &state)
{
    brisqa::SaleCart cart;
    for (int i = 0; i < state.range(0); ++i) {
        cart.addRow(QStringLiteral("Item %1").arg(i), 1 + i % 3, 10.0 + i, 1000 + i, QStringLiteral("Product"), 100, false);
        if (i % 4 == 0)
            cart.setDiscount(i, 1.0, QString());
    }
    for (auto _ : state) {
        auto modal = std::make_unique<brisqa::SalesModal>(*client().context, [] {}, &cart, 9, 9, 1, std::nullopt);
        modal->show();
        modal->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(modal->totalPrice());
        modal.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_OpenPayment)->Arg(1)->Arg(300)->Unit(benchmark::kMillisecond);

// Keeps the CPU time of each run so that main can print the ratio. CPU time, not wall time:
// the machines that run this are shared.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto one = reporter.times.find("BM_OpenPayment/1");
    const auto many = reporter.times.find("BM_OpenPayment/300");
    if (one != reporter.times.end() && many != reporter.times.end() && one->second > 0)
        std::printf("payment screen, 300 rows / 1 row (CPU time): %.2fx (target: under 2.00x)\n", many->second / one->second);
    return 0;
}
