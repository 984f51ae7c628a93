#pragma once

#include "models/money.h"
#include "models/payment_ledger.h"
#include "services/json_node.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>

namespace brisqa {

// One line of the cart being sold.
struct CartRow {
    QString name;
    Quantity quantity;          // units, or kilograms on a weighed row
    Money amount;               // unit price
    qint64 itemId = 0;
    QString itemType;           // "Product", "Combo", or a service type
    Money discount;             // for the whole row, never above its gross value
    QString discountReason;     // kept with the row, never submitted
    Quantity available;         // stock when the row was added
    bool weightScale = false;   // a weighed row
    QJsonArray items;           // a combo's children as the catalogue carries them

    // Quantity times price, to the cent.
    Money gross() const { return amount * quantity; }
    // What the row comes to: never below zero, since the discount never exceeds the gross.
    Money subtotal() const { return gross() - discount; }
    bool isCombo() const { return itemType == QLatin1String("Combo"); }
    bool isProduct() const { return itemType == QLatin1String("Product"); }
};

// The cart of the sale screen. Every change keeps each row's discount between zero and its
// gross value, and reports exactly which row changed so that views redraw only that row.
//
// A cart is one sale: it gets its sale key (a random UUID) with its first row, and the key goes
// with every submission of it, so that a sale whose answer was lost can be sent again without
// being recorded twice. While the cart is frozen (being paid, or submitted) nothing changes it:
// each refused change is reported with changeRefused.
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
    // is appended. No stock is checked here. Returns the index of the row touched, or -1 when
    // the cart is frozen or the quantity is not above zero.
    int addRow(const QString &name, Quantity quantity, Money amount, qint64 itemId, const QString &itemType,
               Quantity available, bool weighed, const QJsonArray &children = {});

    // "+": a product up to its stock; a combo while every child has stock for one more (a child
    // whose stock cannot be read does not limit it); anything else always. False when nothing
    // changed.
    bool increaseQuantity(int index);
    // "-": one less, or the row goes away when it holds one unit or less. A discount above the
    // row's new gross value comes down to it.
    void decreaseQuantity(int index);
    void destroyRow(int index);
    // The row's discount for the whole row, with its reason: between zero and the row's gross
    // value. False (and nothing changed) otherwise.
    bool setDiscount(int index, Money value, const QString &reason);

    // The figures of the whole cart: gross and item discounts. Everything that shows or pays
    // the cart's totals reads them here.
    PaymentLedger::Totals totals() const;

    // The sale key; empty until the first row.
    const QString &saleKey() const { return m_saleKey; }
    // The key for a submission of the cart as it is. Once a key went out, the next change to
    // the cart makes a new one: a changed cart is another sale, not a repeat of the one sent.
    QString saleKeyForSubmission();

    bool isFrozen() const { return m_frozen; }
    void setFrozen(bool frozen) { m_frozen = frozen; }

    // The sale item elements as submitted: the rows that are not combos in cart order, then
    // the combos in cart order with their children (quantities multiplied, "parent_id").
    QList<JsonNode> saleItemElements() const;

signals:
    void rowInserted(int index);
    void rowChanged(int index);
    void rowRemoved(int index);
    // A change asked for while the cart was frozen.
    void changeRefused();

private:
    bool refuseWhenFrozen();
    // Called before every change of the rows.
    void changing();
    bool comboHasStockForOneMore(const CartRow &row) const;

    QList<CartRow> m_rows;
    QString m_saleKey;
    bool m_saleKeySent = false;
    bool m_frozen = false;
};

} // namespace brisqa
