// The two paper documents of a 200-item sale: the receipt without fiscal value (from its
// receipt map) and the CF-e extract (from the issued CF-e text, read into its view).
#include "printing/escpos/fiscal_document.h"
#include "printing/escpos/receipt_layout.h"
#include "services/xml_map_reader.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace brisqa;

namespace {

// The totals in both documents are literals, so changing this count leaves them as they are.
constexpr int itemCount = 200;
const QDateTime printedAt(QDate(2026, 3, 5), QTime(14, 7, 9));

// Builds the same items for both documents; the CF-e form also carries indRegra, which the receipt
// form leaves out by filling %3 with an empty string. Item 1 has a unit price of 11.90, a discount
// of 1.00 and a vItem of 10.90.
QString items(bool receipt)
{
    QString out;
    for (int i = 1; i <= itemCount; ++i) {
        out += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%1</cProd><xProd>ESCOVA PROGRESSIVA LONGA %1</xProd>"
                              "<qCom>1.0000</qCom><vUnCom>%2.90</vUnCom><vDesc>1.00</vDesc>%3<vItem>%4.90</vItem></prod></det>")
                   .arg(i)
                   .arg(i + 10)
                   .arg(receipt ? QString() : QStringLiteral("<indRegra>A</indRegra>"))
                   .arg(i + 9);
    }
    return out;
}

// Unlike the CF-e, this text names its payments in words and has the customer's CPF. Its amounts
// agree: 22100.0 less 200.0 is 21900.0, paid as 900.00 and 21000.00.
QString receiptXml()
{
    return QStringLiteral("<Cupom><infCFe versaoDadosEnt=\"0.07\"><emit><CNPJ>08723218000186</CNPJ>"
                          "<full_address>Rua das Flores, 120</full_address><phone>11987654321</phone>"
                          "<company>Salao Bela Vista</company></emit><dest><CPF>12345678909</CPF></dest>%1"
                          "<total><vProd>22100.0</vProd><vDesc>200.0</vDesc><vNF>21900.0</vNF></total>"
                          "<pgto><MP><cMP>Dinheiro</cMP><vMP>900.00</vMP></MP><MP><cMP>PIX</cMP><vMP>21000.00</vMP></MP></pgto>"
                          "</infCFe></Cupom>")
        .arg(items(true));
}

QString cfeXml()
{
    // The two-argument form of arg fills both places in one pass, so inserted text is not searched
    // again for place markers.
    return QStringLiteral("<CFe><infCFe Id=\"CFe35260308723218000186599000040190001231234560\" versao=\"0.07\">"
                          "<ide><nCFe>000123</nCFe><assinaturaQRCODE>%1</assinaturaQRCODE><numeroCaixa>001</numeroCaixa></ide>"
                          "<emit><CNPJ>08723218000186</CNPJ><xNome>SALAO BELA VISTA LTDA</xNome><enderEmit>"
                          "<xLgr>RUA DAS FLORES</xLgr><nro>120</nro></enderEmit></emit><dest/>%2"
                          "<total><ICMSTot><vProd>22100.00</vProd><vDesc>200.00</vDesc><vOutro>0.00</vOutro></ICMSTot>"
                          "<vCFe>21900.00</vCFe></total><pgto><MP><cMP>01</cMP><vMP>900.00</vMP></MP>"
                          "<MP><cMP>17</cMP><vMP>21000.00</vMP></MP><vTroco>0.00</vTroco></pgto></infCFe></CFe>")
        .arg(QString(344, u'Q'), items(false));
}

void receipt(benchmark::State &state)
{
    // The map is read before the loop, so only the layout is timed. The CF-e benchmark reads its
    // text in each iteration, so the two times do not cover the same work.
    const QVariantMap map = xmlmap::read(receiptXml());
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray doc = escpos::receiptDocument(map, printedAt);
        benchmark::DoNotOptimize(doc.constData());
        bytes += doc.size();
    }
    state.SetBytesProcessed(bytes);
    // Taken after the loop, when the iteration count is final; it gives the average document size,
    // while SetBytesProcessed gives bytes per second.
    state.counters["bytes/doc"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void cfeExtract(benchmark::State &state)
{
    const QString xml = cfeXml();
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto view = escpos::readFiscalDocument(xml);
        // Returning here ends the loop, which SkipWithError alone does not do, and leaves the
        // counters unset for a failed run.
        if (!view) {
            state.SkipWithError("the CF-e did not read");
            return;
        }
        const QByteArray doc = escpos::fiscalDocument(*view, printedAt);
        benchmark::DoNotOptimize(doc.constData());
        bytes += doc.size();
    }
    state.SetBytesProcessed(bytes);
    state.counters["bytes/doc"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

} // namespace

// Receipt: receipt map -> ESC/POS. CF-e extract: CF-e text -> view -> ESC/POS.
BENCHMARK(receipt)->Name("receipt_200_items")->Unit(benchmark::kMicrosecond);
BENCHMARK(cfeExtract)->Name("cfe_extract_200_items")->Unit(benchmark::kMicrosecond);

// Expands to main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
