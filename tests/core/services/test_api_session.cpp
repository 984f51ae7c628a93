// Sign-in and company change: what they send, and what they write to the session in which
// order, on success and on each kind of failure.

#include "support/api_rig.h"
#include "support/task_outcome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace brisqa;
using namespace brisqa::test;

namespace {

const QByteArray kSignin = "/auth/v1/signin";
const QByteArray kUsers = "/private/v1/users/list";

// The companies go in as raw JSON, so a caller can pass a list, a broken list or something else.
// signinRefused_data edits the result by exact text such as "id": 31; change the spacing here and
// those replacements find nothing, leaving a valid answer in rows that expect a failure.
QByteArray signinAnswer(const QByteArray &companies = R"([{"id": 7, "name": "Centro"}, {"id": 8, "name": "Sul"}])")
{
    return R"({"content": {"user": {"id": 31, "name": "Márcia", "avatar_url": null, "token": "tok-new",
                        "default_company": {"id": 7, "name": "Centro", "sat_sign_ac": "SECRET", "pickup_category_id": 4,
                                            "complement_category_id": 5, "default_account_id": 6}},
               "companies": )" + companies + "}}";
}

// The second entry has no profile and must still be read.
const QByteArray kProfessionals =
    R"({"content": [{"id": 1, "name": "Ana", "profile": "PROFESSIONAL"}, {"id": 2, "name": "Bia"}]})";

// Takes the first argument of each changed signal, the key, in the order of the signals. A key
// written twice appears twice.
QStringList keysWritten(const QSignalSpy &spy)
{
    QStringList keys;
    for (const QList<QVariant> &args : spy)
        keys << args.at(0).toString();
    return keys;
}

} // namespace

// Drives sign-in, company change and sign-out against scripted answers and follows the session
// through the store's changed signal. Values set up beforehand are written before the spy is
// created, so the keys it lists come from the operation alone. The order of those keys matters as
// much as their values, because a later request takes its headers from what the store holds at
// that moment.
class ApiSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void signinWritesInOrder();
    void signinProfessionalsFailure();
    void signinRefused_data();
    void signinRefused();
    void changeCompany();
    void changeCompanyRefused();
    void signoutSendsNothing();
};

void ApiSessionTest::signinWritesInOrder()
{
    ApiRig rig;
    // Sign-in has no business with the cashier: this id must be 3 again at the end, and its key
    // must not be among those written.
    rig.store.setCashierId(3);
    rig.server.setHandler(kSignin, [](const RecordedRequest &) { return ScriptedAnswer::json(201, signinAnswer()); });
    rig.server.setHandler(kUsers, [](const RecordedRequest &) { return ScriptedAnswer::json(200, kProfessionals); });
    QSignalSpy spy(&rig.store, &SessionStore::changed);

    // The leading space and the null password are deliberate inputs: the address goes out
    // untrimmed, and the password as an empty text, not as JSON null.
    const auto out = outcomeOf(rig.api->signin(QStringLiteral(" ana@x.com"), QString()));
    QVERIFY2(out.ok(), qPrintable(out.describe()));
    QCOMPARE(*out.value, true);

    // The professionals come last because they need a second request, which can go out only once
    // the token and the company id are stored.
    QCOMPARE(keysWritten(spy), (QStringList{"authToken", "company", "companyId", "companies", "operatorId", "operatorName",
                                            "operatorPhoto", "pickupID", "complementID", "defaultAccountId", "professionals"}));
    QCOMPARE(rig.store.authToken(), std::optional<QString>(QStringLiteral("tok-new")));
    QCOMPARE(rig.store.companyId(), std::optional<qint64>(7));
    QCOMPARE(rig.store.company()->name, std::optional<QString>(QStringLiteral("Centro")));
    QCOMPARE(rig.store.companies().size(), 2);
    QCOMPARE(rig.store.operatorId(), std::optional<qint64>(31));
    QCOMPARE(rig.store.operatorName(), std::optional<QString>(QStringLiteral("Márcia")));
    // The answer has a null avatar_url. The key is written all the same, and the store then holds
    // no photo.
    QCOMPARE(rig.store.operatorPhoto(), std::optional<QString>());
    QCOMPARE(rig.store.pickupId(), std::optional<qint64>(4));
    QCOMPARE(rig.store.complementId(), std::optional<qint64>(5));
    QCOMPARE(rig.store.defaultAccountId(), std::optional<qint64>(6));
    QCOMPARE(rig.store.professionals().size(), 2);
    QCOMPARE(rig.store.professionals().at(1).name, std::optional<QString>(QStringLiteral("Bia")));
    QCOMPARE(rig.store.cashierId(), std::optional<qint64>(3));

    // The sign-in goes out with the headers of before; the professionals with the new ones.
    QCOMPARE(rig.server.requests().size(), 2);
    const RecordedRequest &signin = rig.server.requests().at(0);
    QCOMPARE(signin.body, QByteArray(R"({"email":" ana@x.com","password":""})"));
    // With nothing stored yet, both headers carry the word "null" and are not left out.
    QCOMPARE(signin.header("Authorization"), QByteArray("null"));
    QCOMPARE(signin.header("X-Company-Id"), QByteArray("null"));
    const RecordedRequest &users = rig.server.requests().at(1);
    QCOMPARE(users.method, QByteArray("GET"));
    // The token is sent bare, with no scheme word before it. The 7 beside it is the id of the
    // default company in the sign-in answer.
    QCOMPARE(users.header("Authorization"), QByteArray("tok-new"));
    QCOMPARE(users.header("X-Company-Id"), QByteArray("7"));
}

