#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace brisqa {

struct Sale;
class SessionStore;

// How the sales screens write a recorded sale's values.
namespace saleText {

// The amount text: a no-break space and the pt_BR number with two decimals ("\u00A01.234,56").
// The screens put "R$" or "R$ " before it.
QString amount(double value);
// A time of the sale ("created_at", "deleted_at") as "dd/MM/yyyy HH:mm" on the local clock;
// empty when absent.
QString when(const std::optional<QDateTime> &at);
// The name in the sale's "salesman", or "-" when the sale names none.
QString salesman(const Sale &sale);
// The name of the user who cancelled the sale, from the operators kept at sign-in; empty when
// that user is not among them.
QString cancelledBy(const Sale &sale, const SessionStore &store);

} // namespace saleText

} // namespace brisqa
