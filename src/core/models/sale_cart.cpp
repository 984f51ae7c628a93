#include "models/sale_cart.h"

#include <QJsonObject>

namespace brisqa {

namespace {

// A JSON number, or a number in decimal text; nullopt for anything else.
std::optional<double> numberOf(const QJsonValue &v)
{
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

int SaleCart::addRow(const QString &name, double quantity, double amount, qint64 itemId, const QString &itemType,
                     double available, bool weighed, const QJsonArray &children)
{
    if (!weighed) {
        for (int i = 0; i < m_rows.size(); ++i) {
            CartRow &r = m_rows[i];
            if (r.itemId == itemId && r.itemType == itemType) {
                r.quantity += quantity;
                recompute(r);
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
    recompute(r);
    m_rows.append(r);
    emit rowInserted(int(m_rows.size()) - 1);
    return int(m_rows.size()) - 1;
}

bool SaleCart::comboHasStockForOneMore(const CartRow &row) const
{
    const double next = row.quantity + 1.0;
    for (const QJsonValue &child : row.items) {
        const QJsonObject c = child.toObject();
        const auto qty = numberOf(c.value(QLatin1String("qty")));
        const auto available = numberOf(c.value(QLatin1String("item")).toObject().value(QLatin1String("available")));
        if (!qty || !available)
            continue;
        if (next * *qty > *available)
            return false;
    }
    return true;
}

bool SaleCart::increaseQuantity(int index)
{
    if (index < 0 || index >= m_rows.size())
        return false;
    CartRow &r = m_rows[index];
    if (r.isProduct() && !(r.quantity < r.available))
        return false;
    if (r.isCombo() && !comboHasStockForOneMore(r))
        return false;
    r.quantity += 1.0;
    recompute(r);
    emit rowChanged(index);
    return true;
}

void SaleCart::decreaseQuantity(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    CartRow &r = m_rows[index];
    if (r.quantity > 1.0) {
        r.quantity -= 1.0;
        recompute(r);
        emit rowChanged(index);
    } else {
        destroyRow(index);
    }
}

void SaleCart::destroyRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows.removeAt(index);
    emit rowRemoved(index);
}

void SaleCart::setDiscount(int index, double value, const QString &reason)
{
    if (index < 0 || index >= m_rows.size())
        return;
    CartRow &r = m_rows[index];
    r.discount = value;
    r.discountReason = reason;
    recompute(r);
    emit rowChanged(index);
}

double SaleCart::calculateTotalPrice() const
{
    double sum = 0.0;
    for (const CartRow &r : m_rows)
        sum += r.subtotal + r.discount;
    return sum;
}

double SaleCart::calculateDiscount() const
{
    double sum = 0.0;
    for (const CartRow &r : m_rows)
        sum += r.discount;
    return sum;
}

double SaleCart::calculateTotal() const
{
    double sum = 0.0;
    for (const CartRow &r : m_rows)
        sum += r.subtotal;
    return sum;
}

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
            {QStringLiteral("price"), r.amount},
            {QStringLiteral("qty"), r.quantity},
            {QStringLiteral("discount"), r.discount},
            {QStringLiteral("subtotal"), r.subtotal},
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
            children.append(JsonNode::object({
                {QStringLiteral("item_type"), JsonNode::fromJsonValue(item.value(QLatin1String("type")))},
                {QStringLiteral("item_id"), JsonNode::fromJsonValue(id)},
                {QStringLiteral("price"), JsonNode::fromJsonValue(item.value(QLatin1String("price")))},
                {QStringLiteral("qty"), r.quantity * numberOf(child.value(QLatin1String("qty"))).value_or(0.0)},
                {QStringLiteral("discount"), 0},
                {QStringLiteral("subtotal"), JsonNode::fromJsonValue(child.value(QLatin1String("subtotal")))},
                {QStringLiteral("parent_id"), r.itemId},
            }));
        }
        out.append(JsonNode::object({
            {QStringLiteral("item_type"), r.itemType},
            {QStringLiteral("item_id"), r.itemId},
            {QStringLiteral("price"), r.amount},
            {QStringLiteral("qty"), r.quantity},
            {QStringLiteral("discount"), 0},
            {QStringLiteral("subtotal"), r.subtotal},
            {QStringLiteral("children_attributes"), JsonNode(children)},
        }));
    }
    return out;
}

} // namespace brisqa
