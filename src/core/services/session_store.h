#pragma once

#include "models/company.h"
#include "models/professional.h"
#include "services/json_node.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace brisqa {

namespace platform {
class StoreKeyProvider;
}

// The session kept between runs: token, company, operator, open cashier and a few ids.
// Loaded once at start; reads come from memory; a write changes memory at once and is saved
// in the background. No key is ever removed.
//
// Keys are the program's names ("authToken", "companyId", ...); the typed accessors below are
// the way the rest of the program reads and writes them.
//
// On disk the store is one file encrypted with AES-256-GCM under a key that the platform keeps
// for the user (platform/store_key_provider.h). Saves replace the file atomically: a save cut
// short leaves the previous file whole. A file that cannot be read (damaged, truncated, another
// key) is set aside as "<file>.bad-<UTC time>" and the session starts empty; every key the
// provider knows of is tried first. Without a key (the keyring failed this once) the run keeps
// its session in memory and leaves the files alone.
class SessionStore : public QObject
{
    Q_OBJECT
public:
    // How long after a write the save waits for more writes.
    static constexpr int kSaveDelayMs = 200;

    // A store in memory only: nothing is read or saved.
    explicit SessionStore(QObject *parent = nullptr);
    // The store kept in filePath, encrypted under the key of keyProvider. Call load() once
    // before anything reads it.
    SessionStore(const QString &filePath, std::unique_ptr<platform::StoreKeyProvider> keyProvider,
                 QObject *parent = nullptr);
    // Saves what is not saved yet.
    ~SessionStore() override;

    // The user's store: "session.store" in the per-user application-data folder, with this
    // platform's key provider.
    static std::unique_ptr<SessionStore> forCurrentUser();
    static QString defaultFilePath();

    // The store file's format, without the file: sealFile() makes the file's bytes of a
    // payload, the values as one CBOR map (empty when encryption fails); readFileBytes() reads
    // such bytes with the first of `keys` that opens them: either the values and the index of
    // that key, or why the bytes cannot be read.
    struct FileReading {
        QHash<QString, JsonNode> values;
        qsizetype keyIndex = 0;
        QString problem;       // empty when read
    };
    static QByteArray sealFile(const QByteArray &payload, const QByteArray &key);
    static FileReading readFileBytes(const QByteArray &content, const QList<QByteArray> &keys);

    // Reads the values saved by earlier runs. Values written before it ends win over the
    // file's. Does nothing on an in-memory store or when called again.
    QCoro::Task<void> load();
    // Saves now what is not saved yet (at exit; the debounced save does the same later).
    void flush();

    // Generic access: the value of a key (undefined when the key holds nothing).
    QJsonValue value(const QString &key) const;
    // The value exactly as written (key order, 150.0 apart from 150); null when absent.
    JsonNode node(const QString &key) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const JsonNode &value);

    // Typed accessors of the session keys.
    std::optional<QString> authToken() const;
    void setAuthToken(const QString &token);
    std::optional<qint64> companyId() const;
    void setCompanyId(qint64 id);
    // The company of the session: the very record written during this run, else the one read
    // from its written form; nothing when absent or unreadable.
    std::optional<Company> company() const;
    void setCompany(const Company &company);
    QJsonArray companies() const;                  // the company objects exactly as received
    void setCompanies(const QJsonArray &companies);
    // Selecting a company: writes "companyId" = id, then "company" = the first entry of
    // "companies" that reads as a Company with that id (nothing written for "company" when none
    // does). Sign-in's company dialog and the service's company change share it.
    void setCompanyIdAndSelect(qint64 id);
    std::optional<qint64> operatorId() const;
    void setOperatorId(std::optional<qint64> id);
    std::optional<QString> operatorName() const;
    void setOperatorName(const std::optional<QString> &name);
    std::optional<QString> operatorPhoto() const;
    void setOperatorPhoto(const std::optional<QString> &url);
    std::optional<qint64> pickupId() const;
    void setPickupId(std::optional<qint64> id);
    std::optional<qint64> complementId() const;
    void setComplementId(std::optional<qint64> id);
    std::optional<qint64> defaultAccountId() const;
    void setDefaultAccountId(std::optional<qint64> id);
    std::optional<QString> environment() const;
    void setEnvironment(const QString &label);
    std::optional<qint64> cashierId() const;       // -1 when no cashier is open
    void setCashierId(qint64 id);
    std::optional<qint64> idXml() const;
    void setIdXml(qint64 id);
    std::optional<double> totalSales() const;
    void setTotalSales(double total);
    // The professionals of the sign-in, kept as records like "company"; empty when absent
    // or unreadable.
    QList<Professional> professionals() const;
    void setProfessionals(const QList<Professional> &professionals);

signals:
    // A value changed in memory.
    void changed(const QString &key);
    // The file was written.
    void saved();

private:
    std::optional<qint64> integerValue(const QString &key) const;
    std::optional<QString> textValue(const QString &key) const;
    void store(const QString &key, const JsonNode &value);
    void scheduleSave();
    void save();
    // Reads the file with the first of keys that opens it. Answers the index of the key to go
    // on with (0 when there is no file or it was set aside), or nothing when this run must not
    // save (the file can be neither read nor moved aside).
    std::optional<qsizetype> readFile(const QList<QByteArray> &keys);
    std::optional<qsizetype> setAside(const QString &why);

    QHash<QString, JsonNode> m_values;
    // The records as typed values: set by their writers, or read from m_values on first use.
    mutable std::optional<std::optional<Company>> m_company;
    mutable std::optional<QList<Professional>> m_professionals;

    // Persistence; all empty for an in-memory store.
    QString m_filePath;
    std::unique_ptr<platform::StoreKeyProvider> m_keyProvider;
    QByteArray m_key;          // known once load() got it; no save happens before
    bool m_loadStarted = false;
    bool m_dirty = false;      // memory holds values the file lacks
    QTimer m_saveTimer;
};

} // namespace brisqa
