#include "app/views/sales/sales_page.h"

#include "app/models/sale_cart.h"
#include "app/routes/app_context.h"
#include "services/session_store.h"

namespace brisqa {

namespace {
QPointer<SalesPage> s_current;
}

SalesPage::SalesPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_cart(new SaleCart(this))
{
    operatorName = context.store.operatorName();
    operatorId = context.store.operatorId();
    operatorPhoto = context.store.operatorPhoto();
    professionalName = operatorName;
    professionalId = operatorId;
    professionalAvatar = operatorPhoto;
    s_current = this;
}

SalesPage::~SalesPage() = default;

SalesPage *SalesPage::current()
{
    return s_current.data();
}

void SalesPage::addRow(const QString &name, double quantity, double amount, qint64 itemId, const QString &itemType,
                       double available, bool weighed, const QJsonArray &children)
{
    if (SalesPage *page = current())
        page->m_cart->addRow(name, quantity, amount, itemId, itemType, available, weighed, children);
}

} // namespace brisqa