void ApiSessionTest::signinProfessionalsFailure()
{
    ApiRig rig;
    const QList<Professional> before = {Professional{5, QStringLiteral("Old"), {}, {}, {}, {}}};
    // A list that differs from the one the service would send, so that clearing it or replacing it
    // would both be noticed.
    rig.store.setProfessionals(before);
    rig.server.setHandler(kSignin, [](const RecordedRequest &) { return ScriptedAnswer::json(201, signinAnswer()); });
    rig.server.setHandler(kUsers, [](const RecordedRequest &) {
        return ScriptedAnswer::json(500, R"({"messages": ["boom"]})");
    });

    const auto out = outcomeOf(rig.api->signin(QStringLiteral("a"), QStringLiteral("b")));
    QCOMPARE(out.failure, QStringLiteral("api"));
    // Sign-in is not undone when its second request fails: the caller gets an "api" failure while
    // the new token and ids stay in the store, beside the old professionals.
    QCOMPARE(rig.store.authToken(), std::optional<QString>(QStringLiteral("tok-new")));
    QCOMPARE(rig.store.defaultAccountId(), std::optional<qint64>(6));
    QCOMPARE(rig.store.professionals(), before);
}

// A refused or unreadable sign-in writes nothing at all.
void ApiSessionTest::signinRefused_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("failure");

    // Only 201 is a success, so this good answer is read as a refusal, and the refusal cannot be
    // read.
    QTest::newRow("200 instead of 201") << 200 << signinAnswer() << "parse"; // no "messages" in it
    QTest::newRow("wrong credentials") << 401 << QByteArray(R"({"messages": ["Email ou senha"]})") << "api";
    QTest::newRow("no content") << 201 << QByteArray(R"({"messages": []})") << "parse";
    QTest::newRow("token not text") << 201 << signinAnswer().replace("\"tok-new\"", "42") << "record";
    QTest::newRow("user id not integer") << 201 << signinAnswer().replace("\"id\": 31", "\"id\": \"31\"") << "record";
    // The first company is fine and the second is a number. The whole answer is checked before the
    // first write, so not even the token is stored.
    QTest::newRow("company entry not an object") << 201 << signinAnswer(R"([{"id": 7}, 8])") << "record";
    QTest::newRow("companies not a list") << 201 << signinAnswer(R"({"id": 7})") << "record";
    QTest::newRow("default company without id") << 201 << signinAnswer().replace("\"default_company\": {\"id\": 7,", "\"default_company\": {") << "record";
    // Sixty bytes end inside the key "avatar_url", with á counted as two bytes, so the JSON breaks
    // off in the middle of a text.
    QTest::newRow("truncated") << 201 << signinAnswer().left(60) << "parse";
}

