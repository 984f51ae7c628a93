#include "views/sales/sales_page.h"

#include "controllers/sales_controller.h"
#include "shell/app_context.h"
#include "views/sales/sales_modal.h"

#include <QPushButton>

// Payment of the sale screen's cart.
namespace brisqa {

void SalesPage::openPayment()
{
    if (!professionalId || !operatorId || !context().navigator)
        return;
    SalesModal *modal = SalesModal::open(context(), [] {}, cart(), *professionalId, *operatorId,
                                         cashierCheckId().value_or(-1), customerId);
    // One sale is recorded once: no new payment while its submission waits for the service,
    // nor once it is recorded; a rejected sale may be paid again.
    SalesController *controller = modal->controller();
    connect(controller, &SalesController::updated, this, [this, controller] {
        const SalesController::SaleState state = controller->saleState();
        if (QPushButton *button = paymentButton())
            button->setEnabled(state != SalesController::SaleState::Waiting
                               && state != SalesController::SaleState::Recorded);
    });
}

} // namespace brisqa
