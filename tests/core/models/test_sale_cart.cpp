/*
 * Tests the cart in which a sale is put together: how rows are added, merged, counted up and down,
 * discounted and at last written out for sending. Rows go in through addRow, later calls name a
 * row by its index, and the results are read back through row(), totals(), saleKey() and
 * saleItemElements(). Money is given in whole cents and quantities in units or thousandths, so the
 * expected values are exact. Signal spies count the announcements beside the checks of state. Each
 * slot builds its own cart, so no test depends on what another left behind.
 */
#include "models/sale_cart.h"
#include "support/json_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace brisqa;

namespace {

// A combo whose two children take 1 and 3 units each, with stock 10 and 7.
QJsonArray comboChildren()
{
    // The qty of a child is for one combo, so a row needs child qty times row quantity in stock: a
    // row of 2 takes 2 of Creme and 6 of Escova. Price, subtotal and stock are text here, while
    // qty is a number.
    return json("[{'item': {'id': 31, 'type': 'Product', 'price': '4.0', 'name': 'Creme', 'available': '10.0'}, 'qty': 1, 'subtotal': '4.0'},"
                " {'item': {'id': 32, 'type': 'Service', 'price': '12.0', 'name': 'Escova', 'available': '7.0'}, 'qty': 3, 'subtotal': '36.0'}]")
        .toArray();
}

Money cents(qint64 c)
{
    return Money::fromCents(c);
}

Quantity units(qint64 n)
{
    return Quantity::units(n);
}

// A row of a service with no stock limit.
int addService(SaleCart &cart, qint64 id, Quantity quantity, qint64 priceCents)
{
    // The stock passed is 0, which does not hold back a service, so a test can press "+" freely.
    // The last argument is the one that is true for weighed items.
    return cart.addRow(QStringLiteral("Serviço %1").arg(id), quantity, cents(priceCents), id, QStringLiteral("Service"),
                       units(0), false);
}

using Steps = QList<QPair<char, qint64>>;

} // namespace

// Qt Test runs each private slot as a test and calls a slot whose name ends in _data first, to
// fill the table for its partner. A failed QCOMPARE or QVERIFY returns from the slot, so the
// checks after it do not run.
class TestSaleCart : public QObject
{
    Q_OBJECT
private slots:
    void mergesOnlySameIdAndType()
    {
        SaleCart cart;
        // The spies must exist before the first addRow, since a QSignalSpy records only what is
        // emitted after it is made.
        QSignalSpy inserted(&cart, &SaleCart::rowInserted);
        QSignalSpy changed(&cart, &SaleCart::rowChanged);
        const QString product = QStringLiteral("Product");
        cart.addRow(QStringLiteral("Shampoo"), units(1), cents(1000), 7, product, units(5), false);
        // The id is 7 again but the type differs, so this becomes row 1 instead of adding to the
        // shampoo.
        cart.addRow(QStringLiteral("Corte"), units(1), cents(5000), 7, QStringLiteral("Service"), units(10), false);
        QCOMPARE(cart.count(), 2);
        QVERIFY(cart.setDiscount(0, cents(200), QStringLiteral("cliente fiel")));
        // A merge returns the index of the row that took the units in, here 0.
        QCOMPARE(cart.addRow(QStringLiteral("Shampoo"), units(1), cents(1000), 7, product, units(5), false), 0);
        cart.addRow(QStringLiteral("Shampoo"), units(1), cents(1000), 7, product, units(5), false);
        QCOMPARE(cart.row(0).quantity, units(3));
        // 3 x 10,00 less 2,00 is 28,00: the discount belongs to the row as a whole, so a merge
        // neither multiplies nor drops it.
        QCOMPARE(cart.row(0).subtotal(), cents(2800));
        QCOMPARE(cart.row(0).discountReason, QStringLiteral("cliente fiel"));
        QCOMPARE(cart.row(1).quantity, units(1));
        QCOMPARE(inserted.size(), 2);
        // One change comes from setDiscount and one from each of the two merges. The inserts are
        // not counted as changes.
        QCOMPARE(changed.size(), 3);
        // Nothing of nothing is not a row.
        QCOMPARE(cart.addRow(QStringLiteral("Shampoo"), Quantity(), cents(1000), 7, product, units(5), false), -1);
        QCOMPARE(cart.row(0).quantity, units(3));
    }

