#pragma once

#include "models/company.h"
#include "models/money.h"
#include "models/sale.h"
#include "services/settings.h"
#include "services/xml_parser_service.h"

#include <optional>

// Pieces that the CF-e sale data and the receipt XML compose alike.
namespace brisqa::fiscalxml {

// Test-environment values unless the company is in production ("env_id" 1).
bool isProduction(const Company &company);
QString softwareHouseCnpj(const Company &company, const Settings &settings);
QString emitterCnpj(const Company &company, const Settings &settings);
QString emitterIe(const Company &company, const Settings &settings);

QString digitsOf(const QString &text);

// An element or attribute name.
inline QString q(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// A leaf whose value may be missing: a missing value gives an empty element.
XmlNode leaf(const QString &name, const std::optional<QString> &value);
XmlNode leaf(const QString &name, const std::optional<qint64> &value);
XmlNode leaf(const QString &name, const QString &value);

// "dest": the customer's CPF (11 digits) or CNPJ (14 digits) and name; an empty "CPF" when the
// sale has no usable tax id.
XmlNode dest(const Sale &sale);

// The whole discount of a sale line or combo component: its own discount, or, where the back end
// spread a combo's price over its components (a component's subtotal below its quantity times
// its catalogue price, with no discount of its own to explain it), what its subtotal lacks.
// Without it a combo's components would be declared at their full catalogue prices, above what
// the combo was sold and paid for. `T` is SaleItem or ItensCombo.
template<typename T>
Money lineDiscount(const T &item)
{
    const Money gross = Money::fromDouble(item.amount) * Quantity::fromDouble(item.qty);
    const Money own = Money::fromDouble(item.discount);
    const Money subtotal = Money::fromDouble(item.subtotal);
    if (subtotal > Money() && subtotal < gross - own)
        return gross - subtotal;
    return own;
}

} // namespace brisqa::fiscalxml
