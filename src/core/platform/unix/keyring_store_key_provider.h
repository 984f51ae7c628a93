#pragma once

#include "platform/store_key_provider.h"

#include <QObject>
#include <QString>

namespace brisqa::platform {

// The store key in the user's keyring (Secret Service, through QtKeychain), under the service
// "Brisqa PDV". Where no keyring service answers, the key lives in a file that only the user can
// read, and one diagnostic line says so. A key left in that file by an earlier run moves into the
// keyring once the keyring works.
class KeyringStoreKeyProvider final : public StoreKeyProvider
{
public:
    enum class Source { Keyring, KeyFile };

    static const QString kServiceName;
    static const QString kDefaultEntryName;

    // keyFilePath: the fallback file. preferred KeyFile skips the keyring altogether.
    // entryName: the keyring entry's name under the service.
    explicit KeyringStoreKeyProvider(QString keyFilePath, Source preferred = Source::Keyring,
                                     QString entryName = kDefaultEntryName);
    ~KeyringStoreKeyProvider() override;

    void fetchKey(std::function<void(StoreKey)> done) override;

    // Where the last key handed out came from.
    Source source() const { return m_source; }

private:
    using Done = std::function<void(StoreKey)>;
    void storeInKeyring(std::vector<unsigned char> key, bool fromKeyFile, Done done);
    void useKeyFile(const QString &why, Done done);

    QString m_keyFilePath;
    Source m_preferred;
    QString m_entryName;
    Source m_source = Source::Keyring;
    QObject m_context; // receives the keyring jobs' answers; gone with the provider
};

} // namespace brisqa::platform