    void weighedItemsGetARowPerWeighing()
    {
        SaleCart cart;
        const QString product = QStringLiteral("Product");
        cart.addRow(QStringLiteral("Cera"), Quantity::thousandths(750), cents(4000), 3, product, units(10), true);
        // Same id, type and price as the row before, and still a new row: 0,750 and 1,250 are not
        // added up to 2,000.
        cart.addRow(QStringLiteral("Cera"), Quantity::thousandths(1250), cents(4000), 3, product, units(10), true);
        cart.addRow(QStringLiteral("Queijo"), Quantity::thousandths(333), cents(1999), 4, product, units(10), true);
        QCOMPARE(cart.count(), 3);
        // 1,250 x 40,00 = 50,00.
        QCOMPARE(cart.row(1).subtotal(), cents(5000));
        QCOMPARE(cart.row(2).subtotal(), cents(666)); // 6,65667 to the cent
    }

    void quantityButtons()
    {
        SaleCart cart;
        cart.addRow(QStringLiteral("Shampoo"), units(1), cents(1000), 7, QStringLiteral("Product"), units(2), false);
        cart.addRow(QStringLiteral("Corte"), units(1), cents(5000), 8, QStringLiteral("Service"), units(0), false);
        QVERIFY(cart.increaseQuantity(0));
        QVERIFY(!cart.increaseQuantity(0)); // at its stock
        QCOMPARE(cart.row(0).quantity, units(2));
        QVERIFY(cart.increaseQuantity(1));  // services have no stock limit
        QVERIFY(cart.increaseQuantity(1));
        // Added with 1 and raised twice: 3 x 50,00, although the stock given was 0.
        QCOMPARE(cart.row(1).subtotal(), cents(15000));
        cart.decreaseQuantity(0);
        QCOMPARE(cart.row(0).quantity, units(1));
        // Made only now, so it counts just the removal that the next "-" causes.
        QSignalSpy removed(&cart, &SaleCart::rowRemoved);
        cart.decreaseQuantity(0); // one unit left: the row goes
        QCOMPARE(removed.size(), 1);
        QCOMPARE(cart.count(), 1);
        // The rows close up after a removal: the former row 1 is now row 0, so an index kept from
        // before would name another row or none.
        QCOMPARE(cart.row(0).name, QStringLiteral("Corte"));
    }

    void comboGrowsWhileEveryChildHasStock()
    {
        SaleCart cart;
        cart.addRow(QStringLiteral("Kit"), units(1), cents(4000), 30, QStringLiteral("Combo"), units(10), false, comboChildren());
        QVERIFY(cart.increaseQuantity(0));  // 2 x 3 = 6 <= 7
        QVERIFY(!cart.increaseQuantity(0)); // 3 x 3 = 9 > 7
        QCOMPARE(cart.row(0).quantity, units(2));

        QJsonArray unreadable = comboChildren();
        // QJsonArray and QJsonObject hand out copies here, so the changed item has to be put back
        // into c, and c into the array, or the removal would be lost.
        QJsonObject c = unreadable[1].toObject();
        QJsonObject item = c.value(QStringLiteral("item")).toObject();
        item.remove(QStringLiteral("available"));
        c.insert(QStringLiteral("item"), item);
        unreadable[1] = c;
        cart.addRow(QStringLiteral("Kit 2"), units(1), cents(4000), 40, QStringLiteral("Combo"), units(10), false, unreadable);
        // From 1, nine increases reach 10, which takes 10 x 1 of the first child. The second child
        // would have stopped the row at 2, so a child without a readable stock sets no limit.
        for (int i = 0; i < 9; ++i)
            QVERIFY(cart.increaseQuantity(1)); // only the first child (stock 10) limits now
        QVERIFY(!cart.increaseQuantity(1));
    }

