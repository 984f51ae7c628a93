/*
 * Checks the bookkeeping of a sale while it is being paid. Cart rows are added into totals, a
 * ledger is built from them, and payments or a general discount are then offered to it one at a
 * time. The ledger answers whether it takes each one, and the tests compare that answer and then
 * what is left, the change, and whether the sale can be finished or its discount edited. A refused
 * step must leave those figures as they were.
 */
#include "models/payment_ledger.h"

#include <QtTest>

using namespace brisqa;

namespace {

Money cents(qint64 c)
{
    return Money::fromCents(c);
}

// One step of a sale being paid: a payment ("c" cash, "k" card, "p" pix) of an amount, or a
// general discount ("d"), with whether the ledger takes it.
struct Step {
    char kind;
    qint64 cents;
    // The expected answer for this step alone; the figures after the last step are separate
    // columns.
    bool taken;
};

// Builds a payment that differs by kind only in its method data. Any letter other than 'c' or 'k'
// becomes pix, so sale() must sort out 'd' before calling this.
LedgerPayment payment(char kind, qint64 amount)
{
    LedgerPayment p;
    p.amount = cents(amount);
    switch (kind) {
    case 'c':
        p.methodId = 1;
        // The cash name is taken from LedgerPayment, so it cannot drift from the one the model
        // uses.
        p.methodName = LedgerPayment::cashMethodName();
        break;
    case 'k':
        p.methodId = 2;
        p.methodName = QStringLiteral("Cartão de Crédito");
        // Only the card sets a flag and parcels; the other kinds keep the defaults.
        p.flagId = 3;
        p.parcels = 1;
        break;
    default:
        p.methodId = 3;
        p.methodName = QStringLiteral("Pix");
        break;
    }
    return p;
}

} // namespace

// Needed so that a QList<Step> can be a table column.
Q_DECLARE_METATYPE(Step)

class TestPaymentLedger : public QObject
{
    Q_OBJECT
private slots:
    // The cart's rows become the ledger's totals to the cent, whatever the floating-point sum
    // of the same figures would leave.
    void totalsFromRows()
    {
        // Each row adds 610 gross and 610 discount, so gross is 1830 and the total is exactly 0.
        PaymentLedger::Totals totals;
        for (int i = 0; i < 3; ++i)
            totals.addRow(cents(610), Quantity::units(1), cents(610)); // each row fully discounted
        QCOMPARE(totals.gross, cents(1830));
        QCOMPARE(totals.total(), cents(0));
        QCOMPARE(totals.total().toString(), QStringLiteral("R$\u00a00,00"));

        PaymentLedger::Totals weighed;
        weighed.addRow(cents(1999), Quantity::thousandths(750), cents(0)); // 0,750 kg at 19,99
        QCOMPARE(weighed.gross, cents(1499));                             // 14,9925 → 14,99

        // With a total of zero, the sale can be finished before a payment is made.
        const PaymentLedger free(totals);
        QVERIFY(free.canFinalize());
        QVERIFY(free.leftToPay().isZero());
        QVERIFY(!free.accepts(payment('c', 100))); // nothing to pay takes no payment
    }

    // In these rows the sale can be finished once nothing is left, and the discount stays editable
    // while something is left or change is due.
    void sale_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<qint64>("left");
        QTest::addColumn<qint64>("change");
        QTest::addColumn<bool>("finalizable");
        QTest::addColumn<bool>("discountEditable");

