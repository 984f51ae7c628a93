// The customers screen, the customer details and the customer form with its postcode look-up,
// on real widgets against a recording server that stands for the back end and the postcode
// service alike.
#include "shell_rig.h"

#include "support/json_fixture.h"
#include "views/customer/customer_info.h"
#include "views/customer/customer_show.h"
#include "views/customer/my_dialog.h"
#include "views/home/home_page.h"
#include "views/sales_history/sale_info.h"
#include "widgets/icons.h"
#include "widgets/mask_formatter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

using namespace brisqa;
using namespace brisqa::test;

namespace {

// Searches read from the list path, while a new customer is posted to the path without "/list". An
// edit is sent with PUT to that second path plus the customer's id.
const QByteArray kContacts = "/private/v1/contacts/list";
const QByteArray kContactsPost = "/private/v1/contacts";

// Wraps a list of customers in content.contacts, where the search expects it; the form's own lists
// sit directly under content. The closing braces hold no quotes, so they are added without
// jsonText.
QByteArray customersAnswer(const char *singleQuotedList)
{
    return jsonText("{'content': {'contacts': ") + jsonText(singleQuotedList) + "}}";
}

// Takes the value of the first query item without looking at its name, so the search text has to
// stay the first parameter. A request without a query gives an empty string, because value(0) is
// default-constructed on an empty list.
QString searchOf(const RecordedRequest &r)
{
    return r.queryItems().value(0).second;
}

// Keeps the requests whose path and method both match exactly, in the order the server lists them.
// The form also loads states, cities and channels from this server, so counting its posts or
// look-ups needs this filter, not the total.
QList<RecordedRequest> requestsTo(const RecordingHttpServer &server, const QByteArray &path, const QByteArray &method = "GET")
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : server.requests())
        if (r.path == path && r.method == method)
            out << r;
    return out;
}

// Flattens each card to one string so that a whole result list can be compared at once, as in "Ana
// Lima|52998224725|(11) 98765-4321". A detail the customer lacks has no label and so leaves no
// empty part between the bars. Each card must hold a button named "name", since the pointer is
// used unchecked.
QStringList cardTexts(const CustomerShow *page)
{
    QStringList out;
    for (QWidget *card : page->cards()) {
        QStringList parts{card->findChild<QPushButton *>(QStringLiteral("name"))->text()};
        for (const QLabel *d : card->findChildren<QLabel *>(QStringLiteral("detail")))
            parts << d->text();
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

// The back end's lists for the form: two states, the cities of São Paulo written in capitals
// without accents, and two channels; the postcode service on the same server.
struct FormRig : ShellRig {
    // The handlers are in place before a form opens, because openForm() waits for the states and
    // the channels to arrive.
    FormRig()
    {
        // Look-ups go to the test server too, so they land in the same request list as the back
        // end's calls and can be told apart by their "/ws/" path.
        context->settings.postcodeBaseAddress = server.baseAddress();
        server.setHandler("/private/v1/states/list", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, jsonText("{'content': [{'id': 33, 'short_name': 'RJ', 'full_name': 'Rio de Janeiro'},"
                                                      " {'id': 35, 'short_name': 'SP', 'full_name': 'São Paulo'}]}"));
        });
        // The first query value is the state's id: "35" gets the cities of São Paulo, and another
        // value gets those of Rio de Janeiro. City 351 therefore exists for one state alone, which
        // the tests use to see a city appear and vanish.
        server.setHandler("/private/v1/cities/list", [](const RecordedRequest &r) {
            return ScriptedAnswer::json(200, r.queryItems().value(0).second == QLatin1String("35")
                ? jsonText("{'content': [{'id': 350, 'name': 'CAMPINAS'}, {'id': 351, 'name': 'SAO PAULO'}]}")
                : jsonText("{'content': [{'id': 330, 'name': 'Niterói'}, {'id': 331, 'name': 'Rio de Janeiro'}]}"));
        });
        server.setHandler("/private/v1/channels/list", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, jsonText("{'content': [{'id': 1, 'name': 'Instagram'}, {'id': 2, 'name': 'Indicação'}]}"));
        });
        root->window()->resize(1280, 800);
        start();
    }

    // Opens the form and runs the event loop until both states and channels are there; without a
    // customer it is a form for a new one. Cities are not waited for, so tests that need them poll
    // with QTRY_COMPARE.
    MyDialog *openForm(std::optional<Customer> customer = std::nullopt, CostomerController::Created created = {})
    {
        MyDialog *form = MyDialog::open(*context, std::move(customer), std::move(created));
        // QVERIFY cannot be used here, because it leaves the function with a plain return and this
        // one returns a value. A timeout gives nullptr instead, so callers must check the result
        // before using it.
        if (!QTest::qWaitFor([form] { return !form->states().isEmpty() && !form->channels().isEmpty(); }))
            return nullptr;
        return form;
    }

    // Types the required fields of a person.
    static void typeRequired(MyDialog *form)
    {
        // Real key events pass through the masks, so the tax number ends as 529.982.247-25. They
        // insert at the caret and clear nothing, so a field that already holds text keeps it.
        QTest::keyClicks(form->field(MyDialog::Field::Name), QStringLiteral("Joana Prado"));
        QTest::keyClicks(form->field(MyDialog::Field::TaxId), QStringLiteral("52998224725"));
        QTest::keyClicks(form->field(MyDialog::Field::Email), QStringLiteral("joana@exemplo.com"));
        QTest::keyClicks(form->field(MyDialog::Field::Phone), QStringLiteral("11987654321"));
    }
};

