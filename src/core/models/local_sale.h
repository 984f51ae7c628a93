#pragma once

#include "models/customer.h"
#include "models/item.h"
#include "models/money.h"
#include "models/payment.h"
#include "models/sale.h"

#include <QList>

namespace brisqa {

class SaleCart;

// One payment as the sale screen took it: its method and amount.
struct LocalPayment {
    qint64 methodId = 0;
    Money amount;
};

// The sale's figures as submitted.
struct SaleFigures {
    Money total;
    Money subtotal;
    Money discount;
};

// The sale as its fiscal document is composed, from what the sale screen holds when the back
// end cannot be asked (getSale): the cart's rows with the fiscal codes of the catalogue they
// were sold from (a combo's components looked up there too), the payments with their methods'
// fiscal codes, and the customer (its name and CPF or CNPJ) when one is given.
Sale localSale(const SaleCart &cart, const QList<Item> &catalogue, const QList<LocalPayment> &payments,
    const QList<Payment> &methods, const SaleFigures &figures, const Customer *customer = nullptr);

// The customer on the sale's fiscal document: its name and CPF or CNPJ.
void nameCustomer(Sale &sale, const Customer &customer);

} // namespace brisqa
