#pragma once

#include "printing/receipt_sink.h"

#include <QCoroTask>

#include <memory>

namespace brisqa {

struct AppContext;

// The counter's receipt printer as the deployment sets it (AppContext::receiptPrinter): the
// spooler's queue of that name, or the on-screen preview (ReceiptPreviewDialog) for
// Settings::previewPrinter. Every document it delivers becomes the last one printed
// (AppContext::lastPrinted), which "REIMPRIMIR" sends again.
std::shared_ptr<ReceiptSink> receiptSink(AppContext &context);

// Prints the last document printed in this run again, to the receipt printer as it is now
// set; "Nenhum documento impresso" in the message bar when there is none. The outcome is
// shown in the message bar; true when the document went.
QCoro::Task<bool> reprintLastDocument(AppContext &context);

// Opens the cash drawer: the drawer pulse (escpos::drawerPulse) as a RAW job of its own to the
// receipt printer, "Gaveta aberta" in the message bar (with the preview printer no job is sent).
// A failure shows the printer's error text and changes nothing else. True when it opened.
QCoro::Task<bool> openCashDrawer(AppContext &context);

} // namespace brisqa
