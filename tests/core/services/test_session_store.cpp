#include "platform/unix/keyring_store_key_provider.h"
#include "services/session_store.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <qt6keychain/keychain.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

Q_DECLARE_METATYPE(brisqa::JsonNode)

using namespace brisqa;
using platform::KeyringStoreKeyProvider;
using platform::StoreKey;

namespace {

QString storePath(const QTemporaryDir &dir) { return dir.filePath(QStringLiteral("session.store")); }
QString keyPath(const QTemporaryDir &dir) { return dir.filePath(QStringLiteral("session.key")); }

std::unique_ptr<KeyringStoreKeyProvider> keyFileProvider(const QString &path)
{
    return std::make_unique<KeyringStoreKeyProvider>(path, KeyringStoreKeyProvider::Source::KeyFile);
}

// A store in dir whose key lives in the user-only key file beside it.
std::unique_ptr<SessionStore> openStore(const QTemporaryDir &dir, bool load = true)
{
    auto store = std::make_unique<SessionStore>(storePath(dir), keyFileProvider(keyPath(dir)));
    if (load)
        QCoro::waitFor(store->load());
    return store;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList setAsideFiles(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList({QStringLiteral("session.store.bad-*")}, QDir::Files);
}

std::optional<StoreKey> fetchKey(platform::StoreKeyProvider &provider)
{
    std::optional<StoreKey> result;
    provider.fetchKey([&result](StoreKey k) { result = std::move(k); });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 10000);
    return result;
}

QJsonObject companyJson(qint64 id, const QString &name)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("sat_sign_ac"), QStringLiteral("SIGNAC-SECRET-%1").arg(id)},
                       {QStringLiteral("sat_activation_code"), QStringLiteral("ACTIVATION-SECRET-%1").arg(id)},
                       {QStringLiteral("csc_token"), QStringLiteral("CSC-SECRET-%1").arg(id)}};
}

const QString kToken = QStringLiteral("TOKEN-SECRET-eyJhbGciOi");

// A keyring kept in memory across "runs", whose reads and writes fail on demand.
struct KeyringState {
    QHash<QString, QByteArray> entries;
    platform::Keyring::Status readsAnswer = platform::Keyring::Status::Ok;  // Ok: answer truly
    platform::Keyring::Status writesAnswer = platform::Keyring::Status::Ok;
};

class FakeKeyring final : public platform::Keyring
{
public:
    explicit FakeKeyring(std::shared_ptr<KeyringState> state) : m_state(std::move(state)) {}

    void read(const QString &entry, Done done) override
    {
        if (m_state->readsAnswer != Status::Ok)
            return done({m_state->readsAnswer, {}, QStringLiteral("injected failure")});
        const auto it = m_state->entries.constFind(entry);
        done(it == m_state->entries.cend() ? Answer{Status::NotFound, {}, QStringLiteral("not found")}
                                           : Answer{Status::Ok, *it, {}});
    }
    void write(const QString &entry, const QByteArray &data, Done done) override
    {
        if (m_state->writesAnswer != Status::Ok)
            return done({m_state->writesAnswer, {}, QStringLiteral("injected failure")});
        m_state->entries.insert(entry, data);
        done({Status::Ok, {}, {}});
    }

private:
    std::shared_ptr<KeyringState> m_state;
};

const QString kEntry = QStringLiteral("session-store-key");

// A store in dir whose key the given keyring keeps (the key file beside it being the fallback).
std::unique_ptr<SessionStore> openWithKeyring(const QTemporaryDir &dir, const std::shared_ptr<KeyringState> &keyring)
{
    auto store = std::make_unique<SessionStore>(
        storePath(dir), std::make_unique<KeyringStoreKeyProvider>(keyPath(dir), KeyringStoreKeyProvider::Source::Keyring,
                                                                  kEntry, std::make_unique<FakeKeyring>(keyring)));
    QCoro::waitFor(store->load());
    return store;
}

