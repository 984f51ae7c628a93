#include "app/views/sales/sales_page.h"

// The professional and customer of the sale.
namespace brisqa {

void SalesPage::openProfessionalPicker()
{
}

void SalesPage::openCustomerPicker()
{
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
    customerId = id;
    customerName = name;
    emit peopleChanged();
}

} // namespace brisqa
