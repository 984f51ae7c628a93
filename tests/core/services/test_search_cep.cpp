// The postcode look-up against a recording server: what it sends, and what counts as no
// answer (late, dropped, not 200, not an object); reading the address and matching names.
#include "services/search_cep.h"
#include "support/recording_http_server.h"

#include <QJsonDocument>
#include <QTest>

#include <QCoroTask>

using namespace brisqa;
using brisqa::test::RecordingHttpServer;
using brisqa::test::ScriptedAnswer;

// Needed to pass a ScriptedAnswer through the QVariant columns of noAnswer_data().
Q_DECLARE_METATYPE(ScriptedAnswer)

class SearchCepTest : public QObject
{
    Q_OBJECT

private slots:
    void lookupSendsTheTypedTextWithoutHeaders()
    {
        RecordingHttpServer server;
        server.enqueue(ScriptedAnswer::json(200, R"({"cep": "01001-000", "uf": "SP"})"));
        SearchCep cep(server.baseAddress());
        // waitFor runs an event loop until the coroutine ends, so the test reads on from here with
        // the result in hand.
        const std::optional<QJsonObject> answer = QCoro::waitFor(cep.buscarCep(QStringLiteral("01001-000")));
        QVERIFY(answer);
        QCOMPARE(answer->value("uf").toString(), QStringLiteral("SP"));
        QCOMPARE(server.last().method, QByteArray("GET"));
        // The hyphen stays in the path: the text is sent as typed, not reduced to digits.
        QCOMPARE(server.last().target, QByteArray("/ws/01001-000/json/"));
        QVERIFY(server.last().header("Authorization").isNull());
        QVERIFY(server.last().header("X-Origin").isNull());
    }

    void noAnswer_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        // The body is a good one, so only the delay can make this row fail; the "not 200" row
        // isolates the status in the same way.
        ScriptedAnswer late = ScriptedAnswer::json(200, R"({"uf": "SP"})");
        late.delayMs = 3000;
        QTest::newRow("past the time limit") << late;
        QTest::newRow("dropped") << ScriptedAnswer::dropped();
        QTest::newRow("not 200") << ScriptedAnswer::json(400, R"({"uf": "SP"})");
        QTest::newRow("not json") << ScriptedAnswer::json(200, "<html></html>");
        // Valid JSON, but an array where an object is expected.
        QTest::newRow("a list") << ScriptedAnswer::json(200, "[]");
    }
    void noAnswer()
    {
        QFETCH(ScriptedAnswer, answer);
        RecordingHttpServer server;
        server.enqueue(answer);
        // A limit of 300 ms against the 3 s delay of the late row.
        SearchCep cep(server.baseAddress(), 300);
        // This also demands the warning: QTest fails the test if no matching message appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Postcode lookup failed: ")));
        QCOMPARE(QCoro::waitFor(cep.buscarCep(QStringLiteral("01001-000"))), std::nullopt);
    }

    void addressOf_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("address"); // empty: none
        // The expected list follows the order street, neighborhood, uf, city, which is not the
        // order of the JSON fields.
        QTest::newRow("found") << QByteArray(R"({"logradouro": "Praça da Sé", "bairro": "Sé", "localidade": "São Paulo", "uf": "SP"})")
                               << QStringList{"Praça da Sé", "Sé", "SP", "São Paulo"};
        // Empty strings are accepted as long as the fields are there; the rows below show that a
        // missing, null or non-string field gives no address at all.
        QTest::newRow("empty street") << QByteArray(R"({"logradouro": "", "bairro": "", "localidade": "Lagarto", "uf": "SE"})")
                                      << QStringList{"", "", "SE", "Lagarto"};
        QTest::newRow("unknown") << QByteArray(R"({"erro": "true"})") << QStringList();
        QTest::newRow("a number") << QByteArray(R"({"logradouro": 1, "bairro": "Sé", "localidade": "São Paulo", "uf": "SP"})") << QStringList();
        QTest::newRow("missing uf") << QByteArray(R"({"logradouro": "A", "bairro": "Sé", "localidade": "São Paulo"})") << QStringList();
        QTest::newRow("null city") << QByteArray(R"({"logradouro": "A", "bairro": "Sé", "localidade": null, "uf": "SP"})") << QStringList();
    }
    void addressOf()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, address);
        const std::optional<CepAddress> a = SearchCep::addressOf(QJsonDocument::fromJson(answer).object());
        // An empty expected list stands for no address, so presence is compared before the
        // optional is read.
        QCOMPARE(a.has_value(), !address.isEmpty());
        if (a)
            QCOMPARE((QStringList{a->street, a->neighborhood, a->uf, a->city}), address);
    }

    void sameName_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("accents and case") << "São Paulo" << "SAO PAULO" << true;
        QTest::newRow("cedilla") << "Açaílândia" << "acailandia" << true;
        // The same letter as one code point (U+00F3) and as "o" followed by a combining accent
        // (U+0301); comparing the raw strings would tell them apart.
        QTest::newRow("composed and decomposed") << "Niter\u00F3i" << "Nitero\u0301i" << true;
        QTest::newRow("other city") << "São Paulo" << "São Pedro" << false;
        // The whole name has to match; a shared beginning is not enough.
        QTest::newRow("extra word") << "Santos" << "Santos Dumont" << false;
    }
    void sameName()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(SearchCep::sameName(a, b), same);
    }
};

// Creates the application object whose event loop the look-ups run on.
QTEST_MAIN(SearchCepTest)
#include "test_search_cep.moc"
