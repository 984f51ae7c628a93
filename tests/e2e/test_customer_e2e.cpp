// Customers against the sandbox: a registration with the postcode look-up, found again by the
// search; a change of one field; and the sale screen's picker registering the sale's customer.
#include "served_client.h"

#include "views/customer/customer_show.h"
#include "views/customer/my_dialog.h"
#include "views/home/home_page.h"
#include "views/sales/modal_customers.h"
#include "views/sales/sales_page.h"
#include "widgets/message_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace brisqa;
using namespace brisqa::test;

namespace {

// Drives the customer form through two routes, the customer page and the sale screen's picker, and
// then asks the sandbox directly what was stored. Both tests build their own client, wait with
// this helper until the form's states and channels have arrived, and fill the required fields
// through typeRequired(). Submitting before the lists are there would leave the form without the
// choices it depends on. The tax number serves as the search key, because the helper gives every
// customer the same e-mail and phone.
bool waitForLists(MyDialog *form)
{
    return QTest::qWaitFor([form] { return !form->states().isEmpty() && !form->channels().isEmpty(); }, 10000);
}

// The name is set in one go, while the other fields get key presses, so their input formatting
// sees each digit as it would from an operator. The tax number is passed as bare digits:
// 39053344705 later shows as 390.533.447-05.
void typeRequired(MyDialog *form, const QString &name, const QString &taxDigits)
{
    form->field(MyDialog::Field::Name)->setText(name);
    QTest::keyClicks(form->field(MyDialog::Field::TaxId), taxDigits);
    QTest::keyClicks(form->field(MyDialog::Field::Email), QStringLiteral("cliente@exemplo.com"));
    QTest::keyClicks(form->field(MyDialog::Field::Phone), QStringLiteral("11987654321"));
}

} // namespace

class CustomerEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void registerFindAndChange()
    {
        ServedClient client(QSize(1280, 800));
        QVERIFY(outcomeOf(client.api.signin(QStringLiteral("ana@brisqa.test"), QStringLiteral("demo1234"))).ok());
        auto *home = new HomePage(client.context, HomeScreen::Customers);
        client.nav()->replaceAll(home);
        auto *page = qobject_cast<CustomerShow *>(home->body());
        QVERIFY(page);

        // Registration with the postcode of the Praça da Sé: São Paulo, SP, chosen from the
        // sandbox's own lists.
        QTest::mouseClick(page->newCustomerButton(), Qt::LeftButton);
        auto *form = client.top<MyDialog>();
        // The look-up fills in the state by choosing from the form's list, so the lists must be
        // loaded before the postcode button is pressed.
        QVERIFY(form && waitForLists(form));
        typeRequired(form, QStringLiteral("Marta Quintela"), QStringLiteral("39053344705"));
        // Typed as day, month, year: 02031988 is 2 March 1988, which the saved customer returns as
        // 1988-03-02.
        QTest::keyClicks(form->field(MyDialog::Field::BirthDate), QStringLiteral("02031988"));
        QTest::keyClicks(form->field(MyDialog::Field::Cep), QStringLiteral("01001000"));
        // Set up before the click, so that the answer to the look-up cannot arrive unseen.
        QSignalSpy looked(form, &MyDialog::cepLookedUp);
        QTest::mouseClick(form->cepButton(), Qt::LeftButton);
        QVERIFY(looked.wait(10000));
        QCOMPARE(form->field(MyDialog::Field::Address)->text(), QStringLiteral("Praça da Sé"));
        QCOMPARE(form->stateChoice()->currentText(), QStringLiteral("São Paulo"));
        // The city may settle later than the address and state, so it is polled where those two
        // are compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(form->cityChoice()->currentText(), QStringLiteral("São Paulo"), 10000);
        QTest::keyClicks(form->field(MyDialog::Field::Number), QStringLiteral("12"));
        // QComboBox emits activated() only for a choice made by the user, not for
        // setCurrentIndex(), so the signal is sent by hand to stand for that choice.
        form->channelChoice()->activated(0);
        // The channel's name comes from the sandbox's list, so it is remembered here and compared
        // with the stored customer below.
        const QString channel = form->channelChoice()->itemText(0);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(client.top<SuccessCard>(), 10000);

        // The new customer is found by its CPF.
        QTest::keyClicks(page->searchField(), QStringLiteral("39053344705"));
        QTRY_COMPARE_WITH_TIMEOUT(page->results().size(), 1, 10000);
        // A copy, since it serves as the baseline after the edit, when the page's results may have
        // changed.
        Customer saved = page->results().first();
        QCOMPARE(saved.shortName, std::optional<QString>(QStringLiteral("Marta Quintela")));
        // The phone comes back with its mask, whereas the postcode is kept as bare digits and
        // gains its hyphen only in the form.
        QCOMPARE(saved.phone, QStringLiteral("(11) 98765-4321"));
        QCOMPARE(saved.zip, std::optional<QString>(QStringLiteral("01001000")));
        QCOMPARE(saved.addressNumber, std::optional<QString>(QStringLiteral("12")));
        QCOMPARE(saved.birthdate.left(10), QStringLiteral("1988-03-02"));
        QVERIFY(saved.cityId && saved.stateId && saved.channelId != 0);
        // The details nest the city and the channel as objects, which lets the chosen names be
        // checked and not just that ids are present.
        const auto details = outcomeOf(client.api.getCustomerById(*saved.id));
        QVERIFY(details.ok());
        QCOMPARE(details.value->toObject().value("city").toObject().value("name").toString(), QStringLiteral("São Paulo"));
        QCOMPARE(details.value->toObject().value("channel").toObject().value("name").toString(), channel);

        // A change of the e-mail, from the card's "Editar Cliente"; the rest stays.
        QTRY_VERIFY_WITH_TIMEOUT(client.nav()->depth() == 1, 5000);
        // The search left a single result, so the first card is the customer just registered.
        QTest::mouseClick(page->cards().first()->findChild<QPushButton *>(QStringLiteral("edit")), Qt::LeftButton);
        form = client.top<MyDialog>();
        QVERIFY(form && form->isEditing() && waitForLists(form));
        QCOMPARE(form->field(MyDialog::Field::TaxId)->text(), QStringLiteral("390.533.447-05"));
        QCOMPARE(form->field(MyDialog::Field::Cep)->text(), QStringLiteral("01001-000"));
        // Without clearing, the typed address would be added to the old one.
        form->field(MyDialog::Field::Email)->clear();
        QTest::keyClicks(form->field(MyDialog::Field::Email), QStringLiteral("marta@novo.com"));
        // The city has to be back in its choice before submitting, because the check below expects
        // its id to be unchanged.
        QTRY_COMPARE_WITH_TIMEOUT(form->cityChoice()->currentText(), QStringLiteral("São Paulo"), 10000);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(client.top<SuccessCard>(), 10000);
        // Fetched anew from the sandbox, so the comparisons below concern what was stored and not
        // what the page still shows.
        const auto again = outcomeOf(client.api.getCustomers(QStringLiteral("39053344705")));
        QVERIFY(again.ok() && again.value->size() == 1);
        const Customer changed = again.value->first();
        QCOMPARE(changed.email, QStringLiteral("marta@novo.com"));
        QCOMPARE(changed.phone, saved.phone);
        QCOMPARE(changed.cityId, saved.cityId);
        QCOMPARE(changed.birthdate, saved.birthdate);
        QCOMPARE(changed.channelId, saved.channelId);
    }

    // "Novo Cliente" in the sale screen's picker: the registered customer becomes the sale's.
    void pickerRegistersTheSaleCustomer()
    {
        ServedClient client(QSize(1280, 800));
        QVERIFY(outcomeOf(client.api.signin(QStringLiteral("ana@brisqa.test"), QStringLiteral("demo1234"))).ok());
        // An open cashier, so that the sale screen offers no dialog of its own.
        const auto check = outcomeOf(client.api.checkCashier());
        QVERIFY(check.ok() && !check.value->isEmpty());
        // An id of -1 means that no cashier is open. One is then opened with 10000 cents, that is
        // 100,00, before the sale screen is built and makes its own check.
        if (check.value->first().id == -1)
            QVERIFY(outcomeOf(client.api.postNewCashier(Money::fromCents(10000))).ok());
        auto *home = new HomePage(client.context, HomeScreen::Sale);
        client.nav()->replaceAll(home);
        auto *sale = qobject_cast<SalesPage *>(home->body());
        QVERIFY(sale);
        QVERIFY(!sale->customerId);

        sale->openCustomerPicker();
        auto *picker = client.top<ModalSalesType>();
        QVERIFY(picker);
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("create")), Qt::LeftButton);
        auto *form = client.top<MyDialog>();
        QVERIFY(form && !form->isEditing() && waitForLists(form));
        // Only the required fields are filled in here; birth date, address and channel stay
        // untouched, and the registration must still go through.
        typeRequired(form, QStringLiteral("Rui Balcão"), QStringLiteral("71428793860"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sale->customerId.has_value(), 10000);
        QCOMPARE(sale->customerName, std::optional<QString>(QStringLiteral("Rui Balcão")));
        const auto found = outcomeOf(client.api.getCustomers(QStringLiteral("71428793860")));
        QVERIFY(found.ok() && found.value->size() == 1);
        // The sale must hold the id the sandbox gave the new customer, not merely the typed name.
        QCOMPARE(sale->customerId, found.value->first().id);
        QTRY_VERIFY_WITH_TIMEOUT(client.top<SuccessCard>(), 5000);
        // A depth of 1 shows that the picker has closed along with the form and the card.
        QTRY_VERIFY_WITH_TIMEOUT(client.nav()->depth() == 1, 5000);
    }
};

QTEST_MAIN(CustomerEndToEndTest)
#include "test_customer_e2e.moc"
