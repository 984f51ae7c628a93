/*
 * Page widget that lays out the cashier list, then loads the cashiers and passes them to it.
 */
#include "views/cashier/cashiers.h"

#include "routes/async_apply.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "views/cashier/cashiers_list_view.h"

#include <QVBoxLayout>

namespace brisqa {

Cashiers::Cashiers(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("cashiers"));
    m_list = new CashiersListView(context, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(m_list);
    // Called last because the load's callback writes to m_list.
    fetchCashiers();
}

void Cashiers::fetchCashiers()
{
    applyWhenLoaded<QList<Cashier>>(this, m_context.api.getCashiers(), [this](QList<Cashier> all) {
        m_list->setCashiers(std::move(all));
        // Emitted after the list is filled, so a listener can read the new cashiers through
        // list().
        emit cashiersLoaded();
    }, "Error fetching the cashiers");
}

} // namespace brisqa
