#include "controllers/sales_controller.h"

// The fiscal flows of the sales controller: issue, report and print.
namespace brisqa {

QCoro::Task<> SalesController::emitNfe(qint64 saleId)
{
    Q_UNUSED(saleId)
    co_return;
}

QCoro::Task<> SalesController::printCfe(Sale sale)
{
    Q_UNUSED(sale)
    co_return;
}

QCoro::Task<> SalesController::printCupom(qint64 saleId)
{
    Q_UNUSED(saleId)
    co_return;
}

} // namespace brisqa