void ApiSessionTest::signinRefused()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);

    ApiRig rig;
    rig.server.setHandler(kSignin, [=](const RecordedRequest &) { return ScriptedAnswer::json(status, body); });
    // The list of professionals would be answered if asked for, so the single request counted
    // below shows that a failed sign-in stops before its second step.
    rig.server.setHandler(kUsers, [](const RecordedRequest &) { return ScriptedAnswer::json(200, kProfessionals); });
    QSignalSpy spy(&rig.store, &SessionStore::changed);

    QCOMPARE(outcomeOf(rig.api->signin(QStringLiteral("a"), QStringLiteral("b"))).failure, failure);
    QCOMPARE(keysWritten(spy), QStringList());
    QCOMPARE(rig.server.requests().size(), 1);
}

// The company dialog has written the new "companyId" before the request: the request carries
// it beside the old token; the answer's token is written first, then the company.
void ApiSessionTest::changeCompany()
{
    ApiRig rig;
    // The answer to a company change is only a token, so the name "Sul" checked at the end has to
    // come from this stored list, looked up by id 8.
    rig.store.setCompanies(QJsonDocument::fromJson(R"([{"id": 7, "name": "Centro"}, {"id": 8, "name": "Sul"}])").array());
    rig.store.setAuthToken(QStringLiteral("tok-old"));
    rig.store.setCompanyId(8);
    rig.server.enqueue(ScriptedAnswer::json(201, R"({"content": "tok-8"})", "application/json; charset=utf-8"));
    QSignalSpy spy(&rig.store, &SessionStore::changed);

    const auto out = outcomeOf(rig.api->postChangeCompany(8));
    QVERIFY2(out.ok(), qPrintable(out.describe()));

    const RecordedRequest &r = rig.server.last();
    QCOMPARE(r.target, QByteArray("/private/v1/users/change_company"));
    QCOMPARE(r.body, QByteArray(R"({"company_id":8})"));
    QCOMPARE(r.header("X-Company-Id"), QByteArray("8"));
    QCOMPARE(r.header("Authorization"), QByteArray("tok-old"));
    // The id was 8 already, yet "companyId" is listed again: writing an equal value still sends
    // the signal.
    QCOMPARE(keysWritten(spy), (QStringList{"authToken", "companyId", "company"}));
    QCOMPARE(rig.store.authToken(), std::optional<QString>(QStringLiteral("tok-8")));
    QCOMPARE(rig.store.company()->name, std::optional<QString>(QStringLiteral("Sul")));
}

void ApiSessionTest::changeCompanyRefused()
{
    ApiRig rig;
    rig.store.setAuthToken(QStringLiteral("tok-old"));
    // In turn: a good body under 200 where 201 is needed, a refusal, an object where the token
    // should be plain text, and a connection that ends with no answer.
    const QList<ScriptedAnswer> answers = {
        ScriptedAnswer::json(200, R"({"content": "tok-8"})"),
        ScriptedAnswer::json(403, R"({"messages": ["no"]})"),
        ScriptedAnswer::json(201, R"({"content": {"token": "tok-8"}})"),
        ScriptedAnswer::dropped(),
    };
    for (const ScriptedAnswer &a : answers) {
        rig.server.setFallback(a);
        // A new spy for each round, so that a write is pinned to the answer that caused it.
        QSignalSpy spy(&rig.store, &SessionStore::changed);
        QVERIFY(!outcomeOf(rig.api->postChangeCompany(8)).ok());
        QCOMPARE(keysWritten(spy), QStringList());
    }
}

void ApiSessionTest::signoutSendsNothing()
{
    ApiRig rig;
    QCOMPARE(*outcomeOf(rig.api->signout()).value, true);
    // A request would leave only once the event loop runs; without this wait the count could be
    // zero simply because nothing had been sent yet.
    QTest::qWait(20);
    QCOMPARE(rig.server.requests().size(), 0);
}

QTEST_GUILESS_MAIN(ApiSessionTest)
#include "test_api_session.moc"
