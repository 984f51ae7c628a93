#pragma once

#include "printing/escpos/fiscal_document.h"
#include "platform/raw_printer.h"
#include "printing/receipt_sink.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brisqa {

// Prints the two paper documents on the receipt printer ("PRINTER_BRISQA" unless told another
// queue or sink). Stateless: make one per print. The outcome reaches the screen through
// `showMessage` (the transient message bar).
class PrinterController
{
public:
    using ShowMessage = std::function<void(const QString &)>;

    explicit PrinterController(ShowMessage showMessage = {},
                               std::string printerName = platform::receiptPrinterName);
    // The documents of sale `saleId` go to `sink`.
    PrinterController(ShowMessage showMessage, std::shared_ptr<ReceiptSink> sink, qint64 saleId = 0);

    // The receipt without fiscal value of the receipt map. Completes once the job is with the
    // sink (the spooler, or the preview), after "Cupom impresso com sucesso." has been shown; throws PrintError (a
    // SpoolerError for the spooler's own failures, "Erro na impresão, tente novamente" when the
    // spooler does not confirm the job).
    QCoro::Task<> printCustomLayout(QVariantMap receipt);
    // The same for the fiscal document view.
    QCoro::Task<> printNFE(escpos::FiscalDocumentView view);
    // The issued CF-e or NFC-e read into the fiscal document view; nothing when it cannot be
    // read for any reason. Never throws.
    static std::optional<escpos::FiscalDocumentView> parseXml(const QString &xml);

private:
    QCoro::Task<> print(QByteArray bytes, QString document);

    ShowMessage m_showMessage;
    std::shared_ptr<ReceiptSink> m_sink;
    qint64 m_saleId = 0;
};

} // namespace brisqa
