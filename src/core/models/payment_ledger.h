#pragma once

#include "models/money.h"

#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// One payment taken on the payment screen.
struct LedgerPayment {
    qint64 methodId = 0;
    QString methodName;
    Money amount;
    // What the card dialog hands back; empty for every other method.
    std::optional<qint64> flagId;
    int parcels = 0;
    QString nsu;

    // Only cash may take more than what is still to pay; the rest is given back as change.
    bool isCash() const { return methodName == cashMethodName(); }
    static QString cashMethodName() { return QStringLiteral("Dinheiro"); }
};

// The money of a sale being paid: the totals the cart had when the payment screen opened, the
// general discount, and the payments taken so far. It keeps the screen's promises in whole
// cents: a card or any other non-cash method never takes more than is still to pay, so only
// cash ever produces change, and the sale can be finished exactly when nothing is left to pay.
class PaymentLedger
{
public:
    // The cart's figures, taken once: the sum of quantity x price of every row and the sum of
    // the rows' own discounts.
    struct Totals {
        Money gross;
        Money itemDiscounts;

        // Adds a row: its price times its quantity (to the cent) and its discount.
        void addRow(Money unitPrice, Quantity quantity, Money discount);
        Money total() const { return gross - itemDiscounts; }
    };

    PaymentLedger() = default;
    explicit PaymentLedger(const Totals &totals) : m_totals(totals) {}

    const Totals &totals() const { return m_totals; }
    Money generalDiscount() const { return m_generalDiscount; }
    // What the sale comes to once the general discount is taken off.
    Money totalDue() const { return m_totals.total() - m_generalDiscount; }
    Money paid() const;
    // Never below zero: what was paid beyond the total is change, not a negative debt.
    Money leftToPay() const;
    // What was paid beyond the total, and never more than was paid in cash.
    Money change() const;
    bool canFinalize() const { return leftToPay().isZero(); }

    const QList<LedgerPayment> &payments() const { return m_payments; }
    // Whether a payment of this amount would be taken: something is still to pay, the amount
    // is above zero, and a method other than cash does not go beyond what is still to pay.
    bool accepts(const LedgerPayment &payment) const;
    // Appends the payment when it is accepted; a refused one changes nothing (the amount is
    // never cut down to fit, so what is recorded is what the operator typed).
    bool addPayment(const LedgerPayment &payment);
    bool removePayment(int index);

    // The general discount can be changed while the balance is not exactly settled: while
    // something is still to pay, or while change is due (it may then be lowered).
    bool generalDiscountEditable() const;
    // The largest general discount: the one that leaves nothing to pay for what is already
    // paid, so that a discount never turns a card payment into change. While cash change is
    // due, the discount in place: it may only come down.
    Money maxGeneralDiscount() const;
    // Replaces the general discount when it is editable and between zero and the maximum.
    bool setGeneralDiscount(Money discount);

private:
    // What is due minus what was paid: negative when more was paid.
    Money balance() const { return totalDue() - paid(); }

    Totals m_totals;
    Money m_generalDiscount;
    QList<LedgerPayment> m_payments;
};

} // namespace brisqa
