#include "printing/receipt_sink.h"

#include "platform/raw_printer.h"
#include "printing/escpos/print_error.h"
#include "services/device_worker.h"

namespace brisqa {

QCoro::Task<> SpoolerSink::deliver(PrintJob job)
{
    // The spooler may take its time (a printer gone to sleep, a busy queue): the job is handed
    // over on the device thread.
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    auto work = [bytes = job.bytes, name = m_printerName] {
        const platform::ByteDocument document{platform::ByteBlock(bytes.begin(), bytes.end())};
        platform::RawPrinter printer(name);
        try {
            return printer.printLines(document);
        } catch (const platform::SpoolerFailure &failure) {
            throw SpoolerError(QString::fromStdString(failure.what()));
        }
    };
    const bool printed = co_await DeviceWorker::instance().run(std::move(work));
    if (!printed)
        throw PrintError(QStringLiteral("Erro na impresão, tente novamente"));
}

} // namespace brisqa
