/*
 * Keeps the running money of a sale by working out each figure from the totals, the discount and
 * the payment list on demand, so removing a payment or changing the discount needs no other
 * update.
 */
#include "models/payment_ledger.h"

#include <algorithm>

namespace brisqa {

void PaymentLedger::Totals::addRow(Money unitPrice, Quantity quantity, Money discount)
{
    gross += unitPrice * quantity;
    itemDiscounts += discount;
}

Money PaymentLedger::paid() const
{
    Money sum;
    for (const LedgerPayment &p : m_payments)
        sum += p.amount;
    return sum;
}

Money PaymentLedger::leftToPay() const
{
    return std::max(balance(), Money());
}

Money PaymentLedger::change() const
{
    Money cash;
    for (const LedgerPayment &p : m_payments)
        if (p.isCash())
            cash += p.amount;
    // Accepted amounts are above zero, so the cash sum is a valid upper bound for the clamp. With
    // 50.00 due, 30.00 by card and 30.00 in cash, the balance is -10.00 and the change 10.00.
    return std::clamp(-balance(), Money(), cash);
}

bool PaymentLedger::accepts(const LedgerPayment &payment) const
{
    const Money left = leftToPay();
    if (left.isZero() || payment.amount <= Money())
        return false;
    return payment.isCash() || payment.amount <= left;
}

bool PaymentLedger::addPayment(const LedgerPayment &payment)
{
    if (!accepts(payment))
        return false;
    m_payments.append(payment);
    return true;
}

bool PaymentLedger::removePayment(int index)
{
    if (index < 0 || index >= m_payments.size())
        return false;
    m_payments.removeAt(index);
    return true;
}

bool PaymentLedger::generalDiscountEditable() const
{
    return !balance().isZero();
}

Money PaymentLedger::maxGeneralDiscount() const
{
    // With a total of 100.00, 60.00 paid and no discount yet, the limit is 40.00.
    return std::max(m_totals.total() - paid(), m_generalDiscount);
}

bool PaymentLedger::setGeneralDiscount(Money discount)
{
    if (!generalDiscountEditable() || discount < Money() || discount > maxGeneralDiscount())
        return false;
    m_generalDiscount = discount;
    return true;
}

} // namespace brisqa
