#pragma once

#include "services/json_node.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>

namespace brisqa {

// One line of the cart being sold.
struct CartRow {
    QString name;
    double quantity = 0.0;      // units, or kilograms on a weighed row
    double amount = 0.0;        // unit price in reais
    qint64 itemId = 0;
    QString itemType;           // "Product", "Combo", or a service type
    double discount = 0.0;      // for the whole row, in reais
    double subtotal = 0.0;      // quantity * amount - discount
    QString discountReason;     // kept with the row, never submitted
    double available = 0.0;     // stock when the row was added
    bool weightScale = false;   // a weighed row
    QJsonArray items;           // a combo's children as the catalogue carries them

    bool isCombo() const { return itemType == QLatin1String("Combo"); }
    bool isProduct() const { return itemType == QLatin1String("Product"); }
};

// The cart of the sale screen. Every change keeps subtotal = quantity * amount - discount on
// every row, and reports exactly which row changed so that views redraw only that row.
class SaleCart : public QObject
{
    Q_OBJECT
public:
    explicit SaleCart(QObject *parent = nullptr) : QObject(parent) {}

    const QList<CartRow> &rows() const { return m_rows; }
    const CartRow &row(int index) const { return m_rows.at(index); }
    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // Adds an item. An item that is not weighed goes into the first row with the same id and
    // type (the quantity grows, that row's own price and discount stay); otherwise a new row
    // is appended. No stock is checked here. Returns the index of the row touched.
    int addRow(const QString &name, double quantity, double amount, qint64 itemId, const QString &itemType,
               double available, bool weighed, const QJsonArray &children = {});

    // "+": a product up to its stock; a combo while every child has stock for one more (a child
    // whose stock cannot be read does not limit it); anything else always. False when nothing
    // changed.
    bool increaseQuantity(int index);
    // "-": one less, or the row goes away when it holds one unit or less.
    void decreaseQuantity(int index);
    void destroyRow(int index);
    // The row's discount for the whole row, with its reason.
    void setDiscount(int index, double value, const QString &reason);

    double calculateTotalPrice() const; // sum of subtotal + discount
    double calculateDiscount() const;   // sum of discount
    double calculateTotal() const;      // sum of subtotal

    // The sale item elements as submitted: the rows that are not combos in cart order, then
    // the combos in cart order with their children (quantities multiplied, "parent_id").
    QList<JsonNode> saleItemElements() const;

signals:
    void rowInserted(int index);
    void rowChanged(int index);
    void rowRemoved(int index);

private:
    static void recompute(CartRow &row) { row.subtotal = row.quantity * row.amount - row.discount; }
    bool comboHasStockForOneMore(const CartRow &row) const;

    QList<CartRow> m_rows;
};

} // namespace brisqa
