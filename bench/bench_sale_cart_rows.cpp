// Adding a row to the cart of a shown sale screen: the 300th row against the first, each
// timed from addRow until the table has taken the row, laid it out and repainted what
// changed.
//
//   bench_sale_cart_rows     prints both times and their ratio (target <= 2.00)

#include "shell/app_context.h"
#include "shell/theme.h"
#include "views/sales/sales_page.h"
#include "services/api_service.h"
#include "services/network_service.h"
#include "services/session_store.h"

#include <QApplication>
#include <QTableWidget>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

struct Client {
    Client()
    {
        settings = brisqa::Settings::defaults();
        settings.serviceBaseAddress = QStringLiteral("http://127.0.0.1:9"); // start-up loads fail at once
        api = std::make_unique<brisqa::ApiService>(store, settings);
        context = std::unique_ptr<brisqa::AppContext>(new brisqa::AppContext{settings, store, *api, network});
        store.setOperatorId(9);
        store.setOperatorName(QStringLiteral("Ana"));
    }
    brisqa::SessionStore store;
    brisqa::Settings settings;
    std::unique_ptr<brisqa::ApiService> api;
    brisqa::NetworkService network{false};
    std::unique_ptr<brisqa::AppContext> context;
};

Client *client = nullptr;

// Runs what the insertion left pending: the table's delayed layout, the geometry changes and
// the repaint of whatever became dirty.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

void addRow(int i)
{
    brisqa::SalesPage::addRow(QStringLiteral("Produto %1").arg(i), brisqa::Quantity::units(1), brisqa::Money::fromCents(500),
                              1000 + i, QStringLiteral("Product"), brisqa::Quantity::units(10),
                              false);
}

// The time of adding row number `rowNumber` to a fresh shown screen that already holds the others.
double timeRow(int rowNumber)
{
    QWidget window;
    window.resize(1600, 900);
    auto *layout = new QVBoxLayout(&window);
    auto *page = new brisqa::SalesPage(*client->context, &window);
    layout->addWidget(page);
    window.show();
    for (int i = 1; i < rowNumber; ++i)
        addRow(i);
    for (int i = 0; i < 5; ++i)
        settle();
    const auto start = Clock::now();
    addRow(rowNumber);
    settle();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (page->cartTable()->rowCount() != rowNumber)
        std::fprintf(stderr, "the table holds %d rows, not %d\n", page->cartTable()->rowCount(), rowNumber);
    return seconds;
}

double firstTotal = 0, lastTotal = 0;
int firstRuns = 0, lastRuns = 0;

void BM_FirstRow(benchmark::State &state)
{
    for (auto _ : state) {
        const double s = timeRow(1);
        state.SetIterationTime(s);
        firstTotal += s;
        ++firstRuns;
    }
}
void BM_Row300(benchmark::State &state)
{
    for (auto _ : state) {
        const double s = timeRow(300);
        state.SetIterationTime(s);
        lastTotal += s;
        ++lastRuns;
    }
}
BENCHMARK(BM_FirstRow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_Row300)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    brisqa::initResources();
    brisqa::theme::apply(app);
    Client c;
    client = &c;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (firstRuns && lastRuns) {
        const double first = firstTotal / firstRuns, last = lastTotal / lastRuns;
        std::printf("adding a cart row: first %.0f us, 300th %.0f us, ratio 300th / first: %.2f (target <= 2.00)\n",
                    first * 1e6, last * 1e6, last / first);
    }
    return 0;
}
