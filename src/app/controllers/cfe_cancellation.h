#pragma once

#include <QString>

#include <QCoroTask>

namespace brisqa {

struct AppContext;
struct Sale;

// Cancels the sale's CF-e at the SAT device with the operator's reason and reports the
// cancellation to the service, writing what it learns into `sale`. A refusal of the device, or
// anything else that leaves the CF-e in force, throws ServiceError whose message is the text to
// show the operator. Part of the fiscal flows; the sales controller runs it before it cancels the
// sale itself, while the window of SalesController::cfeCancellable is open.
QCoro::Task<> cancelCfe(AppContext &context, Sale &sale, const QString &reason);

} // namespace brisqa
