#pragma once

#include "printing/receipt_sink.h"
#include "services/settings.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace brisqa {

class ApiService;
class Navigator;
class NetworkService;
class PendingSales;
class SessionStore;

// What every page and controller of the client works with, made once at start and handed
// down by reference. It outlives every page.
struct AppContext {
    Settings settings;
    SessionStore &store;
    ApiService &api;
    NetworkService &network;
    Navigator *navigator = nullptr;                      // set by BrisqaPDV
    PendingSales *pendingSales = nullptr;                // the sales still to be sent, set by BrisqaPDV
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); }; // the clock
    // Where the fiscal devices are. Empty: the SAT libraries in "dlls" beside the executable,
    // the copies of fiscal XML in the per-user application-data folder.
    QString satLibraryFolder;
    QString fiscalCopiesFolder;
    // Where the queues of sales still to be sent are kept. Empty: the per-user
    // application-data folder.
    QString saleQueueFolder;
    // The receipt printer's queue, or Settings::previewPrinter for the on-screen preview.
    QString receiptPrinter = settings.printer;
    // The last document printed in this run (its bytes and sale), for "REIMPRIMIR".
    std::optional<PrintJob> lastPrinted;
};

} // namespace brisqa
