/*
 * Holds the rows of a sale and turns them into the elements sent for it. A change made here passes
 * the frozen check and its own limits, then calls changing, then alters the rows and emits a
 * signal; a refused change leaves both rows and sale key alone. The key is handed out for a
 * submission and replaced by the first change after it. The rows' figures go to the payment ledger
 * through totals.
 */
#include "models/sale_cart.h"

#include <QJsonObject>
#include <QUuid>

#include <algorithm>

namespace brisqa {

namespace {

// A JSON number, or a number in decimal text; nullopt for anything else.
std::optional<double> numberOf(const QJsonValue &v)
{
    // Text must be a number as a whole once trimmed: " 2.5 " gives 2.5, while "2,5" and empty text
    // give nullopt.
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

} // namespace

// Returns whether the cart is frozen, and emits changeRefused when it is. The methods that take an
// index test it first, so a bad index is turned down without a signal.
bool SaleCart::refuseWhenFrozen()
{
    if (m_frozen)
        emit changeRefused();
    return m_frozen;
}

// Makes a new key when there is none or when the current one was handed out. Edits between two
// submissions share one key: once A is sent, the next edit makes B, and further edits keep B until
// it is sent too.
void SaleCart::changing()
{
    if (m_saleKey.isEmpty() || m_saleKeySent) {
        m_saleKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_saleKeySent = false;
    }
}

// Marks the key as sent, so that the next change replaces it. Asking again without a change
// returns the same key, so a retry carries the key of the first attempt.
QString SaleCart::saleKeyForSubmission()
{
    if (m_saleKey.isEmpty())
        changing();
    m_saleKeySent = true;
    return m_saleKey;
}

// Returns the index of the row that took the quantity, or -1 when refused. On a merge the existing
// row keeps its own name, price, stock and children, and the ones passed in are ignored.
int SaleCart::addRow(const QString &name, Quantity quantity, Money amount, qint64 itemId, const QString &itemType,
                     Quantity available, bool weighed, const QJsonArray &children)
{
    if (refuseWhenFrozen() || quantity <= Quantity())
        return -1;
    changing();
    // A weighed item skips the search and gets a new row each time. For the others the type must
    // match as well, since the same id under another type is a different item.
    if (!weighed) {
        for (int i = 0; i < m_rows.size(); ++i) {
            CartRow &r = m_rows[i];
            if (r.itemId == itemId && r.itemType == itemType) {
                r.quantity = r.quantity + quantity;
                emit rowChanged(i);
                return i;
            }
        }
    }
    CartRow r;
    r.name = name;
    r.quantity = quantity;
    r.amount = amount;
    r.itemId = itemId;
    r.itemType = itemType;
    r.available = available;
    r.weightScale = weighed;
    r.items = children;
    m_rows.append(r);
    emit rowInserted(int(m_rows.size()) - 1);
    return int(m_rows.size()) - 1;
}

bool SaleCart::comboHasStockForOneMore(const CartRow &row) const
{
    const double next = row.quantity.toDouble() + 1.0;
    for (const QJsonValue &child : row.items) {
        const QJsonObject c = child.toObject();
        const auto qty = numberOf(c.value(QLatin1String("qty")));
        const auto available = numberOf(c.value(QLatin1String("item")).toObject().value(QLatin1String("available")));
        // A child without a readable quantity or stock figure sets no limit on the combo.
        if (!qty || !available)
            continue;
        // With 2 combos in the row and 3 of a child in each, next is 3 and the child needs at
        // least 9 available.
        if (next * *qty > *available)
            return false;
    }
    return true;
}

bool SaleCart::increaseQuantity(int index)
{
    if (index < 0 || index >= m_rows.size() || refuseWhenFrozen())
        return false;
    CartRow &r = m_rows[index];
    // Rows that are neither product nor combo have no stock limit.
    if (r.isProduct() && !(r.quantity < r.available))
        return false;
    if (r.isCombo() && !comboHasStockForOneMore(r))
        return false;
    changing();
    r.quantity = r.quantity + Quantity::units(1);
    emit rowChanged(index);
    return true;
}

void SaleCart::decreaseQuantity(int index)
{
    if (index < 0 || index >= m_rows.size() || refuseWhenFrozen())
        return;
    CartRow &r = m_rows[index];
    // A row of one unit or less is removed instead, so stepping down never leaves a quantity of
    // zero or below.
    if (r.quantity > Quantity::units(1)) {
        changing();
        r.quantity = r.quantity - Quantity::units(1);
        // Keeps the rule of setDiscount that a discount never exceeds the gross: when the gross
        // falls from 20.00 to 10.00, a discount of 15.00 is cut to 10.00.
        r.discount = std::min(r.discount, r.gross());
        emit rowChanged(index);
    } else {
        destroyRow(index);
    }
}

void SaleCart::destroyRow(int index)
{
    if (index < 0 || index >= m_rows.size() || refuseWhenFrozen())
        return;
    changing();
    m_rows.removeAt(index);
    emit rowRemoved(index);
}

bool SaleCart::setDiscount(int index, Money value, const QString &reason)
{
    if (index < 0 || index >= m_rows.size() || refuseWhenFrozen())
        return false;
    CartRow &r = m_rows[index];
    if (value < Money() || value > r.gross())
        return false;
    changing();
    r.discount = value;
    r.discountReason = reason;
    emit rowChanged(index);
    return true;
}

PaymentLedger::Totals SaleCart::totals() const
{
    PaymentLedger::Totals t;
    for (const CartRow &r : m_rows)
        t.addRow(r.amount, r.quantity, r.discount);
    return t;
}

// Writes the rows that are not combos first and the combos after them, so an element's position
// may differ from its row's index.
QList<JsonNode> SaleCart::saleItemElements() const
{
    QList<JsonNode> out;
    out.reserve(m_rows.size());
    for (const CartRow &r : m_rows) {
        if (r.isCombo())
            continue;
        out.append(JsonNode::object({
            {QStringLiteral("item_type"), r.itemType},
            {QStringLiteral("item_id"), r.itemId},
            {QStringLiteral("price"), r.amount.toJson()},
            {QStringLiteral("qty"), r.quantity.toJson()},
            {QStringLiteral("discount"), r.discount.toJson()},
            {QStringLiteral("subtotal"), r.subtotal().toJson()},
        }));
    }
    for (const CartRow &r : m_rows) {
        if (!r.isCombo())
            continue;
        JsonNode::Array children;
        for (const QJsonValue &v : r.items) {
            const QJsonObject child = v.toObject();
            const QJsonObject item = child.value(QLatin1String("item")).toObject();
            const QJsonValue id = item.value(QLatin1String("id"));
            // The child's quantity is multiplied by the row's: 2 combos with 3 of a child in each
            // send 6. An unreadable quantity counts as 0.
            children.append(JsonNode::object({
                {QStringLiteral("item_type"), JsonNode::fromJsonValue(item.value(QLatin1String("type")))},
                {QStringLiteral("item_id"), JsonNode::fromJsonValue(id)},
                {QStringLiteral("price"), JsonNode::fromJsonValue(item.value(QLatin1String("price")))},
                {QStringLiteral("qty"), r.quantity.toDouble() * numberOf(child.value(QLatin1String("qty"))).value_or(0.0)},
                {QStringLiteral("discount"), 0},
                {QStringLiteral("subtotal"), JsonNode::fromJsonValue(child.value(QLatin1String("subtotal")))},
                {QStringLiteral("parent_id"), r.itemId},
            }));
        }
        out.append(JsonNode::object({
            {QStringLiteral("item_type"), r.itemType},
            {QStringLiteral("item_id"), r.itemId},
            {QStringLiteral("price"), r.amount.toJson()},
            {QStringLiteral("qty"), r.quantity.toJson()},
            {QStringLiteral("discount"), 0},
            {QStringLiteral("subtotal"), r.subtotal().toJson()},
            {QStringLiteral("children_attributes"), JsonNode(children)},
        }));
    }
    return out;
}

} // namespace brisqa
