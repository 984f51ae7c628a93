// The fiscal document reader of the print layouts: an issued CF-e or NFC-e read into what the
// paper shows, then laid out as the ESC/POS bytes of the fiscal print.
#include "fuzz_support.h"

#include "printing/escpos/fiscal_document.h"
#include "printing/escpos/print_error.h"

#include <QDateTime>
#include <QTimeZone>

BRISQA_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<brisqa::escpos::FiscalDocumentView> view =
        brisqa::escpos::readFiscalDocument(QString::fromUtf8(brisqa::fuzz::bytes(data, size)));
    if (!view)
        return 0;
    static const QDateTime printedAt(QDate(2026, 3, 14), QTime(10, 30), QTimeZone::utc());
    try {
        brisqa::escpos::fiscalDocument(*view, printedAt);
    } catch (const brisqa::PrintError &) {
        // A value that is not a number, no payment, a text that cannot be encoded.
    }
    return 0;
}