// Gives the body of the latest new-customer post, so a second submission hides the first. With no
// post yet, or a body that is not a JSON object, the result is empty, which lets a test poll until
// it is filled.
QJsonObject postedBody(const RecordingHttpServer &server)
{
    const QList<RecordedRequest> posts = requestsTo(server, kContactsPost, "POST");
    return posts.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(posts.last().body).object();
}

} // namespace

// Qt Test runs the private slots in turn, and a slot ending in _data supplies the rows for the
// test it is named after. The class has no fields and each test that needs a server builds its own
// rig, so handlers and recorded requests do not carry over from one test to the next.
class CustomersTest : public QObject
{
    Q_OBJECT

private slots:
    // Each # takes one digit, and a separator is written once a digit follows it. Ten digits,
    // 5298224725, thus give 529.822.472-5, while 529 alone stays without its dot.
    void masksLayDigitsIn_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cpf") << MyDialog::kCpfMask << "52998224725" << "529.982.247-25";
        QTest::newRow("cpf partial, no dangling separator") << MyDialog::kCpfMask << "529" << "529";
        // The typed text holds 15 digits and the mask has room for 11, so the final 1234 falls
        // away along with the letters and the dot.
        QTest::newRow("cpf letters refused, extra digits dropped") << MyDialog::kCpfMask << "5a29.98x2247251234" << "529.982.247-25";
        QTest::newRow("cnpj") << MyDialog::kCnpjMask << "11222333000181" << "11.222.333/0001-81";
        QTest::newRow("phone") << "(##) #####-####" << "11987654321" << "(11) 98765-4321";
        QTest::newRow("cep") << "#####-###" << "01001000" << "01001-000";
        QTest::newRow("birth date") << "##/##/####" << "10051990" << "10/05/1990";
        QTest::newRow("nothing") << "#####-###" << "abc" << "";
    }
    void masksLayDigitsIn()
    {
        QFETCH(QString, mask);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(MaskTextInputFormatter::format(mask, typed), shown);
    }

    // A correction in the middle of a masked number: the digits move up, the caret stays.
    void maskKeepsTheCaretInTheMiddle()
    {
        QLineEdit edit;
        MaskTextInputFormatter::attach(&edit, MyDialog::kCpfMask);
        QTest::keyClicks(&edit, QStringLiteral("52998224725"));
        QCOMPARE(edit.text(), QStringLiteral("529.982.247-25"));
        // 11 digits and 3 separators put the caret at 14, the end of the text.
        QCOMPARE(edit.cursorPosition(), 14);
        // The caret stands after 529, so Backspace removes the 9. The ten digits left are laid out
        // again from the start as 529.822.472-5, and the caret stays behind the two digits before
        // it, at 2 and not at the end.
        edit.setCursorPosition(3);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("529.822.472-5"));
        QCOMPARE(edit.cursorPosition(), 2);
        // The 1 goes in after 52, which makes 52198224725 and moves the later digits back to their
        // old places. The caret follows the new digit to 3.
        QTest::keyClicks(&edit, QStringLiteral("1"));
        QCOMPARE(edit.text(), QStringLiteral("521.982.247-25"));
        QCOMPARE(edit.cursorPosition(), 3);
        QTest::keyClicks(&edit, QStringLiteral("x"));
        QCOMPARE(edit.text(), QStringLiteral("521.982.247-25"));
    }

    // "Clientes" of the drawer shows the customers screen; searches start at the second
    // character, the answer to the latest search is shown (an older one arriving late is
    // dropped), and a failed search changes nothing.
    void searchFromTheSecondCharacterLatestSearchWins()
    {
        ShellRig rig;
        rig.start();
        bool failNext = false;
        // The handler reads failNext afresh at each request, so the test can turn failure on and
        // off without installing another handler.
        rig.server.setHandler(kContacts, [&failNext](const RecordedRequest &r) {
            if (failNext)
                return ScriptedAnswer::json(500, R"({"messages": "boom"})");
            const QString search = searchOf(r);
            // "an" finds Ana Lima, who has no e-mail, and other searches find Anabela, who has no
            // phone. The card on show therefore tells which search's answer was used.
            ScriptedAnswer a = ScriptedAnswer::json(200, search == QLatin1String("an")
                ? customersAnswer("[{'id': 1, 'short_name': 'Ana Lima', 'federal_tax_id': '52998224725', 'emails': [], 'phones': [{'number': '(11) 98765-4321'}]}]")
                : customersAnswer("[{'id': 2, 'short_name': 'Anabela', 'emails': [{'address': 'bela@b.com'}], 'phones': []}]"));
            // The two-letter search answers after the three-letter one.
            a.delayMs = search == QLatin1String("an") ? 400 : 0;
            return a;
        });
        auto *home = new HomePage(*rig.context, HomeScreen::Customers);
        rig.nav()->replaceAll(home);
        // The cast checks that the home page built the customers screen for this choice; another
        // body would give null.
        auto *page = qobject_cast<CustomerShow *>(home->body());
        QVERIFY(page);
        QCOMPARE(page->hintText(), QStringLiteral("Digite o Nome Completo, email, telefone ou CPF (sem pontuação) do(a) cliente para pesquisar"));

        QTest::keyClicks(page->searchField(), QStringLiteral("a"));
        // The hint already changes at the first character, although no search has been made.
        QCOMPARE(page->hintText(), QStringLiteral("Nenhum resultado encontrado"));
        QTest::qWait(50);
        // The short wait gives an unwanted request time to arrive. The total of zero also shows
        // that opening the screen asks for nothing.
        QCOMPARE(rig.server.requests().size(), 0);

        QTest::keyClicks(page->searchField(), QStringLiteral("n"));
        // The next key waits until "an" has reached the server. Both searches are then under way
        // together, with the older one held back by 400 ms.
        QVERIFY(rig.server.waitForRequests(1));
        QTest::keyClicks(page->searchField(), QStringLiteral("a"));
        QVERIFY(rig.server.waitForRequests(2));
        QCOMPARE(searchOf(rig.server.requests().at(0)), QStringLiteral("an"));
        QCOMPARE(searchOf(rig.server.requests().at(1)), QStringLiteral("ana"));
        QTRY_COMPARE(cardTexts(page), QStringList{QStringLiteral("Anabela|bela@b.com")});
        // The late answer to "an" is dropped.
        QTest::qWait(600);
        // The 600 ms wait outlasts the 400 ms delay, so the older answer has been sent by now.
        // Checked sooner, the card would be right even if late answers were accepted.
        QCOMPARE(cardTexts(page), QStringList{QStringLiteral("Anabela|bela@b.com")});

        // Back to "an": its answer, late again, is now the latest. Ana Lima has no e-mail: no
        // envelope on her card.
        QTest::keyClick(page->searchField(), Qt::Key_Backspace);
        QVERIFY(rig.server.waitForRequests(3));
        QTRY_COMPARE(cardTexts(page), QStringList{QStringLiteral("Ana Lima|52998224725|(11) 98765-4321")});
        QList<int> kinds;
        for (const QLabel *icon : page->cards().first()->findChildren<QLabel *>(QStringLiteral("icon")))
            kinds << icon->property("kind").toInt();
        // The order follows the card's details: the badge for the tax number, then the phone.
        QCOMPARE(kinds, (QList<int>{int(icons::Kind::Badge), int(icons::Kind::Phone)}));

        // A failed search leaves the results.
        failNext = true;
        QTest::keyClicks(page->searchField(), QStringLiteral("x"));
        QVERIFY(rig.server.waitForRequests(4));
        // Cards that stay the same give nothing to poll for, so a fixed wait lets the 500 answer
        // come in before they are compared.
        QTest::qWait(100);
        QCOMPARE(cardTexts(page), QStringList{QStringLiteral("Ana Lima|52998224725|(11) 98765-4321")});

        // Back to one character: nothing is sent and the results stay; empty: the hint.
        const int sent = int(rig.server.requests().size());
        // The text goes from "anx" through "an" to "a". The stop at "an" does send a search, but
        // failNext is still set, so it gets a 500 and the one card stays.
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(page->searchField(), Qt::Key_Backspace);
        QCOMPARE(page->searchField()->text(), QStringLiteral("a"));
        QCOMPARE(cardTexts(page).size(), 1);
        QTest::keyClick(page->searchField(), Qt::Key_Backspace);
        QCOMPARE(page->hintText().left(18), QStringLiteral("Digite o Nome Comp"));
        QTest::qWait(50);
        // Of the three Backspaces only the first left two characters, hence one more request; "a"
        // and the empty field sent nothing.
        QCOMPARE(int(rig.server.requests().size()), sent + 1); // "an" again, on the way back

        failNext = false;
        // From a card: the name opens the details, "Editar Cliente" the form with the customer.
        QTest::keyClicks(page->searchField(), QStringLiteral("an"));
        QTRY_COMPARE(cardTexts(page).size(), 1);
        // Installed before the click, because opening the details requests the customer by id and
        // does not rely on the search result.
        rig.server.setHandler("/private/v1/contacts/1", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, jsonText("{'content': {'id': 1, 'short_name': 'Ana Lima'}}"));
        });
        QTest::mouseClick(page->cards().first()->findChild<QPushButton *>(QStringLiteral("name")), Qt::LeftButton);
        auto *info = rig.top<CustomerInfo>();
        QVERIFY(info);
        QTRY_COMPARE(info->valueOf(QStringLiteral("Nome Completo:"))->text(), QStringLiteral("Ana Lima"));
        info->reject();
        QTest::mouseClick(page->cards().first()->findChild<QPushButton *>(QStringLiteral("edit")), Qt::LeftButton);
        auto *form = rig.top<MyDialog>();
        QVERIFY(form);
        QVERIFY(form->isEditing());
        QCOMPARE(form->windowTitle(), QStringLiteral("EDITAR CLIENTE"));
        // The search answer holds plain digits, and the form shows them with the CPF mask. Nothing
        // here waits for the form's lists: title and tax number are there as soon as it opens.
        QCOMPARE(form->field(MyDialog::Field::TaxId)->text(), QStringLiteral("529.982.247-25"));
        form->reject();
        QTest::mouseClick(page->newCustomerButton(), Qt::LeftButton);
        QVERIFY(rig.top<MyDialog>() && !rig.top<MyDialog>()->isEditing());
        QCOMPARE(rig.top<MyDialog>()->windowTitle(), QStringLiteral("NOVO CLIENTE"));
    }

    // Missing values are shown in three ways: " - " with spaces for e-mail and phone, nothing for
    // the birth date, and "-" without spaces for the address. The texts must be listed in the
    // order in which detailTexts() calls the four functions.
    void detailTexts_data()
    {
        QTest::addColumn<QByteArray>("details");
        QTest::addColumn<QStringList>("texts"); // e-mail, phone, birth date, address
        QTest::newRow("everything") << jsonText("{'emails': [{'address': 'a@b.com'}], 'phones': [{'number': '(21) 99999-0000'}],"
                                                " 'birthdate': '1990-05-10', 'address': 'Rua A', 'address_number': '12',"
                                                " 'city': {'name': 'Niterói'}, 'state': {'full_name': 'Rio de Janeiro'}}")
                                    << QStringList{"a@b.com", "(21) 99999-0000", "10/05/1990", "Rua A, 12 - Niterói - Rio de Janeiro"};
        // A midnight UTC stamp has to keep its day; turned into local time west of Greenwich it
        // would read 09/05/1990. An empty house number turns the whole address into "-", even with
        // street, city and state present.
        QTest::newRow("empty lists, stamp, no number") << jsonText("{'emails': [], 'phones': [], 'birthdate': '1990-05-10T00:00:00.000Z',"
                                                                  " 'address': 'Rua A', 'address_number': '',"
                                                                  " 'city': {'name': 'Niterói'}, 'state': {'full_name': 'RJ'}}")
                                                     << QStringList{" - ", " - ", "10/05/1990", "-"};
        // An e-mail given as a bare string counts as missing, because a list of objects is
        // expected. The same goes for null.
        QTest::newRow("not lists, no city") << jsonText("{'emails': 'a@b.com', 'phones': null, 'birthdate': '',"
                                                       " 'address': 'Rua A', 'address_number': 12, 'state': {'full_name': 'RJ'}}")
                                            << QStringList{" - ", " - ", "", "-"};
        QTest::newRow("nothing") << QByteArray("{}") << QStringList{" - ", " - ", "", "-"};
    }
    void detailTexts()
    {
        QFETCH(QByteArray, details);
        QFETCH(QStringList, texts);
        const QJsonObject d = QJsonDocument::fromJson(details).object();
        // The functions are static and work on the JSON alone, so no dialog or server is needed.
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{CustomerInfo::emailText(d), CustomerInfo::phoneText(d), CustomerInfo::birthdateText(d),
                              CustomerInfo::addressText(d)}),
                 texts);
    }

    // The details as they load: empty first, then the values and the last sales, whose
    // magnifier opens the sale's detail; a failed sale request opens nothing.
    void detailsAndTheirLastSales()
    {
        ShellRig rig;
        rig.root->window()->resize(1280, 800);
        rig.start();
        rig.server.setHandler("/private/v1/contacts/8", [](const RecordedRequest &) {
            ScriptedAnswer a = ScriptedAnswer::json(200, jsonText(
                "{'content': {'id': 8, 'short_name': 'Bia Souza', 'federal_tax_id': '11222333000181', 'emails': [],"
                " 'phones': [{'number': '(11) 3333-4444'}], 'birthdate': null, 'address': 'Av. Paulista', 'address_number': '1000',"
                " 'city': {'id': 351, 'name': 'São Paulo'}, 'state': {'id': 35, 'full_name': 'São Paulo'},"
                " 'sales': [{'id': 15, 'created_at': '2026-12-15T10:05:33.000Z', 'total': '150.5', 'salesman': {'name': 'Bruno'}},"
                "           {'id': 16, 'created_at': '2026-12-14T09:00:00.000Z', 'total': 'abc', 'salesman': {'name': 'Edu'}}]}}"));
            // The delay leaves time to look at the empty dialog before its values arrive.
            a.delayMs = 150;
            return a;
        });
        rig.server.setHandler("/private/v1/sales/15", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, jsonText("{'content': {'id': 15, 'status': 'DONE', 'total': 150.5, 'subtotal': 150.5,"
                                                      " 'discount': 0, 'sale_items': [], 'sale_payments': []}}"));
        });
        rig.server.setHandler("/private/v1/sales/16", [](const RecordedRequest &) {
            return ScriptedAnswer::json(404, R"({"messages": "not found"})");
        });
        rig.server.setHandler("/private/v1/items/list", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, R"({"content": []})");
        });
        auto *info = CustomerInfo::open(*rig.context, 8);
        QCOMPARE(info->windowTitle(), QStringLiteral("Detalhes do Cliente"));
        // The event loop has not run since open(), so these are the texts the dialog starts with,
        // the same ones that stand for missing values.
        QCOMPARE(info->valueOf(QStringLiteral("E-mail"))->text(), QStringLiteral(" - "));
        QCOMPARE(info->valueOf(QStringLiteral("Endereço"))->text(), QStringLiteral("-"));
        QCOMPARE(info->salesTable()->rowCount(), 0);

        // The spy can still be created after open(), because the answer is handled only once
        // wait() runs the event loop.
        QSignalSpy loaded(info, &CustomerInfo::detailsLoaded);
        QVERIFY(loaded.wait());
        // The label stays "CPF:" for a company's 14-digit number too, and the number appears here
        // as plain digits, unlike in the form.
        QCOMPARE(info->valueOf(QStringLiteral("CPF:"))->text(), QStringLiteral("11222333000181"));
        QCOMPARE(info->valueOf(QStringLiteral("Telefone"))->text(), QStringLiteral("(11) 3333-4444"));
        QCOMPARE(info->valueOf(QStringLiteral("Data de Nascimento"))->text(), QString());
        QCOMPARE(info->valueOf(QStringLiteral("Endereço"))->text(), QStringLiteral("Av. Paulista, 1000 - São Paulo - São Paulo"));
        QTableWidget *sales = info->salesTable();
        QCOMPARE(sales->rowCount(), 2);
        // The expected date starts with a space, which belongs to the cell's text.
        QCOMPARE(sales->item(0, 0)->text(), QStringLiteral(" 15/12/2026"));
        QCOMPARE(sales->item(0, 1)->text(), QStringLiteral("Bruno"));
        // A no-break space stands between the currency sign and the amount, so an ordinary space
        // would not compare equal. The total comes as the string "150.5" and is shown with a comma
        // and two decimals.
        QCOMPARE(sales->item(0, 2)->text(), QStringLiteral("R$\u00A0150,50"));
        // A total that is not a number, here "abc", is shown as zero and its row is kept.
        QCOMPARE(sales->item(1, 2)->text(), QStringLiteral("R$\u00A00,00"));

        QTest::qWait(50);
        render(info, "customer_info");

        // Column 3 holds the magnifier as a cell widget. Row 1 is sale 16, whose request is
        // answered with 404, so the details must still be on top afterwards.
        QTest::mouseClick(qobject_cast<QToolButton *>(sales->cellWidget(1, 3)), Qt::LeftButton);
        QTest::qWait(150);
        QCOMPARE(rig.nav()->top(), static_cast<QWidget *>(info));
        // Created after the failed attempt, so the signal it catches belongs to sale 15.
        QSignalSpy opened(info, &CustomerInfo::saleOpened);
        QTest::mouseClick(qobject_cast<QToolButton *>(sales->cellWidget(0, 3)), Qt::LeftButton);
        QVERIFY(opened.wait());
        auto *sale = rig.top<SalesInfo>();
        QVERIFY(sale);
        QCOMPARE(sale->sale().id, std::optional<qint64>(15));
    }

    // "Pessoa Jurídica": the tax number empties and takes the CNPJ mask and hint, the birth
    // date hides (and is still sent), the name hint changes.
    void personTypeSwitchesTheMask()
    {
        FormRig rig;
        MyDialog *form = rig.openForm();
        QVERIFY(form);
        QCOMPARE(form->personType(), MyDialog::kPerson);
        QCOMPARE(form->personTypeChoice()->currentText(), QStringLiteral("Pessoa Física"));
        QLineEdit *tax = form->field(MyDialog::Field::TaxId);
        // The birth date is filled in while its field is still visible, so that the body can later
        // show that hiding the field does not drop the value.
        QTest::keyClicks(form->field(MyDialog::Field::BirthDate), QStringLiteral("10051990"));
        QCOMPARE(form->field(MyDialog::Field::BirthDate)->text(), QStringLiteral("10/05/1990"));
        QTest::keyClicks(tax, QStringLiteral("52998224725"));
        QCOMPARE(tax->text(), QStringLiteral("529.982.247-25"));
        render(form, "customer_form_new");

        // Emitting activated() stands for the user picking the second entry. The signal does not
        // itself move the box's current index, so the test reads the form's personType() instead.
        form->personTypeChoice()->activated(1);
        QCOMPARE(form->personType(), MyDialog::kCompany);
        QCOMPARE(tax->text(), QString());
        QCOMPARE(tax->placeholderText(), QStringLiteral("CNPJ"));
        QCOMPARE(form->field(MyDialog::Field::Name)->placeholderText(), QStringLiteral("Nome Fantasia"));
        // isVisibleTo() asks whether the field would show if the form did, so the result does not
        // depend on the window being on screen.
        QVERIFY(!form->field(MyDialog::Field::BirthDate)->isVisibleTo(form));
        // The number is typed with its separators, as if copied from paper. The mask must not
        // double them, so the text comes out exactly as typed.
        QTest::keyClicks(tax, QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(tax->text(), QStringLiteral("11.222.333/0001-81"));

        form->field(MyDialog::Field::Name)->setText(QStringLiteral("Salão Bela"));
        QTest::keyClicks(form->field(MyDialog::Field::Email), QStringLiteral("bela@exemplo.com"));
        QTest::keyClicks(form->field(MyDialog::Field::Phone), QStringLiteral("11933334444"));
        rig.server.setHandler(kContactsPost, [](const RecordedRequest &) { return ScriptedAnswer::json(201, "{}"); });
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(rig.server.waitForRequests(int(rig.server.requests().size()) + 1));
        // Polls until the post is recorded, since postedBody() returns an empty object before
        // that.
        QTRY_VERIFY(!postedBody(rig.server).isEmpty());
        const QJsonObject body = postedBody(rig.server);
        QCOMPARE(body.value("contributor_type").toString(), QStringLiteral("COMPANY"));
        // The tax number is sent as bare digits, while the phone keeps its mask and the birth date
        // keeps its day/month/year form.
        QCOMPARE(body.value("federal_tax_id").toString(), QStringLiteral("11222333000181"));
        QCOMPARE(body.value("birthdate").toString(), QStringLiteral("10/05/1990"));
        QCOMPARE(body.value("phones").toArray().first().toObject().value("number").toString(), QStringLiteral("(11) 93333-4444"));
    }

    // Both rows use a customer of type CONTACT, so the CNPJ mask of the second comes from the
    // 14-digit number and not from the type. A zip that is not 8 digits long is shown as stored:
    // masked, 0100100 would have become 01001-00.
    void editingFillsTheFields_data()
    {
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("shownTaxId");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("shownZip");
        QTest::newRow("cpf, 8-digit zip") << "52998224725" << "529.982.247-25" << "01001000" << "01001-000";
        QTest::newRow("cnpj, short zip") << "11222333000181" << "11.222.333/0001-81" << "0100100" << "0100100";
    }
    void editingFillsTheFields()
    {
        QFETCH(QString, taxId);
        QFETCH(QString, shownTaxId);
        QFETCH(QString, zip);
        QFETCH(QString, shownZip);
        FormRig rig;
        // The state carries an id but no name, and the city's name is spelled differently from the
        // list's. What the boxes show must therefore come from the loaded lists, matched by id.
        const Customer c = Customer::fromJson(json(
            "{'id': 41, 'short_name': 'Carla', 'contributor_type': 'CONTACT', 'zip': '', 'address': 'Rua B', 'address_number': '0',"
            " 'city': {'id': 351, 'name': 'São Paulo'}, 'state': {'id': 35}, 'country': {'name': 'Brasil'},"
            " 'emails': [{'address': 'c@d.com'}], 'phones': [{'number': '11987654321'}], 'birthdate': '1985-02-03',"
            " 'channel': {'id': 2, 'name': 'Indicação'}}"));
        Customer customer = c;
        customer.federalTaxId = taxId;
        customer.zip = zip;
        MyDialog *form = rig.openForm(customer);
        QVERIFY(form);
        QCOMPARE(form->field(MyDialog::Field::TaxId)->text(), shownTaxId);
        QCOMPARE(form->field(MyDialog::Field::Cep)->text(), shownZip);
        // A stored house number of "0" means none and leaves the field empty; the body below turns
        // the empty field back into 0.
        QCOMPARE(form->field(MyDialog::Field::Number)->text(), QString());
        QCOMPARE(form->field(MyDialog::Field::BirthDate)->text(), QStringLiteral("03/02/1985"));
        // The stored phone is shown as it came; the mask does not rewrite it when the form is
        // filled.
        QCOMPARE(form->field(MyDialog::Field::Phone)->text(), QStringLiteral("11987654321"));
        QCOMPARE(form->channelChoice()->currentText(), QStringLiteral("Indicação"));
        QCOMPARE(form->stateChoice()->currentText(), QStringLiteral("São Paulo"));
        QCOMPARE(form->countryChoice()->currentText(), QStringLiteral("Brasil"));
        // The state's cities load, and the customer's city shows.
        QTRY_COMPARE(form->cityChoice()->currentText(), QStringLiteral("SAO PAULO"));

        // A changed e-mail goes to the customer's address with "Enviar"; the form closes at once.
        form->field(MyDialog::Field::Email)->clear();
        QTest::keyClicks(form->field(MyDialog::Field::Email), QStringLiteral("carla@novo.com"));
        rig.server.setHandler("/private/v1/contacts/41", [](const RecordedRequest &) { return ScriptedAnswer::json(200, "{}"); });
        // QPointer turns null when the form is destroyed, which proves that it closed. The plain
        // form pointer must not be used after the click.
        QPointer<MyDialog> guard(form);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!guard);
        // The form does not wait for the answer, so it can be gone before the server has recorded
        // the PUT. The request is therefore polled for separately.
        QTRY_COMPARE(requestsTo(rig.server, "/private/v1/contacts/41", "PUT").size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(requestsTo(rig.server, "/private/v1/contacts/41", "PUT").first().body).object();
        QCOMPARE(body.value("id").toInt(), 41);
        QCOMPARE(body.value("emails").toArray().first().toObject().value("address").toString(), QStringLiteral("carla@novo.com"));
        QCOMPARE(body.value("city_id").toInt(), 351);
        QCOMPARE(body.value("channel_id").toInt(), 2);
        QCOMPARE(body.value("address_number").toInt(), 0);
        // The success card outlives the form that sent the request, so it is looked for through
        // the rig.
        QTRY_VERIFY(rig.top<SuccessCard>());
    }

    // Each empty required field says "Digite algo"; a "Numero" that is not a whole number says
    // so; nothing is sent and the form stays.
    void validationStopsTheSubmission()
    {
        FormRig rig;
        MyDialog *form = rig.openForm();
        QVERIFY(form);
        QTest::keyClicks(form->field(MyDialog::Field::Name), QStringLiteral("Joana"));
        // "Numero" may stay empty but must be a whole number once filled, so it gets a message of
        // its own.
        QTest::keyClicks(form->field(MyDialog::Field::Number), QStringLiteral("12a"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QCOMPARE(rig.top<MyDialog>(), form);
        // These three required fields were left empty; the name was typed and must show no error.
        for (MyDialog::Field f : {MyDialog::Field::TaxId, MyDialog::Field::Email, MyDialog::Field::Phone}) {
            QVERIFY(form->errorOf(f)->isVisibleTo(form));
            QCOMPARE(form->errorOf(f)->text(), QStringLiteral("Digite algo"));
        }
        QVERIFY(!form->errorOf(MyDialog::Field::Name)->isVisibleTo(form));
        QVERIFY(form->errorOf(MyDialog::Field::Number)->isVisibleTo(form));
        QCOMPARE(form->errorOf(MyDialog::Field::Number)->text(), QStringLiteral("Digite apenas números"));
        QTest::qWait(50);
        render(form, "customer_form_errors");

        // Everything but the e-mail: still only "Digite algo" under "Email".
        FormRig::typeRequired(form);
        form->field(MyDialog::Field::Email)->clear();
        // The bad number is removed as well, so the empty e-mail is the one thing left to stop the
        // form.
        form->field(MyDialog::Field::Number)->clear();
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(form->errorOf(MyDialog::Field::Email)->isVisibleTo(form));
        // The error from the first attempt must go once the phone is filled in.
        QVERIFY(!form->errorOf(MyDialog::Field::Phone)->isVisibleTo(form));
        QTest::qWait(100);
        // A post would arrive a little after the click, so the count is taken after a wait.
        // Filtering by path leaves out the lists the form loaded.
        QCOMPARE(requestsTo(rig.server, kContactsPost, "POST").size(), 0);
        QCOMPARE(rig.top<MyDialog>(), form);
    }

    // A new customer with nothing but the required fields: zeros for the ids and the number,
    // the CEP as 8 digits, the phone with its mask; a refusal shows the "Erro" message.
    void newCustomerBodyAndOutcomes()
    {
        FormRig rig;
        MyDialog *form = rig.openForm();
        QVERIFY(form);
        FormRig::typeRequired(form);
        QTest::keyClicks(form->field(MyDialog::Field::Cep), QStringLiteral("01001000"));
        QCOMPARE(form->field(MyDialog::Field::Cep)->text(), QStringLiteral("01001-000"));
        // The handler reads this at each request: 422 for the first submission, then 201 for the
        // second.
        int answer = 422;
        rig.server.setHandler(kContactsPost, [&answer](const RecordedRequest &) {
            return ScriptedAnswer::json(answer, answer == 201 ? "{}" : R"({"messages": "CPF inválido"})");
        });
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        // The form shows its own text; the server's "CPF inválido" does not appear.
        QTRY_COMPARE(rig.topMessage(), QStringLiteral("Erro|Não foi possível realizar o cadastro!|Fechar"));
        const QJsonObject body = postedBody(rig.server);
        QCOMPARE(body.value("short_name").toString(), QStringLiteral("Joana Prado"));
        QCOMPARE(body.value("federal_tax_id").toString(), QStringLiteral("52998224725"));
        QCOMPARE(body.value("zip").toString(), QStringLiteral("01001000"));
        QCOMPARE(body.value("phones").toArray().first().toObject().value("number").toString(), QStringLiteral("(11) 98765-4321"));
        // The comparison is with the JSON number 0, so a missing key or the string "0" would fail.
        // QVERIFY2 prints the key, which tells the rounds of the loop apart.
        for (const char *key : {"city_id", "state_id", "address_number", "channel_id"})
            QVERIFY2(body.value(QLatin1String(key)) == QJsonValue(0), key);
        QCOMPARE(body.value("contributor_type").toString(), QStringLiteral("CONTACT"));
        QCOMPARE(body.value("birthdate").toString(), QString());
        rig.top<MessageDialog>()->reject();

        answer = 201;
        // The second submission starts from a newly opened form, so the required fields are typed
        // again.
        form = rig.openForm();
        FormRig::typeRequired(form);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.top<SuccessCard>());
        QCOMPARE(rig.top<SuccessCard>()->findChildren<QLabel *>().last()->text(), QStringLiteral("Cadastro concluído com sucesso!"));
        // The card closes by itself.
        QTRY_VERIFY_WITH_TIMEOUT(rig.nav()->depth() == 1, 4000);
    }

    // A known postcode fills the street, the neighbourhood, the state, the country and, once
    // the cities come, the city of that name whatever its accents and case; the request goes
    // to the postcode service without the client's headers.
    void postcodeFillsTheAddress()
    {
        FormRig rig;
        // The path holds the postcode as the field shows it, dash included, whereas the customer's
        // body carries it as 8 digits.
        rig.server.setHandler("/ws/01001-000/json/", [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, jsonText("{'cep': '01001-000', 'logradouro': 'Praça da Sé', 'complemento': 'lado ímpar',"
                                                      " 'bairro': 'Sé', 'localidade': 'São Paulo', 'uf': 'SP'}"));
        });
        MyDialog *form = rig.openForm();
        QVERIFY(form);
        QTest::keyClicks(form->field(MyDialog::Field::Cep), QStringLiteral("01001000"));
        // The look-up answers over the network, so the spy has to exist before Return is pressed.
        QSignalSpy looked(form, &MyDialog::cepLookedUp);
        QTest::keyClick(form->field(MyDialog::Field::Cep), Qt::Key_Return);
        QVERIFY(looked.wait());
        const QList<RecordedRequest> lookups = requestsTo(rig.server, "/ws/01001-000/json/");
        // One look-up in all means that typing the eight digits sent none; Return started it.
        QCOMPARE(lookups.size(), 1);
        // isNull() means that the header is absent, which is stricter than an empty value. These
        // two belong to the back end and must not reach the postcode service.
        QVERIFY(lookups.first().header("Authorization").isNull());
        QVERIFY(lookups.first().header("X-Company-Id").isNull());
        QCOMPARE(form->field(MyDialog::Field::Address)->text(), QStringLiteral("Praça da Sé"));
        QCOMPARE(form->field(MyDialog::Field::Neighborhood)->text(), QStringLiteral("Sé"));
        // The service gives the state as "SP", which is matched to the list's short_name and
        // becomes id 35.
        QCOMPARE(form->state(), QStringLiteral("35"));
        QCOMPARE(form->stateChoice()->currentText(), QStringLiteral("São Paulo"));
        // The answer names no country; a successful look-up sets Brasil by itself.
        QCOMPARE(form->countryChoice()->currentText(), QStringLiteral("Brasil"));
        // The cities are requested once the state is set, so the city appears later than the
        // street. "São Paulo" then finds "SAO PAULO", id 351.
        QTRY_COMPARE(form->city(), QStringLiteral("351"));
        QCOMPARE(form->cityChoice()->currentText(), QStringLiteral("SAO PAULO"));
        render(form, "customer_form_cep");

        // The name is remembered: another state without that city empties the city.
        form->stateChoice()->activated(0);
        // The first city tells the two lists apart, CAMPINAS before and Niterói after. The checks
        // on the emptied city have to wait for the new list.
        QTRY_COMPARE(form->cities().first().name, std::optional<QString>(QStringLiteral("Niterói")));
        QCOMPARE(form->city(), QString());
        QCOMPARE(form->cityChoice()->currentIndex(), -1);
    }

    // Unknown, failing, unreadable: "CEP não encontrado!" and every field as typed.
    void postcodeFailuresChangeNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // An unknown postcode also comes with status 200, so the body has to be examined and not
        // just the status.
        QTest::newRow("unknown") << 200 << QByteArray(R"({"erro": true})");
        QTest::newRow("server error") << 500 << QByteArray("{}");
        QTest::newRow("not json") << 200 << QByteArray("<html>");
        // Three of the four values are usable, but the numeric street spoils the whole answer: the
        // neighbourhood and the state must stay empty as well.
        QTest::newRow("wrong types") << 200 << QByteArray(R"({"logradouro": 5, "bairro": "Sé", "localidade": "São Paulo", "uf": "SP"})");
    }
    void postcodeFailuresChangeNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        FormRig rig;
        rig.server.setHandler("/ws/99999-999/json/", [status, body](const RecordedRequest &) {
            return ScriptedAnswer::json(status, body);
        });
        MyDialog *form = rig.openForm();
        QVERIFY(form);
        // The street is typed before the look-up, so an answer that overwrote or cleared it would
        // show.
        QTest::keyClicks(form->field(MyDialog::Field::Address), QStringLiteral("Rua Digitada"));
        QTest::keyClicks(form->field(MyDialog::Field::Cep), QStringLiteral("99999999"));
        QSignalSpy looked(form, &MyDialog::cepLookedUp);
        // The button starts the same look-up as Return in the field. cepLookedUp is emitted for
        // failures too, so the test can wait for it here.
        QTest::mouseClick(form->cepButton(), Qt::LeftButton);
        QVERIFY(looked.wait());
        QCOMPARE(rig.topMessage(), QStringLiteral("Erro|CEP não encontrado!|Fechar"));
        QCOMPARE(form->field(MyDialog::Field::Address)->text(), QStringLiteral("Rua Digitada"));
        QCOMPARE(form->field(MyDialog::Field::Neighborhood)->text(), QString());
        QCOMPARE(form->state(), QString());
        QCOMPARE(form->country(), QString());
    }

    // A postcode that the mask did not make (an edited customer's odd zip) goes encoded into
    // the path; an empty one sends nothing.
    void postcodeIsPercentEncoded()
    {
        FormRig rig;
        Customer c;
        c.id = 5;
        // This zip is not 8 digits, so the form shows it as stored and the odd characters reach
        // the look-up.
        c.zip = QStringLiteral("01/?#x");
        MyDialog *form = rig.openForm(c);
        QVERIFY(form);
        QSignalSpy looked(form, &MyDialog::cepLookedUp);
        QTest::mouseClick(form->cepButton(), Qt::LeftButton);
        QVERIFY(looked.wait());
        // The raw target is compared, to see the encoding itself. Left as they are, the slash
        // would add a path segment, the question mark would start a query and the # would cut off
        // the rest.
        QCOMPARE(rig.server.last().target, QByteArray("/ws/01%2F%3F%23x/json/"));

        const int sent = int(rig.server.requests().size());
        form->field(MyDialog::Field::Cep)->clear();
        QTest::mouseClick(form->cepButton(), Qt::LeftButton);
        // An empty postcode starts no look-up, so there is no signal to wait for; the fixed wait
        // gives a stray request time to arrive.
        QTest::qWait(100);
        QCOMPARE(int(rig.server.requests().size()), sent);
    }

    void renderTheScreen()
    {
        // QSKIP leaves the test here unless an output folder is set. What follows produces
        // pictures to look at and checks little more than that the cards appear.
        if (qEnvironmentVariableIsEmpty("BRISQA_RENDER_DIR"))
            QSKIP("set BRISQA_RENDER_DIR to write the screens");
        ShellRig rig;
        rig.root->window()->resize(1280, 800);
        rig.start();
        // Each search gets the same two customers, so it does not matter whether "an" or "ana" is
        // answered last.
        rig.server.setHandler(kContacts, [](const RecordedRequest &) {
            return ScriptedAnswer::json(200, customersAnswer(
                "[{'id': 1, 'short_name': 'Ana Lima', 'federal_tax_id': '52998224725', 'emails': [{'address': 'ana@exemplo.com'}], 'phones': [{'number': '(11) 98765-4321'}]},"
                " {'id': 2, 'short_name': 'Anabela Souza', 'emails': [], 'phones': [{'number': '(21) 3333-4444'}]}]"));
        });
        auto *home = new HomePage(*rig.context, HomeScreen::Customers);
        rig.nav()->replaceAll(home);
        auto *page = qobject_cast<CustomerShow *>(home->body());
        QVERIFY(page);
        render(rig.root->window(), "customer_show_empty");
        QTest::keyClicks(page->searchField(), QStringLiteral("ana"));
        // The cards must be there before the second picture is taken, or it would show the screen
        // without results.
        QTRY_COMPARE(page->cards().size(), 2);
        render(rig.root->window(), "customer_show");
    }
};

// QTEST_MAIN creates the QApplication that widgets need and runs the class. The moc file is
// included after it because a class with Q_OBJECT declared in a .cpp needs its meta-object code in
// the same unit.
QTEST_MAIN(CustomersTest)
#include "test_customers.moc"