Company company(qint64 id, const QString &name)
{
    return Company::fromJson(companyJson(id, name));
}

QList<Professional> professionalsFixture()
{
    Professional ana;
    ana.id = 3;
    ana.name = QStringLiteral("Ana Lúcia");
    ana.profile = QStringLiteral("PROFESSIONAL");
    Professional bia;
    bia.id = 4;
    bia.email = QStringLiteral("bia@example.com");
    return {ana, bia};
}

// Every key of the session, as sign-in and the screens write it.
void fillSession(SessionStore &s)
{
    s.setAuthToken(kToken);
    s.setCompanyId(7);
    s.setCompany(company(7, QStringLiteral("Unidade Centro")));
    s.setCompanies(QJsonArray{companyJson(7, QStringLiteral("Unidade Centro")), companyJson(9, QStringLiteral("Unidade Sul"))});
    s.setOperatorId(42);
    s.setOperatorName(QStringLiteral("Joana Araújo"));
    s.setOperatorPhoto(std::nullopt);
    s.setPickupId(11);
    s.setComplementId(12);
    s.setDefaultAccountId(13);
    s.setProfessionals(professionalsFixture());
    s.setEnvironment(QStringLiteral("AMBIENTE DE TESTE"));
    s.setCashierId(-1);
    s.setIdXml(555);
    s.setTotalSales(150.0);
}

} // namespace

class TestSessionStore : public QObject
{
    Q_OBJECT
private slots:
    void survivesRestart()
    {
        QTemporaryDir dir;
        {
            auto first = openStore(dir);
            fillSession(*first);
        } // the destructor saves
        auto s = openStore(dir);
        QCOMPARE(s->authToken(), kToken);
        QCOMPARE(s->companyId(), 7);
        QCOMPARE(s->company(), company(7, QStringLiteral("Unidade Centro")));
        QCOMPARE(s->companies().size(), 2);
        QCOMPARE(s->companies().at(1).toObject(), companyJson(9, QStringLiteral("Unidade Sul")));
        QCOMPARE(s->operatorId(), 42);
        QCOMPARE(s->operatorName(), QStringLiteral("Joana Araújo"));
        QVERIFY(s->contains(QStringLiteral("operatorPhoto")));
        QCOMPARE(s->operatorPhoto(), std::nullopt);
        QCOMPARE(s->pickupId(), 11);
        QCOMPARE(s->complementId(), 12);
        QCOMPARE(s->defaultAccountId(), 13);
        QCOMPARE(s->professionals(), professionalsFixture());
        QCOMPARE(s->environment(), QStringLiteral("AMBIENTE DE TESTE"));
        QCOMPARE(s->cashierId(), -1);
        QCOMPARE(s->idXml(), 555);
        QCOMPARE(s->totalSales(), 150.0);
    }

    void recordsReadBackAsWritten()
    {
        QTemporaryDir dir;
        auto s = openStore(dir);
        Company c = company(7, QStringLiteral("Unidade Centro"));
        c.fullAddress = QStringLiteral("Rua A, 1");
        c.phoneNumber = QStringLiteral("11 5555-0000");
        QStringList seen;
        const auto listener = connect(s.get(), &SessionStore::changed, this, [&](const QString &key) {
            if (key == QLatin1String("company"))
                seen << s->company().value_or(Company()).fullAddress.value_or(QString()); // listeners see the record already
        });
        s->setCompany(c);
        disconnect(listener);
        QCOMPARE(seen, QStringList{QStringLiteral("Rua A, 1")});
        // During the run: that very record. On disk: its written form, which leaves the
        // address and phone out.
        QCOMPARE(s->company(), c);
        QCOMPARE(s->node(QStringLiteral("company")).toJson(), c.toJson().toJson());
        s->flush();
        auto restarted = openStore(dir);
        QCOMPARE(restarted->company(), Company::fromJson(c.toJson().toJsonValue()));
        QCOMPARE(restarted->company()->fullAddress, std::nullopt);

        // A generic write replaces the record; an unreadable value reads as none.
        s->setValue(QStringLiteral("company"), JsonNode::object({{"id", "not a number"}}));
        QCOMPARE(s->company(), std::nullopt);
        s->setValue(QStringLiteral("professionals"), JsonNode::array({JsonNode::object({{"id", 5}})}));
        QCOMPARE(s->professionals().size(), 1);
        QCOMPARE(s->professionals().first().id, 5);
        s->setValue(QStringLiteral("professionals"), JsonNode("x"));
        QVERIFY(s->professionals().isEmpty());
    }

