#include "app/views/sales/sales_page.h"

// Payment of the sale screen's cart.
namespace brisqa {

void SalesPage::openPayment()
{
}

} // namespace brisqa
