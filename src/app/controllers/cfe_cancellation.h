#pragma once

#include <QString>

#include <QCoroTask>

namespace brisqa {

struct AppContext;
struct Sale;

// Cancels the sale's CF-e at the SAT device with the operator's reason, writing what it learns
// into `sale` ("reason_for_cancel", "deleted_at", "cancel_xml") and keeping the cancelling CF-e
// in "cancel_sale_<id>_cfe.xml". It does not tell the service: the sales controller cancels the
// sale there afterwards, while the window of SalesController::cfeCancellable is open. A refusal
// of the device, or anything else that leaves the CF-e in force, throws ServiceError whose
// message is the text to show the operator.
QCoro::Task<> cancelCfe(AppContext &context, Sale &sale, const QString &reason);

} // namespace brisqa
