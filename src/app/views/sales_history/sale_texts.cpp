/*
 * Turns a sale's amount, time and people into display text, so that an absent value still gives a
 * string a label or cell can show.
 */
#include "views/sales_history/sale_texts.h"

#include "models/money.h"
#include "models/sale.h"
#include "services/session_store.h"
#include "services/text_forms.h"

namespace brisqa::saleText {

QString amount(double value)
{
    return QChar(0x00A0) + Money::fromDouble(value).toAmountText();
}

QString when(const std::optional<QDateTime> &at)
{
    // A zoned time (the cancellation's, held as UTC) is shown on the counter's clock.
    return at ? text::dateTime(at->toLocalTime()) : QString();
}

QString salesman(const Sale &sale)
{
    // An absent salesman, a missing name and an empty name all end as an empty string here, so the
    // one test below covers them.
    const QString name = sale.salesman ? sale.salesman->value(QLatin1String("name")).toString() : QString();
    return name.isEmpty() ? QStringLiteral("-") : name;
}

QString cancelledBy(const Sale &sale, const SessionStore &store)
{
    for (const Professional &p : store.professionals()) {
        if (p.id == sale.deletedById)
            return p.name.value_or(QString());
    }
    return {};
}

} // namespace brisqa::saleText
