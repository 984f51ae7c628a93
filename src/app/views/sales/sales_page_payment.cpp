#include "app/views/sales/sales_page.h"

#include "app/routes/app_context.h"
#include "app/views/sales/sales_modal.h"

// Payment of the sale screen's cart.
namespace brisqa {

void SalesPage::openPayment()
{
    if (!professionalId || !operatorId || !context().navigator)
        return;
    SalesModal::open(context(), [] {}, cart(), *professionalId, *operatorId, cashierCheckId().value_or(-1), customerId);
}

} // namespace brisqa