    // The money cases of the cart, in whole cents: each step is a discount ('d', its cents, and
    // whether it is taken), a "+" ('+') or a "-" ('-') on the first row.
    void discounts_data()
    {
        // The values of a row must have exactly the type of their column, which is why the plain
        // numbers below are wrapped in qint64.
        QTest::addColumn<qint64>("units");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<Steps>("steps");
        // One entry for each step. A "-" gives no result in the test below and is noted as true,
        // so its entry has to be true.
        QTest::addColumn<QList<bool>>("taken");
        QTest::addColumn<qint64>("discount");
        QTest::addColumn<qint64>("subtotal");

        // 3 x 610 = 1830: a discount equal to the gross is still taken.
        QTest::newRow("full discount on 3 x 6,10 leaves exactly 0,00")
            << qint64(3) << qint64(610) << Steps{{'d', 1830}} << QList<bool>{true} << qint64(1830)
            << qint64(0);
        // A new discount replaces the old one and is measured against the gross of 1000, not the
        // 500 left over. 1001 is refused and leaves the 800 in place, so 200 remain.
        QTest::newRow("a discount is raised in one step up to the gross")
            << qint64(1) << qint64(1000) << Steps{{'d', 500}, {'d', 800}, {'d', 1001}}
            << QList<bool>{true, true, false} << qint64(800) << qint64(200);
        QTest::newRow("a negative discount is refused")
            << qint64(1) << qint64(1000) << Steps{{'d', -1}} << QList<bool>{false} << qint64(0)
            << qint64(1000);
        // The gross falls from 5000 to 2500. An unchanged discount of 5000 would make the subtotal
        // -2500, so it is cut to 2500.
        QTest::newRow("\"-\" under the discount brings the discount down to the new gross")
            << qint64(2) << qint64(2500) << Steps{{'d', 5000}, {'-', 0}} << QList<bool>{true, true}
            << qint64(2500) << qint64(0);
        // The gross falls from 7500 to 5000, still above the discount: 5000 - 1000 = 4000.
        QTest::newRow("\"-\" above the discount keeps it")
            << qint64(3) << qint64(2500) << Steps{{'d', 1000}, {'-', 0}} << QList<bool>{true, true}
            << qint64(1000) << qint64(4000);
        // The discount is a fixed amount, not a share of the price: 7500 - 5000 = 2500.
        QTest::newRow("\"+\" after a full discount: the discount stays, the row grows")
            << qint64(2) << qint64(2500) << Steps{{'d', 5000}, {'+', 0}} << QList<bool>{true, true}
            << qint64(5000) << qint64(2500);
    }

    void discounts()
    {
        QFETCH(qint64, units);
        QFETCH(qint64, price);
        // The alias is needed here: the comma inside QPair<char, qint64> would split the arguments
        // of the macro.
        QFETCH(Steps, steps);
        QFETCH(QList<bool>, taken);
        SaleCart cart;
        // The fetched variable hides the helper units() in this slot, so the quantity is made
        // through the class.
        addService(cart, 8, Quantity::units(units), price);
        for (int i = 0; i < steps.size(); ++i) {
            const auto [kind, value] = steps.at(i);
            bool done = true;
            if (kind == 'd')
                done = cart.setDiscount(0, cents(value), QString());
            else if (kind == '+')
                done = cart.increaseQuantity(0);
            else
                cart.decreaseQuantity(0);
            QCOMPARE(done, taken.at(i));
        }
        // QTEST compares with the named column of the current data row, so these two columns need
        // no QFETCH.
        QTEST(cart.row(0).discount.cents(), "discount");
        QTEST(cart.row(0).subtotal().cents(), "subtotal");
        QVERIFY(cart.row(0).subtotal() >= Money());
        // The totals are the rows' own figures, and the row as submitted says the same.
        const PaymentLedger::Totals totals = cart.totals();
        QCOMPARE(totals.total(), cart.row(0).subtotal());
        QCOMPARE(totals.itemDiscounts, cart.row(0).discount);
        const QJsonObject element = cart.saleItemElements().first().toJsonValue().toObject();
        QCOMPARE(Money::fromJson(element.value(QStringLiteral("subtotal"))), cart.row(0).subtotal());
        QCOMPARE(Money::fromJson(element.value(QStringLiteral("discount"))), cart.row(0).discount);
    }

    void totalsOfSeveralRows()
    {
        SaleCart cart;
        addService(cart, 8, units(2), 2500);
        cart.addRow(QStringLiteral("Tinta"), units(3), cents(10), 9, QStringLiteral("Product"), units(10), false);
        QVERIFY(cart.setDiscount(0, cents(5000), QString()));
        const PaymentLedger::Totals totals = cart.totals();
        // 2 x 2500 + 3 x 10 = 5030. The gross is taken before discounts, so the total is 5030 -
        // 5000 = 30.
        QCOMPARE(totals.gross, cents(5030));
        QCOMPARE(totals.itemDiscounts, cents(5000));
        QCOMPARE(totals.total(), cents(30));
        QCOMPARE(totals.total().toString(), QStringLiteral("R$\u00a00,30"));
    }

