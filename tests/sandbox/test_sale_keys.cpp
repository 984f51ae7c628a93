// A sale posted with the counter's "Idempotency-Key" is recorded once: a repeat, a race or a
// retry after a lost answer all get the sale recorded first, and the cashier lists it once.
#include "sandbox_fixture.h"

#include <QTest>

#include <thread>
#include <vector>

using namespace brisqa::sandbox::testing;

namespace {

const std::string kKey = "0b6f1f6e-3c1a-4d52-9a55-2f1c8a7e4b10";
const std::string kOtherKey = "7d2c9e41-58b0-4f3a-b6e2-91a4c0d3e5f7";

httplib::Headers keyed(const std::string &key)
{
    if (key.empty())
        return {};
    return {{"Idempotency-Key", key}};
}

// A signed-in counter with an open cashier and one sale body to post.
struct Counter {
    // `company`: another company of the operator than the default one.
    explicit Counter(Served &served, std::int64_t company = 0) : session(served.operatorSession())
    {
        if (company) {
            session.companyId = company;
            session.token = session.post("/private/v1/users/change_company", {{"company_id", company}}).body["content"];
        }
        cashier = openCashier(session);
        const Json service = item(session, "Service", "Manicure");
        const Json salesman = session.get("/private/v1/users/list").body["content"][0]["id"]; // one of the company's
        body = saleBody(cashier, salesman, {{"Service", service["id"], 35.0}}, {{methodId(session, "PIX"), 35.0}});
    }
    Answer post(const std::string &key) { return session.post("/private/v1/pos", body, keyed(key)); }
    Json cashierSales() { return session.get("/private/v1/cashiers/" + std::to_string(cashier) + "/sales").body["content"]; }
    std::size_t salesOfCashier() { return cashierSales().size(); }

    Session session;
    std::int64_t cashier = 0;
    Json body;
};

} // namespace

class SaleKeysTest : public QObject {
    Q_OBJECT

private slots:
    void twoPostsAndTheSalesTheyRecord_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("sales");
        const QByteArray key = QByteArray::fromStdString(kKey), other = QByteArray::fromStdString(kOtherKey);
        QTest::newRow("one key twice") << key << key << 1;
        QTest::newRow("two keys") << key << other << 2;
        QTest::newRow("no key") << QByteArray() << QByteArray() << 2;
        QTest::newRow("a key, then none") << key << QByteArray() << 2;
    }
    void twoPostsAndTheSalesTheyRecord()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, sales);

        Served served;
        Counter counter(served);
        const Answer a = counter.post(first.toStdString());
        const Answer b = counter.post(second.toStdString());
        QCOMPARE(a.status, 201);
        QCOMPARE(b.status, 201);
        QCOMPARE(counter.salesOfCashier(), std::size_t(sales));
        if (sales == 1)
            QCOMPARE(QByteArray::fromStdString(b.raw), QByteArray::fromStdString(a.raw)); // the same answer, byte for byte
        else
            QVERIFY(a.body["content"]["sale"]["id"] != b.body["content"]["sale"]["id"]);
    }

    // The replay answers the sale as recorded, even once its body could no longer be recorded
    // (the cashier closed meanwhile).
    void repeatAfterTheCashierClosedStillAnswersTheSale()
    {
        Served served;
        Counter counter(served);
        const Answer a = counter.post(kKey);
        QCOMPARE(a.status, 201);
        served.db().exec("UPDATE cashiers SET closed_at = '2000-01-01T00:00:00' WHERE id = ?", {counter.cashier});
        QCOMPARE(counter.post(std::string()).status, 422); // a new sale is refused now
        const Answer b = counter.post(kKey);
        QCOMPARE(b.status, 201);
        QCOMPARE(QByteArray::fromStdString(b.raw), QByteArray::fromStdString(a.raw));
    }

    // A key names a sale of one company: another company's post with it is a sale of its own,
    // and never gets the first company's sale back.
    void aKeyBelongsToItsCompany()
    {
        Served served;
        Counter sp(served);
        Counter rj(served, 2);
        const Answer a = sp.post(kKey);
        const Answer b = rj.post(kKey);
        QCOMPARE(a.status, 201);
        QCOMPARE(b.status, 201);
        QVERIFY(a.body["content"]["sale"]["id"] != b.body["content"]["sale"]["id"]);
        QCOMPARE(sp.salesOfCashier(), std::size_t(1));
        QCOMPARE(rj.salesOfCashier(), std::size_t(1));
    }

    void malformedKeysAreRefused_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("65 characters") << QByteArray(65, 'a');
        QTest::newRow("underscore") << QByteArray("abc_def");
        QTest::newRow("space inside") << QByteArray("abc def");
        QTest::newRow("not ASCII") << QByteArray("chave-\xc3\xa7");
    }
    void malformedKeysAreRefused()
    {
        QFETCH(QByteArray, key);

        Served served;
        Counter counter(served);
        const Answer a = counter.post(key.toStdString());
        QCOMPARE(a.status, 422);
        QVERIFY(a.body["messages"].is_array() && !a.body["messages"].empty());
        QCOMPARE(counter.salesOfCashier(), std::size_t(0));
        QCOMPARE(counter.post(std::string(64, 'a')).status, 201); // the longest key that is taken
    }

    void racingPostsWithOneKeyRecordOneSale()
    {
        Served served;
        Counter counter(served);
        constexpr int kPosts = 6;
        std::vector<Answer> answers(kPosts);
        std::vector<std::thread> threads;
        for (int i = 0; i < kPosts; ++i) {
            threads.emplace_back([&, i] {
                Session s = served.session();
                s.token = counter.session.token;
                s.companyId = counter.session.companyId;
                answers[i] = s.post("/private/v1/pos", counter.body, keyed(kKey));
            });
        }
        for (std::thread &t : threads)
            t.join();
        for (const Answer &a : answers) {
            QCOMPARE(a.status, 201);
            QCOMPARE(QByteArray::fromStdString(a.raw), QByteArray::fromStdString(answers.front().raw));
        }
        QCOMPARE(counter.salesOfCashier(), std::size_t(1));
    }

    // The test hook stores the sale and closes the connection unanswered; the retry with the
    // same key gets that sale, and the hook, used up, leaves later posts alone.
    void retryAfterADroppedAnswerGetsTheStoredSale()
    {
        Served served(1);
        Counter counter(served);
        const Answer lost = counter.post(kKey);
        QCOMPARE(lost.status, 0); // no answer reached the counter
        QVERIFY(lost.raw.empty());
        QCOMPARE(counter.salesOfCashier(), std::size_t(1));

        const Answer retry = counter.post(kKey);
        QCOMPARE(retry.status, 201);
        const Json listed = counter.cashierSales();
        QCOMPARE(listed.size(), std::size_t(1));
        QVERIFY(retry.body["content"]["sale"]["id"] == listed[0]["id"]);

        QCOMPARE(counter.post(kOtherKey).status, 201);
        QCOMPARE(counter.salesOfCashier(), std::size_t(2));
    }
};

QTEST_GUILESS_MAIN(SaleKeysTest)
#include "test_sale_keys.moc"
