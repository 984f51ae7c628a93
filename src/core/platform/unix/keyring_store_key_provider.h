#pragma once

#include "platform/store_key_provider.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brisqa::platform {

// One secret entry per name in a keyring, read and written asynchronously.
class Keyring
{
public:
    enum class Status {
        Ok,
        NotFound,  // the keyring answered: no such entry
        NoService, // there is no keyring service at all on this session
        Failed,    // the service exists but did not answer this time (locked, timed out, refused)
    };
    struct Answer {
        Status status = Status::Failed;
        QByteArray data;   // the entry's bytes when a read succeeded
        QString error;     // why not, fit for the diagnostic output
    };
    using Done = std::function<void(Answer)>;

    virtual ~Keyring() = default;
    // Each calls done exactly once, possibly before returning; never after the keyring is gone.
    virtual void read(const QString &entry, Done done) = 0;
    virtual void write(const QString &entry, const QByteArray &data, Done done) = 0;

    // The user's keyring through the Secret Service (QtKeychain), under the given service name.
    static std::unique_ptr<Keyring> secretService(const QString &serviceName);
};

// The store key in the user's keyring under the service "Brisqa PDV". Only where there is no
// keyring service at all does the key live in a file that only the user can read, and one
// diagnostic line says so. A keyring that exists but fails this once hands out no key: the
// run keeps its session in memory and no file is touched.
//
// A key file left by a run without keyring is handed out beside the keyring's key (or as the
// key when the keyring has none), so that a store written under it is still read; once the
// store says which key reads it, that key is kept in the keyring and the file is deleted.
class KeyringStoreKeyProvider final : public StoreKeyProvider
{
public:
    enum class Source { Keyring, KeyFile };

    static const QString kServiceName;
    static const QString kDefaultEntryName;

    // keyFilePath: the fallback file. preferred KeyFile skips the keyring altogether.
    // entryName: the keyring entry's name under the service. keyring: the user's keyring when
    // null.
    explicit KeyringStoreKeyProvider(QString keyFilePath, Source preferred = Source::Keyring,
                                     QString entryName = kDefaultEntryName,
                                     std::unique_ptr<Keyring> keyring = nullptr);
    ~KeyringStoreKeyProvider() override;

    void fetchKey(std::function<void(StoreKey)> done) override;
    void confirmKey(const std::vector<unsigned char> &key, std::function<void()> done) override;

    // Where the last key handed out came from.
    Source source() const { return m_source; }

private:
    using Done = std::function<void(StoreKey)>;
    void storeNewKey(Done done);
    void useKeyFile(const QString &why, Done done);

    QString m_keyFilePath;
    Source m_preferred;
    QString m_entryName;
    std::unique_ptr<Keyring> m_keyring;
    Source m_source = Source::Keyring;
    std::optional<std::vector<unsigned char>> m_keyringKey; // what the keyring holds, once read
};

} // namespace brisqa::platform
