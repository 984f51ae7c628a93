#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <string>

namespace brisqa {

// One document for the receipt printer: its ESC/POS bytes, the sale it belongs to and what it
// is ("cfe", "nfce", "recibo"; names the PDF copy of the preview).
struct PrintJob
{
    QByteArray bytes;
    qint64 saleId = 0;
    QString document;
};

// Where the receipt printer's jobs go: the spooler, or the on-screen preview. Every sink gets the
// very bytes the printer would receive.
class ReceiptSink
{
public:
    virtual ~ReceiptSink() = default;
    // Completes once the job is delivered; throws PrintError (a SpoolerError for the spooler's
    // own failures).
    virtual QCoro::Task<> deliver(PrintJob job) = 0;
};

// The spooler's queue of that name: one RAW job per document, handed over on the device thread.
class SpoolerSink final : public ReceiptSink
{
public:
    explicit SpoolerSink(std::string printerName) : m_printerName(std::move(printerName)) {}
    QCoro::Task<> deliver(PrintJob job) override;

private:
    std::string m_printerName;
};

} // namespace brisqa
