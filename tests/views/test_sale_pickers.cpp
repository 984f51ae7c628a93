/*
 * Checks the texts that ComboDetailModal builds from a combo parsed from JSON, and the positions
 * and heights that FlowLayout computes for fixed-size boxes. The two tests share no state.
 */
#include "app/models/item.h"
#include "app/views/sales/combo_detail_modal.h"
#include "app/widgets/flow_layout.h"
#include "../models/json_fixture.h"

#include <QLabel>
#include <QTest>

using namespace brisqa;

class TestSalePickers : public QObject
{
    Q_OBJECT
private slots:
    void comboDetailListsEveryChild()
    {
        // Quantities and subtotals come both as numbers and as strings. The first subtotal differs
        // from price times quantity (4.0 × 1 against 1234.5), so the expected R$ 1.234,50 can only
        // come from the subtotal.
        const Item combo = Item::fromJson(json(
            "{'id': 30, 'name': 'Kit Verão', 'type': 'Combo', 'price': '40.0', 'items': ["
            " {'item': {'id': 31, 'name': 'Creme', 'type': 'Product', 'price': '4.0', 'available': '10.0'}, 'qty': 1, 'subtotal': '1234.5'},"
            " {'item': {'id': 32, 'name': 'Escova', 'type': 'Service', 'price': '12.0', 'available': '7.0'}, 'qty': '3', 'subtotal': 36}]}"));
        ComboDetailModal dialog(combo);
        // Labels are found by object name; renaming "title" in the dialog makes findChild return
        // null here.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Detalhes de Kit Verão"));
        QStringList lines;
        for (const QLabel *l : dialog.findChildren<QLabel *>(QStringLiteral("child")))
            lines << l->text();
        QCOMPARE(lines, (QStringList{QStringLiteral("Nome: Creme\nQuantidade: 1\nValor: R$ 1.234,50"),
                                     QStringLiteral("Nome: Escova\nQuantidade: 3\nValor: R$ 36,00")}));
    }

    void flowLayoutWraps()
    {
        QWidget host;
        auto *flow = new FlowLayout(&host, 10);
        QList<QWidget *> boxes;
        for (int i = 0; i < 5; ++i) {
            auto *w = new QWidget(&host);
            w->setFixedSize(100, 40);
            flow->addWidget(w);
            boxes << w;
        }
        host.resize(330, 200); // three boxes a line: 100 + 10 + 100 + 10 + 100
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(boxes[2]->geometry().topLeft(), QPoint(220, 0));
        // The fourth box would end at 430, past 330, so it wraps to y = 40 + 10.
        QCOMPARE(boxes[3]->geometry().topLeft(), QPoint(0, 50));
        // Two rows and one gap: 40 + 10 + 40.
        QCOMPARE(flow->heightForWidth(330), 90);
        // All five fit: 5 × 100 + 4 × 10 = 540.
        QCOMPARE(flow->heightForWidth(550), 40);
    }
};

QTEST_MAIN(TestSalePickers)
#include "test_sale_pickers.moc"
