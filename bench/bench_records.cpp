// Reading the catalogue answer (10,000 items) into records, against the bare JSON parse of the
// same bytes. Prints the ratio of the two; records should cost at most twice the parse.

#include "models/item.h"
#include "ratio_reporter.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int itemCount = 10000;

// Adds the quotes but escapes nothing, so the text must hold no quotes, backslashes or control
// characters; the generated names and types hold none.
QByteArray quoted(const QByteArray &text)
{
    return '"' + text + '"';
}

// A combo component as the catalogue sends it.
QByteArray component(int n)
{
    // Quantity and price are sent as text. For n = 123 the item_id is 861 and the price "33.00".
    return "{\"id\":" + QByteArray::number(n) + ",\"item_id\":" + QByteArray::number(n * 7)
        + ",\"item_type\":\"Service\",\"item_name\":\"Componente " + QByteArray::number(n)
        + "\",\"qty\":\"1\",\"price\":\"" + QByteArray::number(10 + n % 50) + ".00\"}";
}

// The answer of the catalogue list with every field, deterministic: products (some weighed,
// stock as text or number), services (price under "amount", text or number) and combos with
// two to four components.
QByteArray catalogueAnswer()
{
    QByteArray out = "{\"content\":[";
    for (int n = 0; n < itemCount; ++n) {
        if (n)
            out += ',';
        // The kinds take turns: n = 0 is a product, 1 a service, 2 a combo, 3 a product again.
        const int kind = n % 3;
        const QByteArray type = kind == 0 ? "Product" : kind == 1 ? "Service" : "Combo";
        out += "{\"id\":" + QByteArray::number(n + 1);
        out += ",\"name\":" + quoted(type + " número " + QByteArray::number(n));
        out += ",\"type\":" + quoted(type);
        // Odd n sends the stock as text, even n as a number: n = 5 gives "5.5" and n = 98 gives 9.
        if (n % 2)
            out += ",\"available\":\"" + QByteArray::number(n % 97) + ".5\"";
        else
            out += ",\"available\":" + QByteArray::number(n % 89);
        // One service in four has a numeric amount: n = 1 gives 26.75, while n = 4 and n = 7 give
        // the texts "29.00" and "32.00". Services have a null price, the other kinds a null
        // amount.
        if (kind == 1 && n % 4 == 1)
            out += ",\"amount\":" + QByteArray::number(25 + n % 30) + ".75,\"price\":null";
        else if (kind == 1)
            out += ",\"amount\":\"" + QByteArray::number(25 + n % 30) + ".00\",\"price\":null";
        else
            out += ",\"price\":\"" + QByteArray::number(5 + n % 200) + ".90\",\"amount\":null";
        out += ",\"origin_id\":" + QByteArray::number(n % 3);
        out += ",\"photo\":\"https://cdn.example.com/items/" + QByteArray::number(n) + ".png\"";
        out += ",\"ncm_id\":\"33051000\",\"cfop\":\"5102\",\"unit_id\":\"UN\"";
        out += ",\"csosn_id\":\"102\",\"pis_id\":\"49\",\"cofins_id\":\"49\"";
        // True when n is divisible by both 3 and 10, so for n = 0, 30, 60 and so on.
        out += ",\"capture_weight_on_scale\":" + QByteArray(kind == 0 && n % 10 == 0 ? "true" : "false");
        if (kind == 2) {
            out += ",\"items\":[";
            const int parts = 2 + n % 3;
            // Component ids start at n * 4, so combos share none as long as a combo has at most
            // four parts; the combo at n = 5 starts at 20.
            for (int c = 0; c < parts; ++c)
                out += (c ? "," : "") + component(n * 4 + c);
            out += ']';
        } else {
            out += ",\"items\":null";
        }
        out += '}';
    }
    out += "]}";
    return out;
}

const QByteArray &answer()
{
    // Built on the first call and kept. main makes that call when it prints the size, so the
    // composition falls outside the timed loops.
    static const QByteArray bytes = catalogueAnswer();
    return bytes;
}

void BM_Parse(benchmark::State &state)
{
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(answer());
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * answer().size());
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

// Repeats the whole parse of BM_Parse and then builds the records, so a ratio of 2.00 means the
// records cost as much as the parse itself.
void BM_ParseIntoRecords(benchmark::State &state)
{
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(answer());
        QList<brisqa::Item> items = brisqa::Item::listFromJson(doc.object().value(u"content"));
        // A list that lost items would be quicker to build and make the ratio look better than it
        // is.
        if (items.size() != itemCount)
            state.SkipWithError("wrong item count");
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(state.iterations() * answer().size());
}
BENCHMARK(BM_ParseIntoRecords)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left is a mistyped or
    // unsupported argument.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("catalogue answer: %d items, %lld bytes\n", itemCount, qlonglong(answer().size()));
    // Collects the time of each benchmark under its name, for the lookups after the run.
    brisqa::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto parse = reporter.times.find("BM_Parse");
    const auto records = reporter.times.find("BM_ParseIntoRecords");
    // A benchmark filter on the command line can leave either result out, and the ratio is then
    // not printed; the test for a positive time avoids dividing by zero.
    if (parse != reporter.times.end() && records != reporter.times.end() && parse->second > 0)
        std::printf("records / bare parse (CPU time): %.2fx (target: at most 2.00x)\n", records->second / parse->second);
    return 0;
}