    void saleKeyComesWithTheFirstRowAndChangesWithTheSale()
    {
        SaleCart cart;
        QVERIFY(cart.saleKey().isEmpty());
        addService(cart, 8, units(1), 1000);
        const QString key = cart.saleKey();
        // QUuid::fromString gives a null id for text that is not a UUID, so this checks the form
        // of the key.
        QVERIFY(!QUuid::fromString(key).isNull());
        addService(cart, 9, units(1), 1000);
        QVERIFY(cart.increaseQuantity(0));
        QCOMPARE(cart.saleKey(), key); // the same sale until it is sent

        // Sent, then sent again unchanged: the same key, so the back end records it once.
        QCOMPARE(cart.saleKeyForSubmission(), key);
        QCOMPARE(cart.saleKeyForSubmission(), key);
        // Changed after it was sent: another sale, another key.
        QVERIFY(cart.setDiscount(0, cents(100), QString()));
        QVERIFY(cart.saleKey() != key);
        QVERIFY(!QUuid::fromString(cart.saleKey()).isNull());

        SaleCart other;
        addService(other, 8, units(1), 1000);
        // Two carts must not share a key, or their sales could be taken for one and the same.
        QVERIFY(other.saleKey() != cart.saleKey());
    }

    void aFrozenCartRefusesEveryChange()
    {
        SaleCart cart;
        addService(cart, 8, units(1), 1000);
        cart.setFrozen(true);
        QSignalSpy refused(&cart, &SaleCart::changeRefused);
        QSignalSpy changed(&cart, &SaleCart::rowChanged);
        // A new row and a merge into row 0 are both refused with -1.
        QCOMPARE(addService(cart, 9, units(1), 500), -1);
        QCOMPARE(addService(cart, 8, units(1), 1000), -1);
        QVERIFY(!cart.increaseQuantity(0));
        cart.decreaseQuantity(0);
        cart.destroyRow(0);
        QVERIFY(!cart.setDiscount(0, cents(100), QString()));
        // Two adds, "+", "-", the removal and the discount make six: each refused call is
        // announced once.
        QCOMPARE(refused.size(), 6);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(cart.count(), 1);
        QCOMPARE(cart.totals().total(), cents(1000));
        cart.setFrozen(false);
        // Index 1 shows that the refused attempt to add service 9 left no row behind.
        QCOMPARE(addService(cart, 9, units(1), 500), 1);
    }

    void saleItemElements()
    {
        SaleCart cart;
        cart.addRow(QStringLiteral("Corte"), units(1), cents(5000), 8, QStringLiteral("Service"), units(10), false);
        cart.setDiscount(0, cents(500), QStringLiteral("x"));
        // Added second but written last: the combo follows the other rows. Each child's qty is
        // multiplied by the 2 of the row, giving 2 and 6, while its price and subtotal stay the
        // text they came as.
        cart.addRow(QStringLiteral("Kit"), units(2), cents(4000), 30, QStringLiteral("Combo"), units(10), false, comboChildren());
        cart.addRow(QStringLiteral("Shampoo"), units(1), cents(1000), 7, QStringLiteral("Product"), units(5), false);
        // 0,750 x 6,10 = 4,575, which is rounded up to 4,58.
        cart.addRow(QStringLiteral("Cera"), Quantity::thousandths(750), cents(610), 3, QStringLiteral("Product"), units(5), true);
        QByteArray all;
        for (const JsonNode &e : cart.saleItemElements())
            all += e.toJson() + '\n';
        // The comparison is of bytes, so the order of keys and rows and the difference between 0
        // and 0.0 all count.
        QCOMPARE(all, jsonText(
            "{'item_type':'Service','item_id':8,'price':50.0,'qty':1.0,'discount':5.0,'subtotal':45.0}\n"
            "{'item_type':'Product','item_id':7,'price':10.0,'qty':1.0,'discount':0.0,'subtotal':10.0}\n"
            "{'item_type':'Product','item_id':3,'price':6.1,'qty':0.75,'discount':0.0,'subtotal':4.58}\n"
            "{'item_type':'Combo','item_id':30,'price':40.0,'qty':2.0,'discount':0,'subtotal':80.0,'children_attributes':["
            "{'item_type':'Product','item_id':31,'price':'4.0','qty':2.0,'discount':0,'subtotal':'4.0','parent_id':30},"
            "{'item_type':'Service','item_id':32,'price':'12.0','qty':6.0,'discount':0,'subtotal':'36.0','parent_id':30}]}\n"));
    }
};


// Runs the tests on a QCoreApplication, without a display. The .moc include below is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSaleCart)
#include "test_sale_cart.moc"