        // 1000 - 330 - 330 leaves 340, which the cash meets exactly; with neither a rest nor
        // change, the discount is locked.
        QTest::newRow("3,30 + 3,30 + 3,40 settle 10,00 exactly")
            << qint64(1000) << QList<Step>{{'k', 330, true}, {'p', 330, true}, {'c', 340, true}} << qint64(0)
            << qint64(0) << true << false;
        QTest::newRow("cash beyond the total gives change")
            << qint64(10000) << QList<Step>{{'c', 15000, true}} << qint64(0) << qint64(5000) << true << true;
        // The card leaves 6000, so 10000 in cash returns 4000.
        QTest::newRow("card then cash: change only from the cash")
            << qint64(10000) << QList<Step>{{'k', 4000, true}, {'c', 10000, true}} << qint64(0) << qint64(4000)
            << true << true;
        // 5000 exceeds the 4000 left. The card payment is refused whole, not reduced to fit.
        QTest::newRow("card beyond what is left is refused")
            << qint64(10000) << QList<Step>{{'k', 6000, true}, {'k', 5000, false}} << qint64(4000) << qint64(0)
            << false << true;
        // A discount of 5000 would bring the sum due to 5000, below the 6000 already paid by card.
        // With 4000 it is 6000 and the sale is settled.
        QTest::newRow("card 60 then a discount of 50 on 100 is refused, 40 is taken")
            << qint64(10000) << QList<Step>{{'k', 6000, true}, {'d', 5000, false}, {'d', 4000, true}} << qint64(0)
            << qint64(0) << true << false;
        QTest::newRow("a zero or negative amount is no payment")
            << qint64(1000) << QList<Step>{{'c', 0, false}, {'p', -100, false}} << qint64(1000) << qint64(0) << false
            << true;
        QTest::newRow("full general discount leaves nothing to pay")
            << qint64(1830) << QList<Step>{{'d', 1830, true}} << qint64(0) << qint64(0) << true << false;
        // The discount of 4000 makes 6000 due, so 7000 in cash gives 1000 change. A new discount
        // replaces the old one: 2000 makes 8000 due, leaving 1000 and no change.
        QTest::newRow("with change due the discount may come down, never go up")
            << qint64(10000) << QList<Step>{{'d', 4000, true}, {'c', 7000, true}, {'d', 4500, false}, {'d', 2000, true}}
            << qint64(1000) << qint64(0) << false << true;
        QTest::newRow("a discount beyond the total is refused")
            << qint64(1830) << QList<Step>{{'d', 1831, false}, {'d', -1, false}} << qint64(1830) << qint64(0) << false
            << true;
    }

    // Plays the row's steps in order on one ledger, because whether a step is taken depends on
    // those before it.
    void sale()
    {
        QFETCH(qint64, total);
        QFETCH(QList<Step>, steps);
        PaymentLedger::Totals totals;
        totals.addRow(cents(total), Quantity::units(1), cents(0));
        PaymentLedger ledger(totals);
        for (const Step &s : steps) {
            const bool taken = s.kind == 'd' ? ledger.setGeneralDiscount(cents(s.cents))
                                             : ledger.addPayment(payment(s.kind, s.cents));
            QCOMPARE(taken, s.taken);
        }
        // QTEST compares with the column of that name in the current row, so these four need no
        // QFETCH.
        QTEST(ledger.leftToPay().cents(), "left");
        QTEST(ledger.change().cents(), "change");
        QTEST(ledger.canFinalize(), "finalizable");
        QTEST(ledger.generalDiscountEditable(), "discountEditable");
        // Whatever was taken, the books balance: paid = due - left + change.
        QCOMPARE(ledger.paid(), ledger.totalDue() - ledger.leftToPay() + ledger.change());
    }

    void removingAPaymentBringsBackWhatIsLeft()
    {
        PaymentLedger::Totals totals;
        totals.addRow(cents(1000), Quantity::units(1), cents(0));
        PaymentLedger ledger(totals);
        QVERIFY(ledger.addPayment(payment('k', 400)));
        QVERIFY(ledger.addPayment(payment('c', 900)));
        QCOMPARE(ledger.change(), cents(300));
        // Payments are indexed from zero in the order added, so 1 is the cash. Without it the
        // card's 400 leaves 600 of the 1000, and the change disappears.
        QVERIFY(ledger.removePayment(1));
        QCOMPARE(ledger.leftToPay(), cents(600));
        QCOMPARE(ledger.change(), cents(0));
        // An index outside the list returns false and removes nothing.
        QVERIFY(!ledger.removePayment(5));
        QCOMPARE(ledger.payments().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPaymentLedger)
#include "test_payment_ledger.moc"
