// Fiscal XML of a 200-item sale: composing the CF-e sale data and the receipt XML, and the
// whole SAT round trip through the emulated SAT library (compose, issue, read the CF-e back).

#include "models/sale.h"
#include "services/cupom_service.h"
#include "services/nfc_service.h"
#include "services/sat_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace brisqa;

namespace {

Sale bigSale(int products)
{
    Sale sale;
    sale.id = 1;
    sale.customerTaxId = QStringLiteral("123.456.789-09");
    sale.customerName = QStringLiteral("Maria");
    double total = 0;
    for (int i = 0; i < products; ++i) {
        SaleItem item;
        item.itemType = QStringLiteral("Product");
        item.itemId = 1000 + i;
        // The ampersand is markup in XML, so composing the text has to escape it in each name.
        item.itemName = QStringLiteral("PRODUTO %1 & CIA").arg(i);
        item.qty = 1 + i % 3;
        item.amount = 9.9 + i;
        item.discount = i % 5 == 0 ? 0.5 : 0.0;
        // The item's subtotal stays gross; its discount comes off only in the running total.
        item.subtotal = item.qty * item.amount;
        item.ncmId = QStringLiteral("33051000");
        item.cfop = QStringLiteral("5102");
        item.originId = 0;
        item.csosnId = QStringLiteral("102");
        item.pisId = QStringLiteral("07");
        item.cofinsId = QStringLiteral("07");
        total += item.subtotal - item.discount;
        sale.saleItems << item;
    }
    SalePayment payment;
    payment.amount = total + 1;
    payment.sefazID = QStringLiteral("1");
    payment.paymentMethodName = QStringLiteral("Dinheiro");
    sale.salePayments << payment;
    sale.subtotal = sale.total = total;
    return sale;
}

Company company()
{
    Company c;
    c.envId = 2;
    c.satActivationCode = QStringLiteral("12345678");
    c.fullAddress = QStringLiteral("Rua A, 1");
    c.phoneNumber = QStringLiteral("11987654321");
    return c;
}

void BM_CfeSaleXml200(benchmark::State &state)
{
    const Sale sale = bigSale(200);
    const NfcService nfc(company(), Settings::defaults());
    // Measured once before the loop, in UTF-8 bytes, so the conversion is not timed; the sale is
    // constant, and this size times the iterations gives the throughput.
    const qint64 size = nfc.saleXml(sale).toUtf8().size();
    for (auto _ : state)
        benchmark::DoNotOptimize(nfc.saleXml(sale));
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_CfeSaleXml200)->Unit(benchmark::kMicrosecond);

void BM_ReceiptXml200(benchmark::State &state)
{
    const Sale sale = bigSale(200);
    const CupomService cupom(company(), Settings::defaults());
    const qint64 size = cupom.saleXml(sale).toUtf8().size();
    for (auto _ : state)
        benchmark::DoNotOptimize(cupom.saleXml(sale));
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ReceiptXml200)->Unit(benchmark::kMicrosecond);

void BM_SatRoundTrip(benchmark::State &state)
{
    // Declared before the SatService, so the directory is removed only after the service is
    // destroyed. The dlls folder must exist before the copy, as QFile::copy creates no
    // directories.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("dlls"));
    QFile::copy(QStringLiteral(BRISQA_SAT_EMULATOR_PATH), dir.filePath(QStringLiteral("dlls/SAT_EMULADOR.so")));
    const Sale sale = bigSale(int(state.range(0)));
    const NfcService nfc(company(), Settings::defaults());
    SatService sat(QStringLiteral("EMULADOR"), company(), Settings::defaults(), dir.filePath(QStringLiteral("dlls")));
    qint64 bytes = 0;
    for (auto _ : state) {
        // The sale XML is composed inside the timed loop, and waitFor runs an event loop until the
        // answer is there.
        const SatAnswer answer = QCoro::waitFor(sat.enviarDados(QStringLiteral("12345678"), nfc.saleXml(sale)));
        // Any code but 06000 counts as a refusal. The break is needed because SkipWithError does
        // not leave the loop by itself.
        if (answer.value(u"EEEEE") != QStringLiteral("06000")) {
            state.SkipWithError("the emulator refused the sale");
            break;
        }
        const CfeInfo info = NfcService::getInfo(*answer.arquivoCFeBase64());
        bytes += info.xml.size();
        benchmark::DoNotOptimize(info);
    }
    state.SetBytesProcessed(bytes);
}
// One item against 200 separates the fixed cost of a round trip from the cost that grows with the
// items.
BENCHMARK(BM_SatRoundTrip)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Must exist before the benchmarks run, since waitFor needs an application for its event loop.
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