    void selectingACompany_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("selected"); // the name of "company" afterwards
        QTest::newRow("first with that id") << qint64(9) << QStringLiteral("Sul");
        QTest::newRow("no such company keeps the old one") << qint64(99) << QStringLiteral("Antiga");
        QTest::newRow("an unreadable entry is skipped") << qint64(12) << QStringLiteral("Doze");
    }
    void selectingACompany()
    {
        QFETCH(qint64, id);
        QFETCH(QString, selected);
        SessionStore s;
        s.setCompany(company(1, QStringLiteral("Antiga")));
        s.setCompanies(QJsonArray{
            companyJson(7, QStringLiteral("Centro")), companyJson(9, QStringLiteral("Sul")),
            companyJson(9, QStringLiteral("Sul repetida")),
            QJsonObject{{QStringLiteral("id"), 12}, {QStringLiteral("name"), 12}},
            companyJson(12, QStringLiteral("Doze"))});
        QStringList order;
        connect(&s, &SessionStore::changed, this, [&](const QString &key) { order << key; });
        s.setCompanyIdAndSelect(id);
        QCOMPARE(s.companyId(), id);
        QCOMPARE(s.company()->name, selected);
        const QStringList expected = id == 99 ? QStringList{QStringLiteral("companyId")}
                                              : QStringList{QStringLiteral("companyId"), QStringLiteral("company")};
        QCOMPARE(order, expected);
    }

    void valuesKeepTheirJsonTypes_data()
    {
        QTest::addColumn<JsonNode>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("text") << JsonNode("ação \"1\"") << QByteArray("\"ação \\\"1\\\"\"");
        QTest::newRow("integer") << JsonNode(qint64(9007199254740993)) << QByteArray("9007199254740993");
        QTest::newRow("integral number stays a number") << JsonNode(150.0) << QByteArray("150.0");
        QTest::newRow("number") << JsonNode(0.1 * 3) << QByteArray("0.30000000000000004");
        QTest::newRow("boolean") << JsonNode(false) << QByteArray("false");
        QTest::newRow("null") << JsonNode() << QByteArray("null");
        QTest::newRow("list") << JsonNode::array({1, 2.5, "x", JsonNode::array({})}) << QByteArray(R"([1,2.5,"x",[]])");
        QTest::newRow("object keeps its order")
            << JsonNode::object({{"z", 1}, {"a", 2.0}, {"m", JsonNode::object({{"y", true}, {"b", nullptr}})}})
            << QByteArray(R"({"z":1,"a":2.0,"m":{"y":true,"b":null}})");
    }
    void valuesKeepTheirJsonTypes()
    {
        QFETCH(JsonNode, value);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        openStore(dir)->setValue(QStringLiteral("k"), value);
        auto s = openStore(dir);
        QCOMPARE(s->node(QStringLiteral("k")).toJson(), written);
        QVERIFY(s->node(QStringLiteral("k")) == value);
    }

    void fileHoldsNoSecretInClear()
    {
        QTemporaryDir dir;
        auto s = openStore(dir);
        fillSession(*s);
        s->flush();
        const QByteArray bytes = fileBytes(storePath(dir));
        QVERIFY(bytes.size() > 100);
        const QStringList secrets{kToken, QStringLiteral("SIGNAC-SECRET"), QStringLiteral("ACTIVATION-SECRET"),
                                  QStringLiteral("CSC-SECRET"), QStringLiteral("authToken"), QStringLiteral("Unidade")};
        for (const QString &secret : secrets) {
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(secret));
            QVERIFY2(!bytes.contains(secret.toLatin1().toBase64()), qPrintable(secret));
        }
        QVERIFY(!bytes.contains(fileBytes(keyPath(dir)))); // nor the key itself
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(storePath(dir)).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    void unreadableFileIsSetAside_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("truncated") << 0;
        QTest::newRow("garbage") << 1;
        QTest::newRow("empty") << 2;
        QTest::newRow("one byte flipped") << 3;
        QTest::newRow("written under another key") << 4;
        QTest::newRow("newer format version") << 5;
    }
    void unreadableFileIsSetAside()
    {
        QFETCH(int, damage);
        QTemporaryDir dir;
        openStore(dir)->setAuthToken(kToken);
        QByteArray bytes = fileBytes(storePath(dir));
        QVERIFY(!bytes.isEmpty());
        switch (damage) {
        case 0: bytes.truncate(bytes.size() / 2); break;
        case 1: bytes = QByteArrayLiteral("{\"authToken\":\"x\"}\n\x00\xff garbage"); break;
        case 2: bytes.clear(); break;
        case 3: bytes[bytes.size() - 20] = char(bytes.at(bytes.size() - 20) ^ 0x01); break;
        case 4: QVERIFY(QFile::remove(keyPath(dir))); break; // a new key is made on open
        case 5: bytes[4] = 0x02; break;
        }
        if (damage != 4)
            writeFile(storePath(dir), bytes);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is unreadable .*kept as .*session\\.store\\.bad-")));
        auto s = openStore(dir);
        QCOMPARE(s->authToken(), std::nullopt);
        QVERIFY(!QFile::exists(storePath(dir)));
        const QStringList aside = setAsideFiles(dir);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileBytes(dir.filePath(aside.first())), bytes);

        // The session goes on and is saved anew, beside the kept file.
        s->setOperatorId(5);
        s.reset();
        QCOMPARE(openStore(dir)->operatorId(), 5);
        QCOMPARE(setAsideFiles(dir), aside);
    }

    void failedSaveKeepsPreviousFile()
    {
        QTemporaryDir dir;
        auto s = openStore(dir);
        s->setAuthToken(kToken);
        s->flush();
        const QByteArray before = fileBytes(storePath(dir));

        // The file system refuses the write half way: a limit on file size, which holds even
        // for root, and the file grows well past it.
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = rlim_t(before.size() + 4096);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot save")));
        s->setOperatorName(QString(200000, QLatin1Char('x')));
        s->flush();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);

        QCOMPARE(fileBytes(storePath(dir)), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // the store and its key, no leftovers
        QCOMPARE(openStore(dir)->operatorName(), std::nullopt);

        // What failed to save is still pending and goes out with the next save.
        s->flush();
        QCOMPARE(openStore(dir)->operatorName()->size(), 200000);
    }

    void staleTempFileIsHarmless()
    {
        // A save killed before its rename leaves a temporary file beside the store.
        QTemporaryDir dir;
        openStore(dir)->setIdXml(77);
        writeFile(storePath(dir) + QStringLiteral(".Xa12Bc"), QByteArrayLiteral("BQSS\x01 half"));
        auto s = openStore(dir);
        QCOMPARE(s->idXml(), 77);
        QVERIFY(setAsideFiles(dir).isEmpty());
        s->setIdXml(78);
        s->flush();
        QCOMPARE(openStore(dir)->idXml(), 78);
    }

    void writesAreDebounced()
    {
        QTemporaryDir dir;
        auto s = openStore(dir);
        QSignalSpy saves(s.get(), &SessionStore::saved);
        for (int i = 0; i < 500; ++i)
            s->setCashierId(i);
        // The writers did not wait for any save; memory already holds the last value.
        QCOMPARE(saves.count(), 0);
        QVERIFY(!QFile::exists(storePath(dir)));
        QCOMPARE(s->cashierId(), 499);

        QVERIFY(saves.wait(5000));
        QTest::qWait(3 * SessionStore::kSaveDelayMs);
        QCOMPARE(saves.count(), 1);
        QCOMPARE(openStore(dir)->cashierId(), 499);

        s->flush(); // nothing new: no second write
        QCOMPARE(saves.count(), 1);
    }

    void writesBeforeLoadWinOverTheFile()
    {
        QTemporaryDir dir;
        {
            auto first = openStore(dir);
            first->setAuthToken(QStringLiteral("old"));
            first->setCompanyId(1);
        }
        auto s = openStore(dir, false);
        s->setAuthToken(QStringLiteral("new"));
        QTest::qWait(2 * SessionStore::kSaveDelayMs); // no save may happen before the file is read
        QCOMPARE(openStore(dir)->companyId(), 1);
        QCoro::waitFor(s->load());
        QCOMPARE(s->authToken(), QStringLiteral("new"));
        QCOMPARE(s->companyId(), 1);
        s.reset();
        auto again = openStore(dir);
        QCOMPARE(again->authToken(), QStringLiteral("new"));
        QCOMPARE(again->companyId(), 1);
    }

    void keyFileIsUserOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/session.key"));
        KeyringStoreKeyProvider provider(path, KeyringStoreKeyProvider::Source::KeyFile);
        const auto key = fetchKey(provider);
        QVERIFY(key && key->ok());
        QCOMPARE(provider.source(), KeyringStoreKeyProvider::Source::KeyFile);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(fileBytes(path), QByteArray(reinterpret_cast<const char *>(key->bytes.data()), 32));

        // Later runs get the same key, and a file opened up by someone is closed again.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        KeyringStoreKeyProvider later(path, KeyringStoreKeyProvider::Source::KeyFile);
        QCOMPARE(fetchKey(later)->bytes, key->bytes);
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    void keyringKeepsTheKey()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("No session bus, so no keyring: run the tests through scripts/test-env, which starts "
                  "a session bus with an unlocked gnome-keyring");
        QTemporaryDir dir;
        const QString entry = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString migrated = entry + QStringLiteral("-migrated");
        const auto cleanup = qScopeGuard([&] {
            for (const QString &name : {entry, migrated}) {
                auto *job = new QKeychain::DeletePasswordJob(KeyringStoreKeyProvider::kServiceName);
                job->setKey(name);
                QSignalSpy done(job, &QKeychain::Job::finished);
                job->start();
                done.wait(5000);
            }
        });

        KeyringStoreKeyProvider first(keyPath(dir), KeyringStoreKeyProvider::Source::Keyring, entry);
        const auto key = fetchKey(first);
        QVERIFY(key);
        QVERIFY2(key->ok(), key->error.c_str());
        QCOMPARE(first.source(), KeyringStoreKeyProvider::Source::Keyring);
        QVERIFY(!QFile::exists(keyPath(dir)));

        KeyringStoreKeyProvider second(keyPath(dir), KeyringStoreKeyProvider::Source::Keyring, entry);
        QCOMPARE(fetchKey(second)->bytes, key->bytes);
        QCOMPARE(second.source(), KeyringStoreKeyProvider::Source::Keyring);

        // A store written while the key had to live in the file is still readable once the
        // keyring works: its key moves into the keyring and the file goes.
        {
            auto s = openStore(dir);
            s->setAuthToken(kToken);
        }
        const QByteArray fileKey = fileBytes(keyPath(dir));
        QCOMPARE(fileKey.size(), 32);
        SessionStore s(storePath(dir), std::make_unique<KeyringStoreKeyProvider>(
                                           keyPath(dir), KeyringStoreKeyProvider::Source::Keyring, migrated));
        QCoro::waitFor(s.load());
        QCOMPARE(s.authToken(), kToken);
        QVERIFY(!QFile::exists(keyPath(dir)));
        KeyringStoreKeyProvider third(keyPath(dir), KeyringStoreKeyProvider::Source::Keyring, migrated);
        QCOMPARE(fetchKey(third)->bytes, std::vector<unsigned char>(fileKey.cbegin(), fileKey.cend()));
    }

    void noKeyringFallsBackToKeyFile()
    {
        // QtKeychain's bus connection lives as long as the process: the case runs in a child
        // of this test whose session bus address leads nowhere.
        const QByteArray deadBus = "unix:path=/nonexistent/brisqa-no-bus";
        if (qgetenv("DBUS_SESSION_BUS_ADDRESS") != deadBus) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(deadBus));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("noKeyringFallsBackToKeyFile")});
            QVERIFY(child.waitForFinished(30000));
            const QByteArray out = child.readAll();
            QVERIFY2(child.exitCode() == 0 && out.contains("PASS   : TestSessionStore::noKeyringFallsBackToKeyFile()"),
                     out.constData());
            return;
        }
        QTemporaryDir dir;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
            "^Session store: no keyring service \\(.+\\); its key is kept in .*session\\.key, readable only by this user$")));
        KeyringStoreKeyProvider provider(keyPath(dir));
        const auto key = fetchKey(provider);
        QVERIFY(key && key->ok());
        QCOMPARE(provider.source(), KeyringStoreKeyProvider::Source::KeyFile);
        QCOMPARE(QFile::permissions(keyPath(dir)) & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        KeyringStoreKeyProvider again(keyPath(dir));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no keyring service")));
        QCOMPARE(fetchKey(again)->bytes, key->bytes);
    }

    void keyringFailingForOneRunLosesNothing()
    {
        QTemporaryDir dir;
        auto keyring = std::make_shared<KeyringState>();
        openWithKeyring(dir, keyring)->setAuthToken(kToken);
        const QByteArray stored = fileBytes(storePath(dir));
        QVERIFY(!stored.isEmpty());
        QCOMPARE(keyring->entries.size(), 1);

        // The keyring is there but fails this run: no key, the session lives in memory only,
        // and neither the store nor a key file is touched.
        keyring->readsAnswer = platform::Keyring::Status::Failed;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no key for .*memory only")));
        {
            auto s = openWithKeyring(dir, keyring);
            QCOMPARE(s->authToken(), std::nullopt);
            s->setAuthToken(QStringLiteral("written while the keyring failed"));
            s->flush();
            QCOMPARE(s->authToken(), QStringLiteral("written while the keyring failed"));
        }
        QCOMPARE(fileBytes(storePath(dir)), stored);
        QVERIFY(!QFile::exists(keyPath(dir)));
        QVERIFY(setAsideFiles(dir).isEmpty());

        // Back again: the token written before is read.
        keyring->readsAnswer = platform::Keyring::Status::Ok;
        QCOMPARE(openWithKeyring(dir, keyring)->authToken(), kToken);
        QVERIFY(setAsideFiles(dir).isEmpty());
    }

    void newKeyIsUsedOnlyOnceKept()
    {
        // No entry yet and the keyring refuses the new one: a key kept nowhere would lose the
        // session at the next start, so this run goes without.
        QTemporaryDir dir;
        auto keyring = std::make_shared<KeyringState>();
        keyring->writesAnswer = platform::Keyring::Status::Failed;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot keep a new key in the keyring")));
        openWithKeyring(dir, keyring)->setAuthToken(kToken);
        QVERIFY(!QFile::exists(storePath(dir)));
        QVERIFY(!QFile::exists(keyPath(dir)));
        QVERIFY(keyring->entries.isEmpty());
    }

    void keyFileOfARunWithoutKeyringMovesIntoIt_data()
    {
        QTest::addColumn<bool>("keyringHasAnotherKey"); // an entry from before the run without keyring
        QTest::newRow("keyring empty") << false;
        QTest::newRow("keyring holds another key") << true;
    }
    void keyFileOfARunWithoutKeyringMovesIntoIt()
    {
        QFETCH(bool, keyringHasAnotherKey);
        QTemporaryDir dir;
        auto keyring = std::make_shared<KeyringState>();
        if (keyringHasAnotherKey)
            keyring->entries.insert(kEntry, QByteArray(32, 'k'));

        // Only where there is no keyring service at all does the key go to the file.
        keyring->readsAnswer = platform::Keyring::Status::NoService;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no keyring service .*session\\.key")));
        openWithKeyring(dir, keyring)->setAuthToken(kToken);
        const QByteArray fileKey = fileBytes(keyPath(dir));
        QCOMPARE(fileKey.size(), 32);

        // The keyring is back, but moving the key into it fails once: the file stays.
        keyring->readsAnswer = platform::Keyring::Status::Ok;
        keyring->writesAnswer = platform::Keyring::Status::Failed;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot move the key .* into the keyring")));
        QCOMPARE(openWithKeyring(dir, keyring)->authToken(), kToken);
        QCOMPARE(fileBytes(keyPath(dir)), fileKey);

        keyring->writesAnswer = platform::Keyring::Status::Ok;
        QCOMPARE(openWithKeyring(dir, keyring)->authToken(), kToken);
        QVERIFY(!QFile::exists(keyPath(dir)));
        QCOMPARE(keyring->entries.value(kEntry), fileKey);
        QCOMPARE(openWithKeyring(dir, keyring)->authToken(), kToken);
        QVERIFY(setAsideFiles(dir).isEmpty());
    }

    void leftoverKeyFileThatReadsNothingGoes()
    {
        QTemporaryDir dir;
        auto keyring = std::make_shared<KeyringState>();
        openWithKeyring(dir, keyring)->setAuthToken(kToken);
        writeFile(keyPath(dir), QByteArray(32, 'f'));
        QCOMPARE(openWithKeyring(dir, keyring)->authToken(), kToken);
        QVERIFY(!QFile::exists(keyPath(dir)));
        QVERIFY(setAsideFiles(dir).isEmpty());
    }

    void storeNoKeyReadsIsSetAsideOnce()
    {
        QTemporaryDir dir;
        auto keyring = std::make_shared<KeyringState>();
        keyring->entries.insert(kEntry, QByteArray(32, 'k'));
        openStore(dir)->setAuthToken(kToken);  // under the key file's key
        writeFile(keyPath(dir), QByteArray(32, 'f')); // which is lost

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is unreadable .*keys tried: 2.*kept as")));
        auto s = openWithKeyring(dir, keyring);
        QCOMPARE(s->authToken(), std::nullopt);
        s->setOperatorId(5);
        s.reset();
        QCOMPARE(setAsideFiles(dir).size(), 1);
        // The new store is read by the next run, not set aside again.
        QCOMPARE(openWithKeyring(dir, keyring)->operatorId(), 5);
        QCOMPARE(setAsideFiles(dir).size(), 1);
        QVERIFY(!QFile::exists(keyPath(dir)));
    }

    void inMemoryStoreWritesNothing()
    {
        QStandardPaths::setTestModeEnabled(true);
        const QDir appData(QFileInfo(SessionStore::defaultFilePath()).absolutePath());
        if (appData.exists())
            QVERIFY(QDir(appData).removeRecursively());
        SessionStore s;
        QSignalSpy saves(&s, &SessionStore::saved);
        s.setAuthToken(kToken);
        QCoro::waitFor(s.load());
        s.flush();
        QTest::qWait(2 * SessionStore::kSaveDelayMs);
        QCOMPARE(saves.count(), 0);
        QCOMPARE(s.authToken(), kToken);
        QVERIFY(!appData.exists());
    }
};

QTEST_GUILESS_MAIN(TestSessionStore)
#include "test_session_store.moc"
