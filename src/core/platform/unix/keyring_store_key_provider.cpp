#include "platform/unix/keyring_store_key_provider.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <qt6keychain/keychain.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brisqa::platform {

const QString KeyringStoreKeyProvider::kServiceName = QStringLiteral("Brisqa PDV");
const QString KeyringStoreKeyProvider::kDefaultEntryName = QStringLiteral("session-store-key");

namespace {

StoreKey failure(const QString &why)
{
    StoreKey k;
    k.error = why.toStdString();
    return k;
}

std::vector<unsigned char> toVector(const QByteArray &bytes)
{
    return std::vector<unsigned char>(bytes.cbegin(), bytes.cend());
}

QByteArray toBytes(const std::vector<unsigned char> &key)
{
    return QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(key.size()));
}

void cleanse(std::vector<unsigned char> &key)
{
    if (!key.empty())
        OPENSSL_cleanse(key.data(), key.size());
    key.clear();
}

void cleanse(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

std::vector<unsigned char> randomKey()
{
    std::vector<unsigned char> key(kStoreKeySize);
    if (RAND_bytes(key.data(), int(key.size())) != 1)
        key.clear();
    return key;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Writes the key to path through a user-only temporary file and a rename, so that the file is
// never readable by others and never half written.
QString writeKeyFile(const QString &path, const std::vector<unsigned char> &key)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return QStringLiteral("cannot create %1").arg(dir);
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".tmp";
    ::unlink(temp.constData());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return QStringLiteral("cannot create %1: %2").arg(QFile::decodeName(temp), errnoText());
    const bool written = ::write(fd, key.data(), key.size()) == ssize_t(key.size()) && ::fsync(fd) == 0;
    const QString writeError = written ? QString() : errnoText();
    ::close(fd);
    if (!written || ::rename(temp.constData(), target.constData()) != 0) {
        const QString why = written ? errnoText() : writeError;
        ::unlink(temp.constData());
        return QStringLiteral("cannot write %1: %2").arg(path, why);
    }
    return {};
}

// The key kept in the file, or nothing when the file is missing or holds no key.
std::vector<unsigned char> readKeyFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.read(kStoreKeySize + 1);
    std::vector<unsigned char> key;
    if (bytes.size() == qsizetype(kStoreKeySize))
        key = toVector(bytes);
    cleanse(bytes);
    return key;
}

// Whether the session bus offers a keyring at all: running, or started on demand. Asked only
// after the keyring failed, to tell "there is none" from "it failed this time"; a bus that does
// not answer the question counts as a keyring that failed.
bool keyringServiceMissing()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return true;
    const QStringList names{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
                            QStringLiteral("org.kde.kwalletd5"), QStringLiteral("org.kde.kwalletd")};
    for (const QString &name : names) {
        const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(name);
        if (!registered.isValid() || registered.value())
            return false;
    }
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    if (!activatable.isValid())
        return false;
    for (const QString &name : names)
        if (activatable.value().contains(name))
            return false;
    return true;
}

class SecretServiceKeyring final : public Keyring
{
public:
    explicit SecretServiceKeyring(QString service) : m_service(std::move(service)) {}

    void read(const QString &entry, Done done) override
    {
        auto *job = new QKeychain::ReadPasswordJob(m_service, &m_context);
        job->setKey(entry);
        job->setAutoDelete(true);
        QObject::connect(job, &QKeychain::Job::finished, &m_context, [job, done = std::move(done)] {
            Answer answer = answerOf(*job);
            if (answer.status == Status::Ok)
                answer.data = job->binaryData();
            done(std::move(answer));
        });
        job->start();
    }

    void write(const QString &entry, const QByteArray &data, Done done) override
    {
        auto *job = new QKeychain::WritePasswordJob(m_service, &m_context);
        job->setKey(entry);
        job->setAutoDelete(true);
        job->setBinaryData(data);
        QObject::connect(job, &QKeychain::Job::finished, &m_context,
                         [job, done = std::move(done)] { done(answerOf(*job)); });
        job->start();
    }

private:
    static Answer answerOf(const QKeychain::Job &job)
    {
        Answer answer;
        switch (job.error()) {
        case QKeychain::NoError:
            answer.status = Status::Ok;
            return answer;
        case QKeychain::EntryNotFound:
            answer.status = Status::NotFound;
            break;
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            answer.status = Status::NoService;
            break;
        default:
            // The Secret Service backend reports a missing bus or daemon as "other error", like
            // any passing failure; the bus itself says which it is.
            answer.status = keyringServiceMissing() ? Status::NoService : Status::Failed;
            break;
        }
        answer.error = job.errorString();
        return answer;
    }

    QString m_service;
    QObject m_context; // receives the jobs' answers; gone with the keyring
};

} // namespace

std::unique_ptr<Keyring> Keyring::secretService(const QString &serviceName)
{
    return std::make_unique<SecretServiceKeyring>(serviceName);
}

KeyringStoreKeyProvider::KeyringStoreKeyProvider(QString keyFilePath, Source preferred, QString entryName,
                                                 std::unique_ptr<Keyring> keyring)
    : m_keyFilePath(std::move(keyFilePath))
    , m_preferred(preferred)
    , m_entryName(std::move(entryName))
    , m_keyring(keyring ? std::move(keyring) : Keyring::secretService(kServiceName))
{
}

