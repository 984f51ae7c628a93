/*
 * Lets the user pick who sells and who buys: a picker opens its modal, whose callback stores the
 * choice in the page, and peopleChanged then tells listeners.
 */
#include "views/sales/sales_page.h"

#include "views/sales/modal_professional.h"
#include "views/sales/modal_customers.h"

#include <QPointer>

// The professional and customer of the sale.
namespace brisqa {

void SalesPage::openProfessionalPicker()
{
    // The choice comes back later, perhaps after the page has been destroyed; the guarded pointer
    // is null by then and the choice is dropped.
    QPointer<SalesPage> self(this);
    ModalProfessional::open(m_context, [self](qint64 id, const QString &name, const QString &avatar) {
        if (self)
            self->handleSelectedProfessional(id, name, avatar);
    });
}

void SalesPage::openCustomerPicker()
{
    QPointer<SalesPage> self(this);
    ModalSalesType::open(m_context, [self](std::optional<qint64> id, const QString &name) {
        if (self)
            self->handleSelectedCustomer(id, name);
    });
}

void SalesPage::handleSelectedProfessional(qint64 id, const QString &name, const QString &avatar)
{
    professionalId = id;
    professionalName = name;
    professionalAvatar = avatar;
    emit peopleChanged();
}

void SalesPage::handleSelectedCustomer(std::optional<qint64> id, const QString &name)
{
    // An empty id is stored too and replaces an earlier customer.
    customerId = id;
    customerName = name;
    emit peopleChanged();
}

} // namespace brisqa
