#include "models/sale_cart.h"
#include "support/json_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace brisqa;

namespace {

// A combo whose two children take 1 and 3 units each, with stock 10 and 7.
QJsonArray comboChildren()
{
    return json("[{'item': {'id': 31, 'type': 'Product', 'price': '4.0', 'name': 'Creme', 'available': '10.0'}, 'qty': 1, 'subtotal': '4.0'},"
                " {'item': {'id': 32, 'type': 'Service', 'price': '12.0', 'name': 'Escova', 'available': '7.0'}, 'qty': 3, 'subtotal': '36.0'}]")
        .toArray();
}

} // namespace

class TestSaleCart : public QObject
{
    Q_OBJECT
private slots:
    void mergesOnlySameIdAndType()
    {
        SaleCart cart;
        QSignalSpy inserted(&cart, &SaleCart::rowInserted);
        QSignalSpy changed(&cart, &SaleCart::rowChanged);
        cart.addRow(QStringLiteral("Shampoo"), 1, 10.0, 7, QStringLiteral("Product"), 5, false);
        cart.addRow(QStringLiteral("Corte"), 1, 50.0, 7, QStringLiteral("Service"), 10, false);
        QCOMPARE(cart.count(), 2);
        cart.setDiscount(0, 2.0, QStringLiteral("cliente fiel"));
        QCOMPARE(cart.addRow(QStringLiteral("Shampoo"), 1, 10.0, 7, QStringLiteral("Product"), 5, false), 0);
        cart.addRow(QStringLiteral("Shampoo"), 1, 10.0, 7, QStringLiteral("Product"), 5, false);
        QCOMPARE(cart.row(0).quantity, 3.0);
        QCOMPARE(cart.row(0).subtotal, 28.0);
        QCOMPARE(cart.row(0).discountReason, QStringLiteral("cliente fiel"));
        QCOMPARE(cart.row(1).quantity, 1.0);
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(changed.size(), 3);
    }

    void weighedItemsGetARowPerWeighing()
    {
        SaleCart cart;
        cart.addRow(QStringLiteral("Cera"), 0.75, 40.0, 3, QStringLiteral("Product"), 10, true);
        cart.addRow(QStringLiteral("Cera"), 1.25, 40.0, 3, QStringLiteral("Product"), 10, true);
        QCOMPARE(cart.count(), 2);
        QCOMPARE(cart.row(1).subtotal, 50.0);
    }

    void quantityButtons()
    {
        SaleCart cart;
        cart.addRow(QStringLiteral("Shampoo"), 1, 10.0, 7, QStringLiteral("Product"), 2, false);
        cart.addRow(QStringLiteral("Corte"), 1, 50.0, 8, QStringLiteral("Service"), 0, false);
        QVERIFY(cart.increaseQuantity(0));
        QVERIFY(!cart.increaseQuantity(0)); // at its stock
        QCOMPARE(cart.row(0).quantity, 2.0);
        QVERIFY(cart.increaseQuantity(1));  // services have no stock limit
        QVERIFY(cart.increaseQuantity(1));
        QCOMPARE(cart.row(1).subtotal, 150.0);
        cart.decreaseQuantity(0);
        QCOMPARE(cart.row(0).quantity, 1.0);
        QSignalSpy removed(&cart, &SaleCart::rowRemoved);
        cart.decreaseQuantity(0); // one unit left: the row goes
        QCOMPARE(removed.size(), 1);
        QCOMPARE(cart.count(), 1);
        QCOMPARE(cart.row(0).name, QStringLiteral("Corte"));
    }

    void comboGrowsWhileEveryChildHasStock()
    {
        SaleCart cart;
        cart.addRow(QStringLiteral("Kit"), 1, 40.0, 30, QStringLiteral("Combo"), 10, false, comboChildren());
        QVERIFY(cart.increaseQuantity(0));  // 2 x 3 = 6 <= 7
        QVERIFY(!cart.increaseQuantity(0)); // 3 x 3 = 9 > 7
        QCOMPARE(cart.row(0).quantity, 2.0);

        QJsonArray unreadable = comboChildren();
        QJsonObject c = unreadable[1].toObject();
        QJsonObject item = c.value(QStringLiteral("item")).toObject();
        item.remove(QStringLiteral("available"));
        c.insert(QStringLiteral("item"), item);
        unreadable[1] = c;
        cart.addRow(QStringLiteral("Kit 2"), 1, 40.0, 40, QStringLiteral("Combo"), 10, false, unreadable);
        for (int i = 0; i < 9; ++i)
            QVERIFY(cart.increaseQuantity(1)); // only the first child (stock 10) limits now
        QVERIFY(!cart.increaseQuantity(1));
    }

    void discountKeepsSubtotalInvariantAndTotals()
    {
        SaleCart cart;
        cart.addRow(QStringLiteral("Corte"), 2, 25.0, 8, QStringLiteral("Service"), 10, false);
        cart.addRow(QStringLiteral("Tinta"), 3, 0.1, 9, QStringLiteral("Product"), 10, false);
        cart.setDiscount(0, 50.0, QString());
        QCOMPARE(cart.row(0).subtotal, 0.0);
        cart.increaseQuantity(0);
        QCOMPARE(cart.row(0).subtotal, 25.0);
        QCOMPARE(cart.calculateDiscount(), 50.0);
        QCOMPARE(cart.calculateTotal(), 25.0 + 3 * 0.1);
        QCOMPARE(cart.calculateTotalPrice(), 75.0 + 3 * 0.1);
    }

    void saleItemElements()
    {
        SaleCart cart;
        cart.addRow(QStringLiteral("Corte"), 1, 50.0, 8, QStringLiteral("Service"), 10, false);
        cart.setDiscount(0, 5.0, QStringLiteral("x"));
        cart.addRow(QStringLiteral("Kit"), 2, 40.0, 30, QStringLiteral("Combo"), 10, false, comboChildren());
        cart.addRow(QStringLiteral("Shampoo"), 1, 10.0, 7, QStringLiteral("Product"), 5, false);
        QByteArray all;
        for (const JsonNode &e : cart.saleItemElements())
            all += e.toJson() + '\n';
        QCOMPARE(all, jsonText(
            "{'item_type':'Service','item_id':8,'price':50.0,'qty':1.0,'discount':5.0,'subtotal':45.0}\n"
            "{'item_type':'Product','item_id':7,'price':10.0,'qty':1.0,'discount':0.0,'subtotal':10.0}\n"
            "{'item_type':'Combo','item_id':30,'price':40.0,'qty':2.0,'discount':0,'subtotal':80.0,'children_attributes':["
            "{'item_type':'Product','item_id':31,'price':'4.0','qty':2.0,'discount':0,'subtotal':'4.0','parent_id':30},"
            "{'item_type':'Service','item_id':32,'price':'12.0','qty':6.0,'discount':0,'subtotal':'36.0','parent_id':30}]}\n"));
    }
};

QTEST_GUILESS_MAIN(TestSaleCart)
#include "test_sale_cart.moc"
