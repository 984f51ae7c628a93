// The receipt preview of a 40-item CF-e extract: drawing it (the bytes read back into paper,
// the paper drawn as the 576-dot image the dialog shows) against building it (the issued CF-e
// read into its view, the view laid out as ESC/POS). Prints the ratio of their CPU times.
#include "widget_ratio_main.h"

#include "printing/escpos/escpos_reader.h"
#include "printing/escpos/fiscal_document.h"
#include "views/printing/paper_painter.h"

#include <QString>

using namespace brisqa;

namespace {

// Sets only the number of det elements; the totals and payments in cfeXml are literals and do not
// follow it.
constexpr int itemCount = 40;
// A fixed time keeps the printed bytes the same from run to run.
const QDateTime printedAt(QDate(2026, 3, 5), QTime(14, 7, 9));

QString cfeXml()
{
    QString items;
    // Item i costs i + 10.90 less 1.00, so item 1 is 11.90 with a vItem of 10.90.
    for (int i = 1; i <= itemCount; ++i)
        items += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%1</cProd><xProd>ESCOVA PROGRESSIVA LONGA %1</xProd>"
                                "<qCom>1.0000</qCom><vUnCom>%2.90</vUnCom><vDesc>1.00</vDesc><indRegra>A</indRegra>"
                                "<vItem>%3.90</vItem></prod></det>")
                     .arg(i)
                     .arg(i + 10)
                     .arg(i + 9);
    // The amounts agree among themselves: 1340.00 less 40.00 is 1300.00, paid as 300.00 and
    // 1000.00. The text for %1 repeats the Id without its CFe prefix, then the time of printedAt
    // and the total; with the 344 filler letters it is 413 characters long.
    return QStringLiteral("<CFe><infCFe Id=\"CFe35260308723218000186599000040190001231234560\" versao=\"0.07\">"
                          "<ide><nCFe>000123</nCFe><assinaturaQRCODE>%1</assinaturaQRCODE><numeroCaixa>001</numeroCaixa></ide>"
                          "<emit><CNPJ>08723218000186</CNPJ><xNome>SALAO BELA VISTA LTDA</xNome><enderEmit>"
                          "<xLgr>RUA DAS FLORES</xLgr><nro>120</nro></enderEmit></emit><dest/>%2"
                          "<total><ICMSTot><vProd>1340.00</vProd><vDesc>40.00</vDesc><vOutro>0.00</vOutro></ICMSTot>"
                          "<vCFe>1300.00</vCFe></total><pgto><MP><cMP>01</cMP><vMP>300.00</vMP></MP>"
                          "<MP><cMP>17</cMP><vMP>1000.00</vMP></MP><vTroco>0.00</vTroco></pgto></infCFe></CFe>")
        .arg(QStringLiteral("35260308723218000186599000040190001231234560|20260305140709|1300.00||") + QString(344, u'Q'),
             items);
}

// Times reading and layout together; the XML is composed once, outside the loop.
void build(benchmark::State &state)
{
    const QString xml = cfeXml();
    for (auto _ : state) {
        const auto view = escpos::readFiscalDocument(xml);
        if (!view) {
            state.SkipWithError("the CF-e did not read");
            return;
        }
        const QByteArray bytes = escpos::fiscalDocument(*view, printedAt);
        benchmark::DoNotOptimize(bytes.constData());
    }
}

void draw(benchmark::State &state)
{
    const auto view = escpos::readFiscalDocument(cfeXml());
    if (!view) {
        state.SkipWithError("the CF-e did not read");
        return;
    }
    // The bytes are made before the loop, so the timed part is only reading them back into paper
    // and painting the image.
    const QByteArray bytes = escpos::fiscalDocument(*view, printedAt);
    for (auto _ : state) {
        const QImage image = paperImage(escpos::readPaper(bytes));
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

// main finds both results by these names, so a renamed benchmark must be renamed there too.
BENCHMARK(build)->Name("build_40_items")->Unit(benchmark::kMicrosecond);
BENCHMARK(draw)->Name("draw_40_items")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The first name is the numerator and the second the denominator: 2.0x means drawing takes
    // twice as long as building.
    return bench::widgetRatioMain(argc, argv, "draw_40_items", "build_40_items",
                                  "drawing the preview / building the bytes", "target: at most 2.0x");
}
