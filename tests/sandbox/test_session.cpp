// Sign-in, company change and the authorisation every private operation goes through.
#include "clock.h"
#include "sandbox_fixture.h"
#include "tokens.h"

#include <QTest>

using namespace brisqa::sandbox::testing;

namespace {

// Lets time pass for the sandbox; it comes back when the test ends, whatever happens.
class ClockShift {
public:
    // Shifts add up: 11 h 59 min followed by 2 min puts the clock at 12 h 01 min, not at 2 min.
    // Time should be moved through this object only, since a direct shiftClockMs would not be
    // undone.
    void by(std::int64_t ms)
    {
        brisqa::sandbox::shiftClockMs(ms);
        m_total += ms;
    }
    // Undone in the destructor because a failing QCOMPARE returns from the slot early; a line at
    // the end of the test would then be skipped and later tests would run in the future.
    ~ClockShift() { brisqa::sandbox::shiftClockMs(-m_total); }

private:
    std::int64_t m_total = 0;
};

// In milliseconds, the unit shiftClockMs takes; an hour is 3,600,000.
constexpr std::int64_t kMinute = 60'000, kHour = 60 * kMinute;

} // namespace

// Each test starts its own Served. session() gives a client that has yet to sign in,
// operatorSession() one that already has. A Session carries the token and companyId its requests
// go out with, and tests overwrite either one to make the two disagree: private calls are accepted
// only when the token was issued for the company named.
class SessionTest : public QObject {
    Q_OBJECT

private slots:
    void signinAnswersTheSessionTheClientStores()
    {
        Served served;
        Session s = served.session();
        Answer a = s.signIn("ana@brisqa.test", "demo1234");
        QCOMPARE(a.status, 201);
        const Json &user = a.body["content"]["user"];
        QCOMPARE(user["token"].get<std::string>().size(), std::size_t(64));
        QVERIFY(user["name"].is_string());
        // rfind from position 0 asks whether the text starts so; the port after it changes from
        // run to run.
        QVERIFY(user["avatar_url"].get<std::string>().rfind("http://127.0.0.1:", 0) == 0);
        const Json &company = user["default_company"];
        QVERIFY(company["state"] == "SP");
        QVERIFY(company["sat_model"] == "EMULADOR");
        QVERIFY(company["env_id"] == 2);
        QVERIFY(company["sat_activation_code"] == "12345678");
        QVERIFY(company["auto_issue"] == true);
        QVERIFY(company["pickup_category_id"].is_number_integer());
        QVERIFY(company["complement_category_id"].is_number_integer());
        QVERIFY(company["default_account_id"].is_number_integer());
        QCOMPARE(a.body["content"]["companies"].size(), std::size_t(2));
        QVERIFY(a.body["content"]["companies"][1]["state"] == "RJ");
        QVERIFY(a.body["content"]["companies"][1]["auto_issue"] == false);

        Session one = served.session();
        QCOMPARE(one.signIn("bruno@brisqa.test", "demo1234").status, 201);
        // Posted by hand to look at the companies in the answer: an account with one company still
        // gets a list.
        QCOMPARE(one.post("/auth/v1/signin", {{"email", "bruno@brisqa.test"}, {"password", "demo1234"}})
                     .body["content"]["companies"].size(),
                 std::size_t(1));

        // The users of the company answer under the new token and company.
        Answer users = s.get("/private/v1/users/list");
        // Needs the token and the company that signIn left in the session, so it shows that the
        // sign-in can be used, not just that it answered.
        QCOMPARE(users.status, 200);
        QVERIFY(users.body["content"].size() >= 5);
    }