KeyringStoreKeyProvider::~KeyringStoreKeyProvider()
{
    if (m_keyringKey)
        cleanse(*m_keyringKey);
}

void KeyringStoreKeyProvider::fetchKey(Done done)
{
    if (m_preferred == Source::KeyFile) {
        useKeyFile(QString(), std::move(done));
        return;
    }
    m_keyring->read(m_entryName, [this, done = std::move(done)](Keyring::Answer answer) mutable {
        if (answer.status == Keyring::Status::NoService) {
            useKeyFile(answer.error, std::move(done));
            return;
        }
        if (answer.status == Keyring::Status::Failed) {
            // The keyring is there but did not answer: a new key now would cost the session
            // kept under the old one, and so would the key file. This run goes without.
            done(failure(QStringLiteral("the keyring did not answer (%1)").arg(answer.error)));
            return;
        }
        m_source = Source::Keyring;
        std::vector<unsigned char> fileKey = readKeyFile(m_keyFilePath);
        if (answer.status == Keyring::Status::Ok && answer.data.size() == qsizetype(kStoreKeySize)) {
            StoreKey key;
            key.bytes = toVector(answer.data);
            m_keyringKey = key.bytes;
            if (!fileKey.empty() && fileKey != key.bytes)
                key.others.push_back(std::move(fileKey));
            cleanse(answer.data);
            done(std::move(key));
            return;
        }
        cleanse(answer.data);
        // No usable entry yet. A key file of an earlier run without keyring is the key; it
        // moves into the keyring once the store has read with it (confirmKey).
        if (!fileKey.empty()) {
            StoreKey key;
            key.bytes = std::move(fileKey);
            done(std::move(key));
            return;
        }
        storeNewKey(std::move(done));
    });
}

void KeyringStoreKeyProvider::storeNewKey(Done done)
{
    std::vector<unsigned char> key = randomKey();
    if (key.empty()) {
        done(failure(QStringLiteral("no random source for a new key")));
        return;
    }
    QByteArray data = toBytes(key);
    auto stored = [this, key = std::move(key), done = std::move(done)](Keyring::Answer answer) mutable {
        if (answer.status != Keyring::Status::Ok) {
            cleanse(key);
            if (answer.status == Keyring::Status::NoService)
                useKeyFile(answer.error, std::move(done));
            else // a key that is kept nowhere would lose the session at the next start
                done(failure(QStringLiteral("cannot keep a new key in the keyring (%1)").arg(answer.error)));
            return;
        }
        m_keyringKey = key;
        StoreKey result;
        result.bytes = std::move(key);
        done(std::move(result));
    };
    m_keyring->write(m_entryName, data, std::move(stored));
    cleanse(data);
}

void KeyringStoreKeyProvider::confirmKey(const std::vector<unsigned char> &key, std::function<void()> done)
{
    if (m_source != Source::Keyring || key.size() != kStoreKeySize) {
        done();
        return;
    }
    if (m_keyringKey == key) {
        // The keyring's key reads the store: a key file beside it is a leftover.
        if (QFileInfo::exists(m_keyFilePath))
            QFile::remove(m_keyFilePath);
        done();
        return;
    }
    QByteArray data = toBytes(key);
    m_keyring->write(m_entryName, data, [this, key = key, done = std::move(done)](Keyring::Answer answer) mutable {
        if (answer.status == Keyring::Status::Ok) {
            m_keyringKey = key;
            std::vector<unsigned char> fileKey = readKeyFile(m_keyFilePath);
            if (fileKey == key)
                QFile::remove(m_keyFilePath);
            cleanse(fileKey);
        } else {
            qWarning("Session store: cannot move the key of %s into the keyring (%s); the file stays for a "
                     "later run", qUtf8Printable(m_keyFilePath), qUtf8Printable(answer.error));
        }
        cleanse(key);
        done();
    });
    cleanse(data);
}

void KeyringStoreKeyProvider::useKeyFile(const QString &why, Done done)
{
    m_source = Source::KeyFile;
    if (!why.isEmpty())
        qWarning("Session store: no keyring service (%s); its key is kept in %s, readable only by this user",
                 qUtf8Printable(why), qUtf8Printable(m_keyFilePath));
    StoreKey key;
    key.bytes = readKeyFile(m_keyFilePath);
    if (key.ok()) {
        // Whatever made the file, only its owner reads it.
        ::chmod(QFile::encodeName(m_keyFilePath).constData(), S_IRUSR | S_IWUSR);
        done(std::move(key));
        return;
    }
    key.bytes = randomKey();
    if (!key.ok()) {
        done(failure(QStringLiteral("no random source for a new key")));
        return;
    }
    const QString error = writeKeyFile(m_keyFilePath, key.bytes);
    if (!error.isEmpty()) {
        cleanse(key.bytes);
        done(failure(error));
        return;
    }
    done(std::move(key));
}

std::unique_ptr<StoreKeyProvider> createStoreKeyProvider(const std::string &appDataDir)
{
    const QString dir = QString::fromStdString(appDataDir);
    return std::make_unique<KeyringStoreKeyProvider>(QDir(dir).filePath(QStringLiteral("session.key")));
}

} // namespace brisqa::platform
