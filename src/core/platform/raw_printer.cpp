#include "platform/raw_printer.h"

namespace brisqa::platform {

std::string spoolerMessage(const char *step, long status, unsigned long error)
{
    return std::string(step) + " error, status: " + std::to_string(status) + ", error: " + std::to_string(error);
}

bool RawPrinter::printLines(const ByteDocument &document)
{
    if (document.empty())
        return false;
    try {
        startRawPrintJob();
        bool ok = startRawPrintPage();
        for (const ByteBlock &block : document) {
            if (!ok)
                break;
            ok = printRawData(block);
        }
        // The page and the job are ended whatever happened above; a spooler that cannot end
        // them has not printed the document.
        ok = endRawPrintPage() && ok;
        ok = endRawPrintJob() && ok;
        closePrinter();
        return ok;
    } catch (...) {
        closePrinter();
        throw;
    }
}

} // namespace brisqa::platform
