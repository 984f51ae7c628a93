#include "app/views/sales/sales_page.h"

#include <QWidget>

// Item entry of the sale screen: the scanner, typed codes, weighed items and the product search.
namespace brisqa {

QWidget *SalesPage::createCodeArea()
{
    return new QWidget(this);
}

void SalesPage::fetchProductBarCode(qint64 code)
{
    Q_UNUSED(code);
}

void SalesPage::openWeightDialog(double initialWeight, std::function<void(double)> onConfirm)
{
    Q_UNUSED(initialWeight);
    Q_UNUSED(onConfirm);
}

void SalesPage::openProductSearch()
{
}

} // namespace brisqa
