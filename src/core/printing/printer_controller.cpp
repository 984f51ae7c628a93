/*
 * Both print calls first build their document's bytes, then share one step that wraps them in a
 * PrintJob, awaits the sink and only then shows the success message. An exception from layout or
 * delivery goes to the caller, and no message appears.
 */
#include "printing/printer_controller.h"

#include "printing/custom_printer.h"
#include "printing/nota_sem_valor.h"

namespace brisqa {

PrinterController::PrinterController(ShowMessage showMessage, std::string printerName)
    : PrinterController(std::move(showMessage), std::make_shared<SpoolerSink>(std::move(printerName)))
{
}

PrinterController::PrinterController(ShowMessage showMessage, std::shared_ptr<ReceiptSink> sink, qint64 saleId)
    : m_showMessage(std::move(showMessage)), m_sink(std::move(sink)), m_saleId(saleId)
{
}

QCoro::Task<> PrinterController::printCustomLayout(QVariantMap receipt)
{
    const QByteArray bytes = co_await CupomPrinter().bufferDanfe(std::move(receipt));
    co_await print(bytes, QStringLiteral("recibo"));
}

QCoro::Task<> PrinterController::printNFE(escpos::FiscalDocumentView view)
{
    // Read before the view is moved into the layout call below; a kind other than "CFe" is named
    // "nfce".
    const QString document = view.kind == QLatin1String("CFe") ? QStringLiteral("cfe") : QStringLiteral("nfce");
    const QByteArray bytes = co_await CustomPrinter().bufferDanfe(std::move(view));
    co_await print(bytes, document);
}

std::optional<escpos::FiscalDocumentView> PrinterController::parseXml(const QString &xml)
{
    return escpos::readFiscalDocument(xml);
}

QCoro::Task<> PrinterController::print(QByteArray bytes, QString document)
{
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    PrintJob job{std::move(bytes), m_saleId, std::move(document)};
    co_await m_sink->deliver(std::move(job));
    // Calling an empty std::function would throw, so a controller made without a callback prints
    // silently.
    if (m_showMessage)
        m_showMessage(QStringLiteral("Cupom impresso com sucesso."));
}

} // namespace brisqa
