/*
 * Tests the records of a company and of professionals in both directions, from JSON and back to
 * text. Reading goes by key and throws RecordError on a value of the wrong type; writing uses a
 * fixed key order and null for a field without a value. The tests compare the written form byte by
 * byte and read it again, so a change in key order, in the set of keys or in how empty fields are
 * written shows up here.
 */
#include "models/company.h"
#include "models/professional.h"
#include "support/json_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QTest>

using namespace brisqa;

namespace {

// The keys stand in another order than the written form, and unknown_key belongs to no field, so a
// read has to go by name and pass over what it does not know.
const char *const companyJson =
    "{'phone_number': '1133334444', 'full_address': 'Rua A, 10', 'logo_url': 'https://x/l.png',"
    "'primary_color': '#00374B', 'sat_model': 'EMULADOR', 'sat_activation_code': 'code',"
    "'auto_issue': true, 'nfe_activated': false, 'csc_token': 'tok', 'csc_id': 2,"
    "'state': 'SP', 'printer_model': 'bema', 'state_tax_id': '149626224113',"
    "'federal_tax_id': '08723218000186', 'sat_sign_ac': 'sign', 'env_id': 2,"
    "'name': 'Salão Centro', 'id': 7, 'unknown_key': [1, 2]}";
} // namespace

// Reading and writing are checked together because what is written has to be readable again
// without loss, apart from the fields left out on purpose.
class TestSessionRecords : public QObject
{
    Q_OBJECT
private slots:
    void companyReadsEveryField()
    {
        const Company c = Company::fromJson(json(companyJson));
        QCOMPARE(c.id, 7);
        QCOMPARE(c.name, QStringLiteral("Salão Centro"));
        QCOMPARE(c.envId, 2);
        QCOMPARE(c.satSignAc, QStringLiteral("sign"));
        QCOMPARE(c.state, QStringLiteral("SP"));
        QCOMPARE(c.cscId, 2);
        // A false that was sent is not the same as no value: a company without this field writes
        // null for it.
        QCOMPARE(c.nfeActivated, false);
        QCOMPARE(c.autoIssue, true);
        QCOMPARE(c.satModel, QStringLiteral("EMULADOR"));
        QCOMPARE(c.primaryColor, QStringLiteral("#00374B"));
        QCOMPARE(c.logoUrl, QStringLiteral("https://x/l.png"));
        QCOMPARE(c.fullAddress, QStringLiteral("Rua A, 10"));
        QCOMPARE(c.phoneNumber, QStringLiteral("1133334444"));
    }

    // The stored form keeps the key order and leaves out the two receipt fields; read back,
    // it gives the same company without them.
    void companyWrittenFormRoundTrip()
    {
        const Company c = Company::fromJson(json(companyJson));
        // The first toJson builds the record's node, the second makes its text. A QJsonObject
        // would sort the keys by name; this form starts with id, name, env_id.
        const QByteArray written = c.toJson().toJson();
        const QByteArray expectedForm = jsonText("{'id':7,'name':'Salão Centro','env_id':2,'sat_sign_ac':'sign',"
                            "'federal_tax_id':'08723218000186','state_tax_id':'149626224113',"
                            "'printer_model':'bema','state':'SP','csc_id':2,'csc_token':'tok',"
                            "'nfe_activated':false,'auto_issue':true,'sat_activation_code':'code',"
                            "'sat_model':'EMULADOR','primary_color':'#00374B','logo_url':'https://x/l.png'}");
        QCOMPARE(written, expectedForm);
        // The address and the phone number are not written, so they are cleared in the copy before
        // it is compared with what was read back.
        Company expected = c;
        expected.fullAddress.reset();
        expected.phoneNumber.reset();
        QVERIFY(Company::fromJson(QJsonDocument::fromJson(written).object()) == expected);
    }

    void emptyRecordsWriteNulls()
    {
        // All sixteen keys are written even for an empty company: a field without a value becomes
        // null instead of being left out.
        const QByteArray nullCompany = jsonText("{'id':null,'name':null,'env_id':null,'sat_sign_ac':null,"
                            "'federal_tax_id':null,'state_tax_id':null,'printer_model':null,"
                            "'state':null,'csc_id':null,'csc_token':null,'nfe_activated':null,"
                            "'auto_issue':null,'sat_activation_code':null,'sat_model':null,"
                            "'primary_color':null,'logo_url':null}");
        const QByteArray nullProfessional = jsonText(
            "{'id':null,'name':null,'profile':null,'avatar_url':null,'email':null,'username':null}");
        QCOMPARE(Company().toJson().toJson(), nullCompany);
        QCOMPARE(Professional().toJson().toJson(), nullProfessional);
        // Missing keys are read as no value, so an empty object equals a company made by default.
        QVERIFY(Company::fromJson(json("{}")) == Company());
    }

    void professionalListRoundTrip()
    {
        // The first professional has a null avatar_url and the second lacks the key, along with
        // email and username.
        const QList<Professional> list = Professional::listFromJson(json(
            "[{'id': 3, 'name': 'Ana', 'profile': 'PROFESSIONAL', 'avatar_url': null,"
            " 'email': 'ana@x.com', 'username': 'ana'},"
            " {'id': 1, 'name': 'Bia', 'profile': 'OPERATOR'}]"));;
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].id, 3);
        QCOMPARE(list[0].avatarUrl, std::nullopt);
        QCOMPARE(list[1].name, QStringLiteral("Bia"));
        const QByteArray anaForm = jsonText(
            "{'id':3,'name':'Ana','profile':'PROFESSIONAL','avatar_url':null,'email':'ana@x.com','username':'ana'}");
        QCOMPARE(list[0].toJson().toJson(), anaForm);
        // For the second one the missing keys are written as null and read back as no value, so
        // the record still equals itself.
        for (const Professional &p : list)
            QVERIFY(Professional::fromJson(p.toJson().toJsonValue()) == p);
    }

    void badInputFailsTheRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Chooses the reader: true for the list of professionals, false for the single company.
        QTest::addColumn<bool>("asList");
        // Text is not turned into a number, even where it holds one.
        QTest::newRow("company id as text") << QByteArray("{'id': '7'}") << false;
        // An id with a fraction fails instead of being cut to 7.
        QTest::newRow("company id with fraction") << QByteArray("{'id': 7.5}") << false;
        QTest::newRow("auto_issue as text") << QByteArray("{'auto_issue': 'true'}") << false;
        QTest::newRow("company not an object") << QByteArray("[]") << false;
        QTest::newRow("professional name a number") << QByteArray("[{'name': 5}]") << true;
        // The element with id 1 is good, but the list is read as a whole or not at all.
        QTest::newRow("one bad element fails the list") << QByteArray("[{'id': 1}, {'id': '2'}]") << true;
        QTest::newRow("element not an object") << QByteArray("[{'id': 1}, 2]") << true;
        // A single object is not taken as a list of one.
        QTest::newRow("list not an array") << QByteArray("{'id': 1}") << true;
    }
    void badInputFailsTheRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, asList);
        if (asList)
            QVERIFY_THROWS_EXCEPTION(RecordError, Professional::listFromJson(json(text.constData())));
        else
            QVERIFY_THROWS_EXCEPTION(RecordError, Company::fromJson(json(text.constData())));
    }
};

// The records need no window system, so the tests run on a QCoreApplication.
QTEST_GUILESS_MAIN(TestSessionRecords)
#include "test_session_records.moc"
