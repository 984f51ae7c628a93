/*
 * Produces the fiscal document's bytes, stamped with the current local time.
 */
#include "printing/custom_printer.h"

namespace brisqa {

QCoro::Task<QByteArray> CustomPrinter::bufferDanfe(escpos::FiscalDocumentView view) const
{
    co_return escpos::fiscalDocument(view, QDateTime::currentDateTime());
}

} // namespace brisqa
