#include "printing/printer_controller.h"

#include "printing/custom_printer.h"
#include "printing/nota_sem_valor.h"
#include "printing/escpos/print_error.h"

namespace brisqa {

PrinterController::PrinterController(ShowMessage showMessage, std::string printerName)
    : m_showMessage(std::move(showMessage)), m_printerName(std::move(printerName))
{
}

QCoro::Task<> PrinterController::printCustomLayout(QVariantMap receipt)
{
    const QByteArray bytes = co_await CupomPrinter().bufferDanfe(std::move(receipt));
    print(bytes);
}

QCoro::Task<> PrinterController::printNFE(escpos::FiscalDocumentView view)
{
    const QByteArray bytes = co_await CustomPrinter().bufferDanfe(std::move(view));
    print(bytes);
}

std::optional<escpos::FiscalDocumentView> PrinterController::parseXml(const QString &xml)
{
    return escpos::readFiscalDocument(xml);
}

void PrinterController::print(const QByteArray &bytes)
{
    const platform::ByteDocument document{platform::ByteBlock(bytes.begin(), bytes.end())};
    platform::RawPrinter printer(m_printerName);
    bool printed = false;
    try {
        printed = printer.printLines(document);
    } catch (const platform::SpoolerFailure &failure) {
        throw SpoolerError(QString::fromStdString(failure.what()));
    }
    if (!printed)
        throw PrintError(QStringLiteral("Erro na impresão, tente novamente"));
    if (m_showMessage)
        m_showMessage(QStringLiteral("Cupom impresso com sucesso."));
}

} // namespace brisqa
