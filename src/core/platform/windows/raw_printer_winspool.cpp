// RawPrinter on the Windows print spooler: OpenPrinterW, a level-1 document of datatype "RAW"
// (the spooler hands the bytes to the printer untouched), one page, WritePrinter per block.
// Plain Win32, no Qt.
#include "platform/raw_printer.h"
#include "platform/windows/wide_text.h"

#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <cstring>

namespace brisqa::platform {

// The two flags record which spooler calls still need their closing call, so that closePrinter can
// unwind a job abandoned at any step.
struct RawPrinter::Job
{
    HANDLE printer = nullptr;
    bool documentOpen = false;
    bool pageOpen = false;
};

RawPrinter::RawPrinter(std::string printerName) : m_printerName(std::move(printerName)) {}

RawPrinter::~RawPrinter()
{
    closePrinter();
}

// A throw leaves m_job holding whatever was opened so far; closePrinter, which the destructor also
// calls, releases it.
void RawPrinter::startRawPrintJob()
{
    m_job = std::make_unique<Job>();
    std::wstring name = widen(m_printerName);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr))
        throw SpoolerFailure(spoolerMessage("OpenPrint", 0, GetLastError()));
    m_job->printer = handle;

    std::wstring documentName = name;
    std::wstring datatype = L"RAW";
    DOC_INFO_1W info{};
    info.pDocName = documentName.data();
    info.pOutputFile = nullptr;
    info.pDatatype = datatype.data();
    if (StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&info)) == 0)
        throw SpoolerFailure(spoolerMessage("StartDocPrinter", 0, GetLastError()));
    m_job->documentOpen = true;
}

bool RawPrinter::startRawPrintPage()
{
    m_job->pageOpen = StartPagePrinter(m_job->printer) != 0;
    return m_job->pageOpen;
}

// The written count decides first: fewer bytes than asked for throws, even when WritePrinter
// itself reported success.
bool RawPrinter::printRawData(const ByteBlock &block)
{
    const DWORD length = static_cast<DWORD>(block.size());
    // malloc(0) may return null, which would look like a lack of memory, so an empty block still
    // asks for one byte.
    void *buffer = std::malloc(block.empty() ? 1 : block.size());
    if (!buffer)
        throw SpoolerFailure(spoolerMessage("WritePrinter", 0, ERROR_NOT_ENOUGH_MEMORY));
    if (!block.empty())
        std::memcpy(buffer, block.data(), block.size());
    DWORD written = 0;
    const BOOL result = WritePrinter(m_job->printer, buffer, length, &written);
    // Saved at once, because later calls such as free may change the last error.
    const DWORD error = GetLastError();
    std::free(buffer);
    if (written != length)
        throw SpoolerFailure(spoolerMessage("WritePrinter", result, error));
    return result != 0;
}

// Having no open page counts as success here, whereas endRawPrintJob returns false without an open
// document.
bool RawPrinter::endRawPrintPage()
{
    if (!m_job->pageOpen)
        return true;
    // Cleared before the call, so that closePrinter does not end the same page again if this
    // fails.
    m_job->pageOpen = false;
    return EndPagePrinter(m_job->printer) != 0;
}

bool RawPrinter::endRawPrintJob()
{
    if (!m_job->documentOpen)
        return false;
    m_job->documentOpen = false;
    return EndDocPrinter(m_job->printer) > 0;
}

// Unwinds in the reverse order of opening: page, document, printer. A second call finds no job and
// does nothing.
void RawPrinter::closePrinter() noexcept
{
    if (!m_job)
        return;
    if (m_job->pageOpen)
        EndPagePrinter(m_job->printer);
    if (m_job->documentOpen)
        EndDocPrinter(m_job->printer);
    if (m_job->printer)
        ClosePrinter(m_job->printer);
    m_job.reset();
}

} // namespace brisqa::platform