    // 401 is for a body that can be read but whose credentials are refused; 422 is for one with
    // the wrong shape, a number as password or broken JSON.
    void signinRefusals_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("wrong password") << QByteArray(R"({"email":"ana@brisqa.test","password":"nope"})") << 401;
        QTest::newRow("unknown e-mail") << QByteArray(R"({"email":"who@brisqa.test","password":"demo1234"})") << 401;
        QTest::newRow("empty texts") << QByteArray(R"({"email":"","password":""})") << 401;
        QTest::newRow("a professional cannot sign in") << QByteArray(R"({"email":"carla@brisqa.test","password":"!"})") << 401;
        QTest::newRow("password not text") << QByteArray(R"({"email":"ana@brisqa.test","password":1234})") << 422;
        QTest::newRow("malformed JSON") << QByteArray(R"({"email":)") << 422;
    }
    void signinRefusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        Served served;
        Session s = served.session();
        // Sent as raw text, since the malformed row could not be built as a Json value.
        Answer a = s.send("POST", "/auth/v1/signin", body.toStdString());
        QCOMPARE(a.status, status);
        QVERIFY(a.body["messages"].is_array());
    }

    void changeOfCompanyIssuesATokenForThatCompany()
    {
        Served served;
        Session s = served.operatorSession();
        const std::string first = s.token;
        // For this one call the token is still the first company's while the header names the
        // second, and it has to be accepted all the same. Other private calls refuse that mixture,
        // as the next read shows.
        s.companyId = 2; // the client writes the new company before asking
        Answer a = s.post("/private/v1/users/change_company", {{"company_id", 2}});
        QCOMPARE(a.status, 201);
        const std::string second = a.body["content"];
        QVERIFY(second != first);

        // The first token acts for the first company only, the new one for the second.
        QCOMPARE(s.get("/private/v1/products/list").status, 401);
        s.token = second;
        QCOMPARE(s.get("/private/v1/products/list").status, 200);
        // The reverse mixture, the second company's token with the first company's id, is refused
        // as well.
        s.companyId = 1;
        QCOMPARE(s.get("/private/v1/products/list").status, 401);

        // A company the user does not belong to.
        Session bruno = served.session();
        bruno.signIn("bruno@brisqa.test", "demo1234");
        // A valid token is not enough: the user must also belong to the company asked for.
        QCOMPARE(bruno.post("/private/v1/users/change_company", {{"company_id", 1}}).status, 401);
    }

    // "valid" stands for the operator's real token, which the test puts in; other values are sent
    // as written, the word "null" included.
    void refusedCallsChangeNothing_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("company");
        QTest::newRow("no token") << "null" << "1";
        // As long as a real token, so it is refused for being unknown and not for its length.
        QTest::newRow("unknown token") << QString(64, QLatin1Char('a')) << "1";
        QTest::newRow("another company") << "valid" << "2";
        // Starts with the right company's number: reading only the leading digits would let it
        // through.
        QTest::newRow("company not a number") << "valid" << "1 OR 1=1";
        QTest::newRow("no company") << "valid" << "null";
    }
    void refusedCallsChangeNothing()
    {
        QFETCH(QString, token);
        QFETCH(QString, company);
        Served served;
        Session s = served.operatorSession();
        Session bad = served.session();
        bad.token = token == QLatin1String("valid") ? s.token : token.toStdString();
        // A bare client, so that the two headers go out exactly as the row gives them, even where
        // the company is not a number.
        httplib::Client raw("127.0.0.1", served.port());
        httplib::Headers headers{{"Authorization", bad.token}, {"X-Company-Id", company.toStdString()}};
        auto r = raw.Post("/private/v1/cashiers", headers, R"({"start_amount": 10.0})", "application/json");
        // httplib's result is empty when no response came, and must be checked before it is
        // dereferenced.
        QVERIFY(r);
        QCOMPARE(r->status, 401);
        QVERIFY(Json::parse(r->body)["messages"].is_array());
        // The test opens no cashier itself, so a single open one would mean the refused post had
        // been carried out.
        QCOMPARE(served.db().scalar("SELECT COUNT(*) FROM cashiers WHERE closed_at IS NULL"), std::int64_t(0));
        // Reads are refused too.
        QCOMPARE(raw.Get("/private/v1/sales/1", headers)->status, 401);
    }

    void tokensExpireAfterTwelveHours()
    {
        Served served;
        Session s = served.operatorSession();
        ClockShift clock;
        // One minute before the limit. The call below succeeds and still does not prolong the
        // token: two minutes later, at 12 h 01 min, it is refused, so the time runs from the
        // sign-in and not from the last use.
        clock.by(11 * kHour + 59 * kMinute);
        QCOMPARE(s.get("/private/v1/users/list").status, 200);
        clock.by(2 * kMinute);
        QCOMPARE(s.get("/private/v1/users/list").status, 401);
        // A new sign-in acts again, and the expired token is gone from the table.
        const std::string expired = s.token;
        QCOMPARE(s.signIn("ana@brisqa.test", "demo1234").status, 201);
        QCOMPARE(s.get("/private/v1/users/list").status, 200);
        // The table keeps the SHA-256 of a token, so the old one has to be hashed to look for its
        // row. It was copied before the new sign-in replaced s.token.
        QCOMPARE(served.db().scalar("SELECT COUNT(*) FROM tokens WHERE digest = ?", {brisqa::sandbox::sha256Hex(expired)}),
                 std::int64_t(0));
    }

    void passwordChangeEndsTheAccountsOtherSessions()
    {
        Served served;
        // Two sign-ins of one account, each with its own token; both are valid side by side until
        // the password changes.
        Session changer = served.operatorSession();
        Session other = served.operatorSession();
        Session bruno = served.session();
        QCOMPARE(bruno.signIn("bruno@brisqa.test", "demo1234").status, 201);
        // A token of the same account for its other company goes too.
        Session elsewhere = served.operatorSession();
        elsewhere.companyId = 2;
        elsewhere.token = elsewhere.post("/private/v1/users/change_company", {{"company_id", 2}}).body["content"];
        // Proves that this token worked before the change, so the 401 further down is due to the
        // change.
        QCOMPARE(elsewhere.get("/private/v1/users/list").status, 200);

        QCOMPARE(changer.post("/private/v1/users/change_password", {{"password", "demo1234"}, {"new_password", "novasenha"}})
                     .status,
                 201);
        // The session that made the change goes on; only the account's others are ended.
        QCOMPARE(changer.get("/private/v1/users/list").status, 200);
        QCOMPARE(other.get("/private/v1/users/list").status, 401);
        QCOMPARE(elsewhere.get("/private/v1/users/list").status, 401);
        QCOMPARE(bruno.get("/private/v1/users/list").status, 200);
    }

    // Follows the lock on a shifted clock: six wrong passwords lock for 30 s, and one more after
    // that for 60 s.
    void repeatedWrongPasswordsLockTheAccountForGrowingTimes()
    {
        Served served;
        Session s = served.session();
        ClockShift clock;
        // The sixth wrong password still gets a 401; the lock shows from the next attempt on.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(s.signIn("ana@brisqa.test", "wrong").status, 401);
        // Locked: even the right password waits (429, with its reason), whatever the case of the
        // e-mail; another account is not touched.
        Answer locked = s.signIn("ana@brisqa.test", "demo1234");
        QCOMPARE(locked.status, 429);
        QVERIFY(locked.body["message"].is_string());
        QCOMPARE(s.signIn("ANA@brisqa.test", "demo1234").status, 429);
        QCOMPARE(served.session().signIn("bruno@brisqa.test", "demo1234").status, 201);
        // Unknown e-mails are counted alike, so that the answers do not tell which exist.
        for (int i = 0; i < 6; ++i)
            s.signIn("nobody@brisqa.test", "x");
        QCOMPARE(s.signIn("nobody@brisqa.test", "x").status, 429);

        // Half a minute later one more wrong password locks it for twice as long.
        clock.by(31'000);
        // The first lock is over after 31 s, so the password is looked at again. The count was
        // kept, though, and this single failure is enough for the next lock.
        QCOMPARE(s.signIn("ana@brisqa.test", "wrong").status, 401);
        clock.by(31'000);
        // 31 s into a lock of 60 s. The right password is turned away, and trying it does not
        // prolong the lock.
        QCOMPARE(s.signIn("ana@brisqa.test", "demo1234").status, 429);
        // 31 + 30 = 61 s, just past the minute.
        clock.by(30'000);
        QCOMPARE(s.signIn("ana@brisqa.test", "demo1234").status, 201);
        // The right password cleared the count: a wrong one is a plain 401 again.
        QCOMPARE(s.signIn("ana@brisqa.test", "wrong").status, 401);
        // Had the count been kept, the one wrong password before this would have locked the
        // account again.
        QCOMPARE(s.signIn("ana@brisqa.test", "demo1234").status, 201);
    }

    void passwordChangeAndRecovery()
    {
        Served served;
        Session s = served.operatorSession();
        Answer wrong = s.post("/private/v1/users/change_password", {{"password", "bad"}, {"new_password", "novasenha"}});
        // 422 and not 401: the session is good, only the current password in the body is wrong.
        QCOMPARE(wrong.status, 422);
        QVERIFY(wrong.body["message"].is_string());
        QCOMPARE(s.post("/private/v1/users/change_password", {{"password", "demo1234"}, {"new_password", "novasenha"}}).status,
                 201);
        // A new client without a token, so the two answers depend on the password alone.
        Session again = served.session();
        QCOMPARE(again.signIn("ana@brisqa.test", "demo1234").status, 401);
        QCOMPARE(again.signIn("ana@brisqa.test", "novasenha").status, 201);
        // Stored hashed, never in the clear.
        const std::string stored = served.db().row("SELECT password_hash FROM users WHERE id = 1")["password_hash"];
        QVERIFY(stored.find("novasenha") == std::string::npos);
        // The stored text begins with the name of its scheme, so a change of scheme or format
        // shows up here.
        QVERIFY(stored.rfind("pbkdf2-sha256$", 0) == 0);

        // Recovery answers the same for known and unknown addresses; only a known one is mailed.
        QCOMPARE(again.post("/auth/v1/authentications/forgot_password", {{"email", "nobody@brisqa.test"}}).status, 201);
        QCOMPARE(again.post("/auth/v1/authentications/forgot_password", {{"email", "ana@brisqa.test"}}).status, 201);
        // Two requests were answered alike, but only one message was queued. The outbox has to be
        // empty at the start for this count.
        QCOMPARE(served.db().scalar("SELECT COUNT(*) FROM outbox"), std::int64_t(1));
        Answer bad = again.post("/auth/v1/authentications/forgot_password", {{"email", 5}});
        QCOMPARE(bad.status, 422);
        // This operation reports its refusal under "error", where others here use "message" or
        // "messages".
        QVERIFY(bad.body["error"].is_string());
    }
};

QTEST_GUILESS_MAIN(SessionTest)
#include "test_session.moc"
