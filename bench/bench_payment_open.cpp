// Opening the payment screen (constructed, shown and laid out) for a cart of 300 rows against
// a cart of one row. Prints the ratio of the two; the large cart should cost less than twice
// the small one.

#include "models/sale_cart.h"
#include "views/sales/sales_modal.h"

#include <QApplication>
#include <QLayout>

#include "bench_context.h"
#include "widget_ratio_main.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Client {
    brisqa::bench::BenchContext app{QStringLiteral("http://127.0.0.1:9")}; // nothing answers: no methods arrive
};

Client &client()
{
    static Client c;
    return c;
}

void openPayment(benchmark::State &state, int rows)
{
    brisqa::SaleCart cart;
    for (int i = 0; i < rows; ++i) {
        cart.addRow(QStringLiteral("Item %1").arg(i), brisqa::Quantity::units(1 + i % 3),
                    brisqa::Money::fromCents(1000 + 100 * i), 1000 + i, QStringLiteral("Product"),
                    brisqa::Quantity::units(100), false);
        if (i % 4 == 0)
            cart.setDiscount(i, brisqa::Money::fromCents(100), QString());
    }
    for (auto _ : state) {
        auto modal = std::make_unique<brisqa::SalesModal>(client().app.context, [] {}, &cart, 9, 9, 1, std::nullopt);
        modal->show();
        modal->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(modal->ledger().totalDue().cents());
        modal.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_OpenPaymentOneRow(benchmark::State &state)
{
    openPayment(state, 1);
}
BENCHMARK(BM_OpenPaymentOneRow)->Unit(benchmark::kMillisecond);

void BM_OpenPayment300Rows(benchmark::State &state)
{
    openPayment(state, 300);
}
BENCHMARK(BM_OpenPayment300Rows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return brisqa::bench::widgetRatioMain(argc, argv, "BM_OpenPayment300Rows", "BM_OpenPaymentOneRow",
                                          "payment screen, 300 rows / 1 row (CPU time)", "target: under 2.00x");
}
