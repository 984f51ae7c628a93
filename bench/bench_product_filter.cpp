// One keystroke in the product search of a catalogue of 20,000 products: the screen's filter
// (the kept products handed to its paged table, the first page's rows laid out with their
// pictures and buttons) against a bare loop that lowers each name and looks for the lowered
// text in it, over the same names and the same keystrokes. Prints the ratio of the two; a
// keystroke should cost at most 1.5 times the bare loop.

#include "models/name_index.h"
#include "views/inventory/products.h"

#include <QApplication>
#include <QLayout>

#include <QCoroSignal>
#include <QCoroTask>

#include "bench_context.h"
#include "loopback_server.h"
#include "widget_ratio_main.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kProducts = 20000;

// Names like a salon's catalogue: a kind, a brand-ish word and a size, some with accents.
QString nameOf(int i)
{
    static const char *const kinds[] = {"Shampoo", "Condicionador", "Máscara", "Óleo", "Creme", "Esmalte",
                                        "Coloração", "Pó descolorante", "Água oxigenada", "Café"};
    static const char *const words[] = {"Hidratação", "Nutrição", "Reconstrução", "Brilho", "Cachos",
                                        "Liso", "Matizador", "Antiqueda", "Detox", "Verão"};
    return QString::fromUtf8(kinds[i % 10]) + QLatin1Char(' ') + QString::fromUtf8(words[(i / 10) % 10])
        + QStringLiteral(" %1 ml").arg(100 + i % 400);
}

QByteArray productsBody()
{
    QByteArray list;
    for (int i = 0; i < kProducts; ++i) {
        list += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i + 1) + R"(,"name":")" + nameOf(i).toUtf8()
            + R"(","available":)" + QByteArray::number(i % 50) + R"(,"price":"12.50","photo":null,"minimum_quantity":2})";
    }
    return R"({"content":[)" + list + "]}";
}

// What the operator types, letter by letter, then clears.
const QStringList &keystrokes()
{
    static const QStringList texts{QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("cac"), QStringLiteral("cach"),
                                   QStringLiteral("CACHOS"), QStringLiteral("m"), QStringLiteral("má"), QStringLiteral("más"),
                                   QStringLiteral("zz"), QString()};
    return texts;
}

struct Client {
    brisqa::bench::LoopbackServer server{[](const QByteArray &) {
        static const QByteArray answer = brisqa::bench::LoopbackServer::jsonAnswer(productsBody(), true);
        return answer;
    }};
    brisqa::bench::BenchContext app{server.baseAddress()};
};

Client &client()
{
    static Client c;
    return c;
}

QCoro::Task<std::unique_ptr<brisqa::inventory::Products>> openPage()
{
    auto page = std::make_unique<brisqa::inventory::Products>(client().app.context);
    page->resize(1280, 700);
    page->show();
    if (page->allProducts().isEmpty())
        co_await qCoro(page.get(), &brisqa::inventory::Products::productsLoaded);
    co_return page;
}

// Everything the keystroke left for the event loop: layout, the old cells' deletion and the
// repaint of the page (a queue left to grow would cost more at each turn than a real loop does).
void settle(QWidget *page)
{
    page->layout()->activate();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_BareLowerContains(benchmark::State &state)
{
    QStringList names;
    for (int i = 0; i < kProducts; ++i)
        names << nameOf(i);
    qsizetype k = 0;
    for (auto _ : state) {
        const QString needle = keystrokes().at(k++ % keystrokes().size()).toLower();
        qsizetype found = 0;
        for (const QString &name : names)
            found += name.toLower().contains(needle);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareLowerContains)->Unit(benchmark::kMillisecond);

// The search alone, without the table: what the names lowered once save.
void BM_NameIndexOnly(benchmark::State &state)
{
    QList<QString> names;
    for (int i = 0; i < kProducts; ++i)
        names << nameOf(i);
    const brisqa::NameIndex index(names);
    qsizetype k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(index.matching(keystrokes().at(k++ % keystrokes().size())));
}
BENCHMARK(BM_NameIndexOnly)->Unit(benchmark::kMillisecond);

void BM_ProductsKeystroke(benchmark::State &state)
{
    std::unique_ptr<brisqa::inventory::Products> page = QCoro::waitFor(openPage());
    if (page->allProducts().size() != kProducts) {
        state.SkipWithError("the products did not arrive");
        return;
    }
    settle(page.get());
    qsizetype k = 0;
    for (auto _ : state) {
        page->filterProducts(keystrokes().at(k++ % keystrokes().size()));
        settle(page.get());
    }
}
BENCHMARK(BM_ProductsKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return brisqa::bench::widgetRatioMain(argc, argv, "BM_ProductsKeystroke", "BM_BareLowerContains",
                                          "product search keystroke / bare lower-case contains loop (CPU time)", "target: at most 1.50x");
}
