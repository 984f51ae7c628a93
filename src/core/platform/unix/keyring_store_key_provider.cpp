#include "platform/unix/keyring_store_key_provider.h"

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
    OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    return key;
}

} // namespace

KeyringStoreKeyProvider::KeyringStoreKeyProvider(QString keyFilePath, Source preferred, QString entryName)
    : m_keyFilePath(std::move(keyFilePath))
    , m_preferred(preferred)
    , m_entryName(std::move(entryName))
{
}

KeyringStoreKeyProvider::~KeyringStoreKeyProvider() = default;

void KeyringStoreKeyProvider::fetchKey(Done done)
{
    if (m_preferred == Source::KeyFile) {
        useKeyFile(QString(), std::move(done));
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(kServiceName, &m_context);
    job->setKey(m_entryName);
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, &m_context, [this, job, done = std::move(done)]() mutable {
        QByteArray stored = job->binaryData();
        const QKeychain::Error error = job->error();
        if (error == QKeychain::NoError && stored.size() == qsizetype(kStoreKeySize)) {
            m_source = Source::Keyring;
            StoreKey key;
            key.bytes = toVector(stored);
            OPENSSL_cleanse(stored.data(), size_t(stored.size()));
            done(std::move(key));
            return;
        }
        if (!stored.isEmpty())
            OPENSSL_cleanse(stored.data(), size_t(stored.size()));
        if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) {
            // First run with a working keyring (or an unusable entry): bring the key of an
            // earlier fallback file over, or make a new one.
            std::vector<unsigned char> key = readKeyFile(m_keyFilePath);
            const bool fromKeyFile = !key.empty();
            if (!fromKeyFile)
                key = randomKey();
            if (key.empty()) {
                done(failure(QStringLiteral("no random source for a new key")));
                return;
            }
            storeInKeyring(std::move(key), fromKeyFile, std::move(done));
            return;
        }
        useKeyFile(job->errorString(), std::move(done));
    });
    job->start();
}

void KeyringStoreKeyProvider::storeInKeyring(std::vector<unsigned char> key, bool fromKeyFile, Done done)
{
    auto *job = new QKeychain::WritePasswordJob(kServiceName, &m_context);
    job->setKey(m_entryName);
    job->setAutoDelete(true);
    QByteArray data(reinterpret_cast<const char *>(key.data()), qsizetype(key.size()));
    job->setBinaryData(data);
    OPENSSL_cleanse(data.data(), size_t(data.size()));
    QObject::connect(job, &QKeychain::Job::finished, &m_context,
                     [this, job, fromKeyFile, key = std::move(key), done = std::move(done)]() mutable {
        if (job->error() != QKeychain::NoError) {
            OPENSSL_cleanse(key.data(), key.size());
            useKeyFile(job->errorString(), std::move(done));
            return;
        }
        if (fromKeyFile)
            QFile::remove(m_keyFilePath);
        m_source = Source::Keyring;
        StoreKey result;
        result.bytes = std::move(key);
        done(std::move(result));
    });
    job->start();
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
        OPENSSL_cleanse(key.bytes.data(), key.bytes.size());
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
