#include "printing/printer_controller.h"

#include "printing/custom_printer.h"
#include "printing/nota_sem_valor.h"
#include "printing/escpos/print_error.h"
#include "services/device_worker.h"

namespace brisqa {

PrinterController::PrinterController(ShowMessage showMessage, std::string printerName)
    : m_showMessage(std::move(showMessage)), m_printerName(std::move(printerName))
{
}

QCoro::Task<> PrinterController::printCustomLayout(QVariantMap receipt)
{
    const QByteArray bytes = co_await CupomPrinter().bufferDanfe(std::move(receipt));
    co_await print(bytes);
}

QCoro::Task<> PrinterController::printNFE(escpos::FiscalDocumentView view)
{
    const QByteArray bytes = co_await CustomPrinter().bufferDanfe(std::move(view));
    co_await print(bytes);
}

std::optional<escpos::FiscalDocumentView> PrinterController::parseXml(const QString &xml)
{
    return escpos::readFiscalDocument(xml);
}

QCoro::Task<> PrinterController::print(QByteArray bytes)
{
    // The spooler may take its time (a printer gone to sleep, a busy queue): the job is handed
    // over on the device thread.
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    auto job = [bytes, name = m_printerName] {
        const platform::ByteDocument document{platform::ByteBlock(bytes.begin(), bytes.end())};
        platform::RawPrinter printer(name);
        try {
            return printer.printLines(document);
        } catch (const platform::SpoolerFailure &failure) {
            throw SpoolerError(QString::fromStdString(failure.what()));
        }
    };
    const bool printed = co_await DeviceWorker::instance().run(std::move(job));
    if (!printed)
        throw PrintError(QStringLiteral("Erro na impresão, tente novamente"));
    if (m_showMessage)
        m_showMessage(QStringLiteral("Cupom impresso com sucesso."));
}

} // namespace brisqa
