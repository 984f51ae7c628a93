#pragma once

// Plain C++ (no Qt): the Windows implementation is built against Win32 only.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace brisqa::platform {

using ByteBlock = std::vector<std::uint8_t>;
using ByteDocument = std::vector<ByteBlock>;

// The one receipt printer of the counter.
inline constexpr const char *receiptPrinterName = "PRINTER_BRISQA";

// A spooler step that failed, in the spooler's words: "OpenPrint error, status: 0, error: 1801",
// "StartDocPrinter error, status: 0, error: N", "WritePrinter error, status: R, error: N".
class SpoolerFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Sends ESC/POS bytes to a printer queue as one RAW job: the bytes reach the printer untouched.
// One job per printLines call; nothing survives it. Windows uses the print spooler (winspool),
// other systems a raw CUPS job; both report the same failure texts.
class RawPrinter
{
public:
    explicit RawPrinter(std::string printerName = receiptPrinterName);
    ~RawPrinter();
    RawPrinter(const RawPrinter &) = delete;
    RawPrinter &operator=(const RawPrinter &) = delete;

    // True when every spooler step that reports success did so. An empty document gives false
    // and makes no spooler call. Throws SpoolerFailure when the printer cannot be opened, the
    // job cannot be started or a block is written short; the job is ended and the printer
    // closed on every path.
    bool printLines(const ByteDocument &document);

    const std::string &printerName() const { return m_printerName; }

private:
    struct Job; // the platform's handle and job state

    void startRawPrintJob();
    bool startRawPrintPage();
    bool printRawData(const ByteBlock &block);
    bool endRawPrintPage();
    bool endRawPrintJob();
    void closePrinter() noexcept;

    std::string m_printerName;
    std::unique_ptr<Job> m_job;
};

std::string spoolerMessage(const char *step, long status, unsigned long error);

} // namespace brisqa::platform
