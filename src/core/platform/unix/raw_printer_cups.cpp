// RawPrinter on CUPS: one raw job ("application/vnd.cups-raw") to the named queue, streamed
// over a connection of its own so that a failed job can be dropped without touching other
// clients of the scheduler. Failures read as the Windows spooler's texts, so the screens show
// the same thing on every system; the CUPS status maps onto the Windows error where one fits
// (a missing queue is ERROR_INVALID_PRINTER_NAME, 1801, as the Windows spooler reports it) and
// is given as is otherwise.
#include "platform/raw_printer.h"

#include <cups/cups.h>

namespace brisqa::platform {

namespace {

constexpr unsigned long errorAccessDenied = 5;
constexpr unsigned long errorInvalidPrinterName = 1801;
constexpr int connectTimeoutMs = 30000;

unsigned long windowsError(ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return errorInvalidPrinterName;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        return errorAccessDenied;
    default:
        return static_cast<unsigned long>(status);
    }
}

} // namespace

struct RawPrinter::Job
{
    cups_dest_t *dest = nullptr;
    http_t *http = nullptr;
    cups_dinfo_t *info = nullptr;
    int jobId = 0;
    bool documentOpen = false;
};

RawPrinter::RawPrinter(std::string printerName) : m_printerName(std::move(printerName)) {}

RawPrinter::~RawPrinter()
{
    closePrinter();
}

void RawPrinter::startRawPrintJob()
{
    m_job = std::make_unique<Job>();
    Job &job = *m_job;
    job.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, m_printerName.c_str(), nullptr);
    if (!job.dest)
        throw SpoolerFailure(spoolerMessage("OpenPrint", 0, windowsError(cupsLastError())));
    job.http = cupsConnectDest(job.dest, CUPS_DEST_FLAGS_NONE, connectTimeoutMs, nullptr, nullptr, 0, nullptr, nullptr);
    if (!job.http)
        throw SpoolerFailure(spoolerMessage("OpenPrint", 0, windowsError(cupsLastError())));

    job.info = cupsCopyDestInfo(job.http, job.dest);
    if (!job.info)
        throw SpoolerFailure(spoolerMessage("StartDocPrinter", 0, windowsError(cupsLastError())));
    const ipp_status_t created =
        cupsCreateDestJob(job.http, job.dest, job.info, &job.jobId, m_printerName.c_str(), 0, nullptr);
    if (created != IPP_STATUS_OK || job.jobId <= 0)
        throw SpoolerFailure(spoolerMessage("StartDocPrinter", 0, windowsError(cupsLastError())));
    const http_status_t started = cupsStartDestDocument(job.http, job.dest, job.info, job.jobId,
                                                        m_printerName.c_str(), CUPS_FORMAT_RAW, 0, nullptr, 1);
    if (started != HTTP_STATUS_CONTINUE)
        throw SpoolerFailure(spoolerMessage("StartDocPrinter", 0, windowsError(cupsLastError())));
    job.documentOpen = true;
}

bool RawPrinter::startRawPrintPage()
{
    return m_job && m_job->documentOpen; // a raw CUPS document has no pages of its own
}

bool RawPrinter::printRawData(const ByteBlock &block)
{
    if (block.empty())
        return true;
    const http_status_t status =
        cupsWriteRequestData(m_job->http, reinterpret_cast<const char *>(block.data()), block.size());
    if (status != HTTP_STATUS_CONTINUE)
        throw SpoolerFailure(spoolerMessage("WritePrinter", 0, windowsError(cupsLastError())));
    return true;
}

bool RawPrinter::endRawPrintPage()
{
    return true;
}

bool RawPrinter::endRawPrintJob()
{
    if (!m_job || !m_job->documentOpen)
        return false;
    m_job->documentOpen = false;
    return cupsFinishDestDocument(m_job->http, m_job->dest, m_job->info) == IPP_STATUS_OK;
}

void RawPrinter::closePrinter() noexcept
{
    if (!m_job)
        return;
    Job &job = *m_job;
    if (job.http)
        httpClose(job.http); // drops a document still being sent
    if (job.documentOpen && job.jobId > 0)
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, job.dest, job.jobId);
    if (job.info)
        cupsFreeDestInfo(job.info);
    if (job.dest)
        cupsFreeDests(1, job.dest);
    m_job.reset();
}

} // namespace brisqa::platform
