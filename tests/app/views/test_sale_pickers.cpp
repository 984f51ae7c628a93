/*
 * Checks the combo detail dialog, the customer and professional pickers, and the wrapping layout
 * they are tested beside. The picker tests start a local rig, script the server's answer for one
 * path, open the picker with a callback, then type or click and compare what the callback stored.
 * Replies arrive through the event loop, so their results are polled with QTRY macros, while a
 * click's callback is checked straight away. Rigs and handlers are local to each test, so no state
 * passes between them.
 */
#include "models/item.h"
#include "views/sales/combo_detail.h"
#include "views/sales/modal_professional.h"
#include "views/sales/modal_customers.h"
#include "widgets/flow_layout.h"
#include "widgets/network_image.h"
#include "support/json_fixture.h"
#include "shell_rig.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace brisqa;
using brisqa::test::RecordedRequest;
using brisqa::test::ScriptedAnswer;
using brisqa::test::ShellRig;

namespace {

// Wraps a list of contacts in the envelope the picker reads. The closing braces are appended as
// they are, since they contain no quotes to convert.
QByteArray customersAnswer(const char *singleQuotedList)
{
    return jsonText("{'content': {'contacts': ") + jsonText(singleQuotedList) + "}}";
}

QStringList entryTexts(const ModalSalesType *picker)
{
    QStringList out;
    for (QWidget *entry : picker->entries()) {
        QStringList parts{entry->findChild<QLabel *>(QStringLiteral("name"))->text()};
        for (const QLabel *d : entry->findChildren<QLabel *>(QStringLiteral("detail")))
            parts << d->text();
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TestSalePickers : public QObject
{
    Q_OBJECT
private slots:
    void comboDetailListsEveryChild()
    {
        // Quantity and subtotal each come once as a number and once as a string, so both forms
        // must be parsed.
        const Item combo = Item::fromJson(json(
            "{'id': 30, 'name': 'Kit Verão', 'type': 'Combo', 'price': '40.0', 'items': ["
            " {'item': {'id': 31, 'name': 'Creme', 'type': 'Product', 'price': '4.0', 'available': '10.0'}, 'qty': 1, 'subtotal': '1234.5'},"
            " {'item': {'id': 32, 'name': 'Escova', 'type': 'Service', 'price': '12.0', 'available': '7.0'}, 'qty': '3', 'subtotal': 36}]}"));
        ComboDetailModal dialog(combo);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Detalhes de Kit Verão"));
        QStringList lines;
        for (const QLabel *l : dialog.findChildren<QLabel *>(QStringLiteral("child")))
            lines << l->text();
        // The value shown is the subtotal, not the unit price: the first child costs 4.0 but shows
        // 1.234,50.
        QCOMPARE(lines, (QStringList{QStringLiteral("Nome: Creme\nQuantidade: 1\nValor: R$ 1.234,50"),
                                     QStringLiteral("Nome: Escova\nQuantidade: 3\nValor: R$ 36,00")}));
    }

    void customerSearchFromTheThirdCharacterLatestReplyWins()
    {
        ShellRig rig;
        rig.start();
        // The "ana" search answers late, after the "anas" one: whichever arrives last is shown.
        rig.server.setHandler("/private/v1/contacts/list", [](const RecordedRequest &r) {
            const QString search = r.queryItems().value(0).second;
            ScriptedAnswer a = ScriptedAnswer::json(200, search == QLatin1String("ana")
                ? customersAnswer("[{'id': 1, 'short_name': 'Ana Lima', 'federal_tax_id': '12345678909', 'emails': [], 'phones': []}]")
                : customersAnswer("[{'id': 2, 'short_name': 'Anastácia', 'emails': [{'address': 'a@b.com'}], 'phones': [{'number': '11999990000'}]}]"));
            // The 400 ms delay leaves a window in which the later search is already on screen
            // before the earlier one replaces it.
            a.delayMs = search == QLatin1String("ana") ? 400 : 0;
            return a;
        });
        // Starts at an id that no contact has, so the later comparison passes only if the callback
        // ran.
        std::optional<qint64> chosenId = -5;
        QString chosenName;
        auto *picker = ModalSalesType::open(*rig.context, [&](std::optional<qint64> id, const QString &name) {
            chosenId = id;
            chosenName = name;
        });
        QCOMPARE(picker->hintText(), QStringLiteral("Digite o Nome Completo, email, telefone ou CPF (sem pontuação) do(a) cliente para pesquisar"));
        QTest::keyClicks(picker->searchField(), QStringLiteral("an"));
        QCOMPARE(picker->hintText(), QStringLiteral("Nenhum resultado encontrado"));
        // Runs the event loop for a moment, so that a request wrongly sent for two characters
        // would have time to reach the server.
        QTest::qWait(50);
        QCOMPARE(rig.server.requests().size(), 0);
        QTest::keyClicks(picker->searchField(), QStringLiteral("a"));
        // Typing goes on only once the "ana" request has arrived. Otherwise the fourth character
        // could follow before that search was sent, and there would be no two replies to put in
        // order.
        QVERIFY(rig.server.waitForRequests(1));
        QTest::keyClicks(picker->searchField(), QStringLiteral("s"));
        QVERIFY(rig.server.waitForRequests(2));
        QCOMPARE(rig.server.requests().at(1).queryItems().value(0), qMakePair(QStringLiteral("search"), QStringLiteral("anas")));
        // These two checks depend on their order: the quick reply must be seen first, then the
        // delayed one that takes its place.
        QTRY_COMPARE(entryTexts(picker), QStringList{QStringLiteral("Anastácia|a@b.com|11999990000")});
        QTRY_COMPARE(entryTexts(picker), QStringList{QStringLiteral("Ana Lima|12345678909")});
        QCOMPARE(rig.server.requests().size(), 2);

        // Back to two characters: the results stay.
        QTest::keyClick(picker->searchField(), Qt::Key_Backspace);
        QTest::keyClick(picker->searchField(), Qt::Key_Backspace);
        QCOMPARE(entryTexts(picker).size(), 1);

        QTest::mouseClick(picker->entries().at(0), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(chosenId, std::optional<qint64>(1));
        QCOMPARE(chosenName, QStringLiteral("Ana Lima"));
        // Choosing a customer also closes the picker, which brings the navigation back to a single
        // level.
        QTRY_VERIFY(rig.nav()->depth() == 1);
    }

    void customerEntryShowsOnlyWhatIsPresentAndRemoveGivesCounterSale()
    {
        ShellRig rig;
        rig.start();
        rig.server.setHandler("/private/v1/contacts/list", [](const RecordedRequest &) {
            // Empty strings and missing fields are both covered: the first contact has a blank tax
            // id and phone, the second a null name and no lists at all.
            return ScriptedAnswer::json(200, customersAnswer("[{'id': 3, 'short_name': 'Bia', 'federal_tax_id': '', 'emails': [], 'phones': [{'number': ''}]},"
                                                             " {'id': 4, 'short_name': null}]"));
        });
        std::optional<qint64> chosenId = 7;
        QString chosenName;
        auto *picker = ModalSalesType::open(*rig.context, [&](std::optional<qint64> id, const QString &name) {
            chosenId = id;
            chosenName = name;
        });
        picker->searchField()->setText(QStringLiteral("bia"));
        // Blank values produce no detail label, and the null name still gives an entry, with empty
        // text.
        QTRY_COMPARE(entryTexts(picker), (QStringList{QStringLiteral("Bia"), QString()}));
        QTest::mouseClick(picker->entries().at(1), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(chosenId, std::optional<qint64>(4));
        QCOMPARE(chosenName, QString());

        // The chosen id still holds 4 from the previous click, so an empty optional afterwards can
        // only come from the remove button.
        picker = ModalSalesType::open(*rig.context, [&](std::optional<qint64> id, const QString &name) {
            chosenId = id;
            chosenName = name;
        });
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("remove")), Qt::LeftButton);
        QCOMPARE(chosenId, std::nullopt);
        // A counter sale is reported as no id together with this fixed label, so callers must
        // accept an empty optional.
        QCOMPARE(chosenName, QStringLiteral("VENDA BALCÃO"));
    }

    void professionalTilesAndTheDefaultAvatar()
    {
        ShellRig rig;
        rig.start();
        rig.server.setHandler("/private/v1/users/list", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, jsonText("{'content': [{'id': 9, 'name': 'Ana', 'avatar_url': null},"
                                                      " {'id': 10, 'name': null, 'avatar_url': 'http://127.0.0.1:1/none.png'}]}"));
        });
        qint64 chosenId = 0;
        // Non-empty starting values tell an avatar passed as empty from a callback that never ran.
        QString chosenName = QStringLiteral("unset"), chosenAvatar = QStringLiteral("unset");
        auto *picker = ModalProfessional::open(*rig.context, [&](qint64 id, const QString &name, const QString &avatar) {
            chosenId = id;
            chosenName = name;
            chosenAvatar = avatar;
        });
        QTRY_COMPARE(picker->tiles().size(), 2);
        // A tile takes a fifth of the window less 100 pixels, but at least 120. A 1000 pixel
        // window gives 100 and so 120, while 1500 gives 200.
        QCOMPARE(picker->tiles().at(0)->width(), rig.nav()->window()->width() / 5 - 100 < 120 ? 120 : rig.nav()->window()->width() / 5 - 100);
        auto *first = picker->tiles().at(0)->findChild<NetworkImage *>(QStringLiteral("avatar"));
        // Without an address there is nothing to load, so the fallback is expected at once. The
        // second tile has to fail a request first, hence the polling below.
        QCOMPARE(first->state(), NetworkImage::State::Fallback);
        auto *second = picker->tiles().at(1)->findChild<NetworkImage *>(QStringLiteral("avatar"));
        QTRY_COMPARE(second->state(), NetworkImage::State::Fallback); // the address cannot be reached
        QCOMPARE(picker->tiles().at(1)->findChild<QLabel *>(QStringLiteral("name"))->text(), QString());
        QTest::mouseClick(picker->tiles().at(0), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(chosenId, 9);
        QCOMPARE(chosenName, QStringLiteral("Ana"));
        QCOMPARE(chosenAvatar, QString());
    }

    void flowLayoutWraps()
    {
        // The host is on the stack and is the parent of the layout and the boxes, so they are
        // destroyed with it.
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
        // Positions are read only after the window is shown, when the layout has placed the boxes.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The third box starts after two boxes and two gaps, 2 * (100 + 10) = 220. The fourth no
        // longer fits and begins a line at 40 + 10 = 50.
        QCOMPARE(boxes[2]->geometry().topLeft(), QPoint(220, 0));
        QCOMPARE(boxes[3]->geometry().topLeft(), QPoint(0, 50));
        // Two lines and one gap: 40 + 10 + 40 = 90.
        QCOMPARE(flow->heightForWidth(330), 90);
        // All five need 5 * 100 + 4 * 10 = 540 pixels, so at 550 they share one line.
        QCOMPARE(flow->heightForWidth(550), 40);
    }
};

QTEST_MAIN(TestSalePickers)
#include "test_sale_pickers.moc"
