// Opening the sales history (the page built in the window, its day's sales and professionals
// loaded over loopback, the first page of the table laid out) for a day of 25 sales
// of 10 lines each, against the bare getSales round trip of the same answer with its JSON read
// into records. Prints the ratio of the two; opening the page should cost at most 1.5 times the
// request it waits for.

#include "controllers/cfe_cancellation.h"
#include "views/sales_history/sales_show.h"

#include <QApplication>
#include <QLayout>
#include <QVBoxLayout>

#include <QCoroSignal>
#include <QCoroTask>

#include "bench_context.h"
#include "loopback_server.h"
#include "widget_ratio_main.h"

#include <benchmark/benchmark.h>

#include <memory>

// The page never cancels a sale here; the fiscal flows define the SAT step in the application.
QCoro::Task<> brisqa::cancelCfe(AppContext &, Sale &, const QString &)
{
    co_return;
}

namespace {

QByteArray salesBody()
{
    QByteArray sales;
    const QByteArray xml = "<CFe><infCFe versao=\\\"0.08\\\">" + QByteArray(1500, 'x') + "</infCFe></CFe>";
    for (int s = 1; s <= 25; ++s) {
        QByteArray items;
        for (int i = 0; i < 10; ++i) {
            items += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(s * 100 + i)
                + R"(,"qty":"1.0","item_type":")" + (i % 3 ? "Product" : "Service") + R"(","item_name":"Shampoo hidratante )"
                + QByteArray::number(i) + R"(","item_id":)" + QByteArray::number(500 + i)
                + R"(,"price":"12.50","subtotal":"12.50","discount":"0.00","measurement_id":"UNID","ncm_id":"33051000","cfop":"5102"})";
        }
        sales += (s > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(s)
            + R"(,"created_at":"2026-12-15T10:05:33.000Z","status":"DONE","total":125.0,"subtotal":125.0,"discount":0.0,"sale_items":[)"
            + items + R"(],"sale_payments":[{"id":1,"amount":"125.00","parcels":3,"payment_method_name":"Cartão de Crédito","nsu":"004512"}],)"
            + R"("customer":{"id":2,"short_name":"Carla Souza","federal_tax_id":"12345678909"},"cashier":{"id":5},)"
            + R"("salesman":{"id":3,"name":"Bruno Vendedor"})" + (s % 2 ? R"(,"authorization_xml":")" + xml + "\"" : QByteArray())
            + "}";
    }
    return R"({"content":{"total":3125.0,"sales":[)" + sales + "]}}";
}

// Answers the sales list with the day's sales and every other request (the professionals) with
// one user, one connection per request like the service client's.
QByteArray answerFor(const QByteArray &head)
{
    static const QByteArray sales = brisqa::bench::LoopbackServer::jsonAnswer(salesBody(), true);
    static const QByteArray other = brisqa::bench::LoopbackServer::jsonAnswer(R"({"content":[{"id":3,"name":"Bruno Vendedor"}]})", true);
    return head.startsWith("GET /private/v1/sales/list") ? sales : other;
}

struct Client {
    Client()
    {
        app.store.setCashierId(5); // the day's sales are of the open cashier: every row can be cancelled
    }
    brisqa::bench::LoopbackServer server{answerFor};
    brisqa::bench::BenchContext app{server.baseAddress()};
};

Client &client()
{
    static Client c;
    return c;
}

// The window the page opens in: in the client the history replaces the body of a home page
// that is already on screen, so the window itself is made and shown once.
QWidget &host()
{
    static QWidget *window = [] {
        auto *w = new QWidget;
        w->resize(1280, 700);
        new QVBoxLayout(w);
        w->show();
        return w;
    }();
    return *window;
}

QCoro::Task<qsizetype> openPage()
{
    auto page = std::make_unique<brisqa::SalesShow>(client().app.context, &host());
    host().layout()->addWidget(page.get());
    page->show();
    // Neither list is empty once loaded, and neither arrives before the first wait.
    if (page->sales().isEmpty())
        co_await qCoro(page.get(), &brisqa::SalesShow::salesLoaded);
    if (page->professionals().isEmpty())
        co_await qCoro(page.get(), &brisqa::SalesShow::professionalsLoaded);
    page->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    co_return page->sales().size();
}

QCoro::Task<qsizetype> fetchSales()
{
    const QList<brisqa::Sale> sales = co_await client().app.api.getSales(QDateTime(QDate(2026, 12, 15), QTime(0, 0)), std::nullopt);
    co_return sales.size();
}

void check(benchmark::State &state, qsizetype count)
{
    if (count != 25)
        state.SkipWithError("the day's sales did not arrive");
}

void BM_GetSalesRoundTrip(benchmark::State &state)
{
    for (auto _ : state)
        check(state, QCoro::waitFor(fetchSales()));
}
BENCHMARK(BM_GetSalesRoundTrip)->Unit(benchmark::kMillisecond);

void BM_OpenSalesHistory(benchmark::State &state)
{
    for (auto _ : state) {
        check(state, QCoro::waitFor(openPage()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_OpenSalesHistory)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return brisqa::bench::widgetRatioMain(argc, argv, "BM_OpenSalesHistory", "BM_GetSalesRoundTrip",
                                          "sales history open / getSales round trip (CPU time)", "target: at most 1.50x");
}
