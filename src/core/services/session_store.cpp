/*
 * Holds session values in a hash and mirrors them to one encrypted file. A typed setter goes
 * through store(), which updates the hash, drops any typed copy of that key and marks the store
 * dirty; a timer or flush() then runs save(), which turns the hash into CBOR, seals it and
 * replaces the file. load() runs the other way: it fetches the candidate keys, lets readFile()
 * find one that opens the file, and merges the values into the hash. m_key gates saving: it stays
 * empty until load() has settled on a key, so earlier writes wait in memory.
 */
#include "services/session_store.h"

#include "services/aes_gcm.h"
#include "platform/store_key_provider.h"

#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <openssl/crypto.h>

#include <coroutine>
#include <functional>

namespace brisqa {

namespace {

// The file: this header (also authenticated as associated data), then what aesgcm::seal wrote
// of the values as one CBOR map. CBOR keeps what JSON text would lose on the way back: integers
// apart from numbers (150 and 150.0) and the key order of objects.
const QByteArray kFileHeader = QByteArrayLiteral("BQSS\x01");

// Overwrites the bytes before releasing them, with OPENSSL_cleanse because a plain memset just
// before a release may be optimized away. The non-const data() detaches first, so another
// QByteArray sharing these bytes keeps its contents.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void cleanse(std::vector<unsigned char> &bytes)
{
    if (!bytes.empty())
        OPENSSL_cleanse(bytes.data(), bytes.size());
    bytes.clear();
}

QByteArray toBytes(const std::vector<unsigned char> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// co_await on a call that answers through a callback: resumes with its answer, at once when it
// answers before returning.
template<typename T>
class CallbackAwaiter
{
public:
    using Start = std::function<void(std::function<void(T)>)>;
    explicit CallbackAwaiter(Start start) : m_start(std::move(start)) {}

    // Reports not ready every time, so that await_suspend() runs and makes the call.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        // The callback holds its own reference to the state, so the flags outlive this awaiter if
        // the callback is still kept somewhere after the coroutine is gone.
        auto state = m_state;
        m_start([state, handle](T answer) {
            state->answer = std::move(answer);
            state->answered = true;
            // While m_start is still running, the coroutine must not be resumed from inside its
            // own await_suspend(). The answer is only recorded then, and the return value below
            // lets the coroutine carry on. An answer that comes later finds inSuspend false and
            // resumes the handle itself. The flags are plain bools, so the answer has to arrive on
            // the awaiting thread.
            if (!state->inSuspend)
                handle.resume();
        });
        state->inSuspend = false;
        return !state->answered; // answered already: carry on without suspending
    }
    T await_resume() { return std::move(m_state->answer); }

private:
    struct State {
        T answer{};
        bool inSuspend = true;
        bool answered = false;
    };
    Start m_start;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// These texts are the keys inside the saved file. Changing one leaves the values of earlier runs
// under the old name, where the accessor no longer finds them.
const QString kAuthToken = QStringLiteral("authToken");
const QString kCompany = QStringLiteral("company");
const QString kProfessionals = QStringLiteral("professionals");
const QString kCompanyId = QStringLiteral("companyId");
const QString kCompanies = QStringLiteral("companies");
const QString kOperatorId = QStringLiteral("operatorId");
const QString kOperatorName = QStringLiteral("operatorName");
const QString kOperatorPhoto = QStringLiteral("operatorPhoto");
const QString kPickupId = QStringLiteral("pickupID");
const QString kComplementId = QStringLiteral("complementID");
const QString kDefaultAccountId = QStringLiteral("defaultAccountId");
const QString kEnvironment = QStringLiteral("environment");
const QString kCashierId = QStringLiteral("cashierID");
const QString kIdXml = QStringLiteral("idXML");
const QString kTotalSales = QStringLiteral("totalSales");
} // namespace

SessionStore::SessionStore(QObject *parent)
    : QObject(parent)
{
}

SessionStore::SessionStore(const QString &filePath, std::unique_ptr<platform::StoreKeyProvider> keyProvider,
                           QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_keyProvider(std::move(keyProvider))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &SessionStore::save);
}

// The flush has to come before the wipe, because save() does nothing once m_key is empty.
SessionStore::~SessionStore()
{
    flush();
    wipe(m_key);
}

QString SessionStore::defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("session.store"));
}

std::unique_ptr<SessionStore> SessionStore::forCurrentUser()
{
    const QString path = defaultFilePath();
    const QString dir = QFileInfo(path).absolutePath();
    QDir().mkpath(dir); // the platform may keep its key file there before the first save
    return std::make_unique<SessionStore>(path, platform::createStoreKeyProvider(dir.toStdString()));
}

// Fetches the keys, reads the file with them, confirms the one to keep and only then sets m_key,
// which allows saving. Each early return leaves m_key empty, so the run goes on in memory.
QCoro::Task<void> SessionStore::load()
{
    if (!m_keyProvider || m_loadStarted)
        co_return;
    // Set before the first co_await, so a second call made while the key is still being fetched
    // returns at once.
    m_loadStarted = true;
    QPointer<SessionStore> self(this);
    platform::StoreKey key = co_await CallbackAwaiter<platform::StoreKey>(
        [this](std::function<void(platform::StoreKey)> done) { m_keyProvider->fetchKey(std::move(done)); });
    // The store can be destroyed while the provider works. The coroutine then ends here without
    // touching a member.
    if (!self)
        co_return;
    if (!key.ok()) {
        // The file may be fine and the key only out of reach this time: leave the file alone.
        qWarning("Session store: no key for %s (%s); this run keeps the session in memory only",
                 qUtf8Printable(m_filePath), key.error.c_str());
        co_return;
    }
    // The main key goes first, so index 0 means the main key in what readFile() answers.
    // Candidates of another length are skipped, but their bytes are cleansed too.
    QList<QByteArray> keys{toBytes(key.bytes)};
    for (std::vector<unsigned char> &other : key.others) {
        if (other.size() == platform::kStoreKeySize)
            keys.append(toBytes(other));
        cleanse(other);
    }
    cleanse(key.bytes);
    // No index means the file could be neither read nor moved away. m_key then stays empty and no
    // save can overwrite that file.
    const std::optional<qsizetype> reader = readFile(keys);
    if (reader) {
        // Tell the provider which key reads the store (the main one when nothing could), so it
        // keeps that one; the session is not saved before it has.
        std::vector<unsigned char> chosen(keys.at(*reader).cbegin(), keys.at(*reader).cend());
        // The lambda captures chosen by reference. That holds because chosen lives in the
        // coroutine frame, which waits here until done is called; only afterwards is it cleansed.
        co_await CallbackAwaiter<bool>([this, &chosen](std::function<void(bool)> done) {
            m_keyProvider->confirmKey(chosen, [done = std::move(done)] { done(true); });
        });
        cleanse(chosen);
        if (!self) {
            for (QByteArray &k : keys)
                wipe(k);
            co_return;
        }
        m_key = keys.at(*reader);
    }
    // m_key shares its bytes with one entry of the list at this point. wipe() detaches each entry
    // before overwriting, so m_key stays intact.
    for (QByteArray &k : keys)
        wipe(k);
    // Writes made before the key was known set m_dirty but could not start the timer, so their
    // save is scheduled now.
    if (m_dirty && !m_key.isEmpty())
        scheduleSave();
}

// Merges the file's values into m_values directly rather than through store(), so loading neither
// marks the store dirty nor emits changed(). Keys already in memory are skipped, which is how
// writes made during loading win. A file that exists but cannot be opened stays where it is, and
// the run does not save.
std::optional<qsizetype> SessionStore::readFile(const QList<QByteArray> &keys)
{
    QFile file(m_filePath);
    if (!file.exists())
        return 0;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Session store: cannot open %s (%s); this run keeps the session in memory only",
                 qUtf8Printable(m_filePath), qUtf8Printable(file.errorString()));
        return std::nullopt;
    }
    const QByteArray content = file.readAll();
    file.close();
    const FileReading reading = readFileBytes(content, keys);
    if (!reading.problem.isEmpty())
        return setAside(reading.problem);
    for (auto it = reading.values.cbegin(); it != reading.values.cend(); ++it) {
        if (!m_values.contains(it.key()))
            m_values.insert(it.key(), it.value());
    }
    return reading.keyIndex;
}

SessionStore::FileReading SessionStore::readFileBytes(const QByteArray &content, const QList<QByteArray> &keys)
{
    FileReading reading;
    const auto refused = [&reading](const QString &why) {
        reading.problem = why;
        return reading;
    };
    // The first four bytes identify the format and the fifth its version. Checking them in two
    // steps lets the warning tell a foreign file from a store with another version byte.
    if (!content.startsWith(kFileHeader.left(4)))
        return refused(QStringLiteral("not a session store file"));
    if (!content.startsWith(kFileHeader))
        return refused(QStringLiteral("unknown format version"));
    std::optional<QByteArray> plain;
    // Stops at the first key that decrypts, leaving keyIndex on it: with three keys of which the
    // second fits, the loop ends with keyIndex 1. When none fits, keyIndex is left on the last one
    // tried, so it means something only while problem is empty.
    for (qsizetype i = 0; i < keys.size() && !plain; ++i) {
        plain = aesgcm::open(keys.at(i), content.mid(kFileHeader.size()), kFileHeader);
        reading.keyIndex = i;
    }
    if (!plain)
        return refused(QStringLiteral("truncated, damaged or written under another key; keys tried: %1").arg(keys.size()));
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(*plain, &error);
    // The decrypted bytes hold the token, so they are wiped as soon as the CBOR is parsed, before
    // the result is checked.
    wipe(*plain);
    if (error.error != QCborError::NoError || !root.isMap())
        return refused(QStringLiteral("damaged contents"));
    const QCborMap map = root.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = it.key().toString();
        // Should a damaged map repeat a key, the first entry counts.
        if (!reading.values.contains(key))
            reading.values.insert(key, JsonNode::fromCborValue(it.value()));
    }
    return reading;
}

// Answers nothing at all when sealing fails, instead of a bare header, so save() can tell failure
// by an empty result.
QByteArray SessionStore::sealFile(const QByteArray &payload, const QByteArray &key)
{
    const QByteArray sealed = aesgcm::seal(key, payload, kFileHeader);
    return sealed.isEmpty() ? QByteArray() : kFileHeader + sealed;
}

// Moves an unreadable file out of the way, so that the next save creates a new one and the old
// bytes remain for inspection. Answers 0, the main key, for the new file.
std::optional<qsizetype> SessionStore::setAside(const QString &why)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
    QString aside = m_filePath + QStringLiteral(".bad-") + stamp;
    // The stamp counts whole seconds, so a second file set aside within the same second gets the
    // suffix -1, the next -2, and so on.
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = m_filePath + QStringLiteral(".bad-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(m_filePath, aside)) {
        // Never write over a file we could not keep.
        qWarning("Session store: %s is unreadable (%s) and cannot be moved aside; this run keeps the "
                 "session in memory only", qUtf8Printable(m_filePath), qUtf8Printable(why));
        return std::nullopt;
    }
    qWarning("Session store: %s is unreadable (%s); starting with an empty session, the file is kept as %s",
             qUtf8Printable(m_filePath), qUtf8Printable(why), qUtf8Printable(aside));
    return 0;
}

// Marks the store dirty even while no key is known, which load() checks at its end. With a key,
// writes at 0, 50 and 150 ms share the one save at 200 ms.
void SessionStore::scheduleSave()
{
    m_dirty = true;
    // Not restarted by later writes: a stream of writes still saves every kSaveDelayMs.
    if (m_keyProvider && !m_key.isEmpty() && !m_saveTimer.isActive())
        m_saveTimer.start();
}

void SessionStore::flush()
{
    m_saveTimer.stop();
    save();
}

// Writes the whole map each time, not just the changed keys. It returns early when nothing changed
// or no key is known; in the second case m_dirty stays set for load().
void SessionStore::save()
{
    if (!m_dirty || m_key.isEmpty())
        return;
    QCborMap map;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        map.insert(it.key(), it.value().toCborValue());
    QByteArray plain = map.toCborValue().toCbor();
    const QByteArray bytes = sealFile(plain, m_key);
    wipe(plain);
    QString error;
    if (bytes.isEmpty()) {
        error = QStringLiteral("encryption failed");
    } else {
        QDir().mkpath(QFileInfo(m_filePath).absolutePath());
        QSaveFile file(m_filePath);
        // The steps run in order and stop at the first failure. Permissions are narrowed to the
        // owner before any byte is written, and only commit() replaces the real file; without it
        // QSaveFile discards its temporary one.
        if (!file.open(QIODevice::WriteOnly)
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(bytes) != bytes.size()
            || !file.commit())
            error = file.errorString();
    }
    if (!error.isEmpty()) {
        // The previous file is untouched; the next write or flush tries again.
        qWarning("Session store: cannot save %s (%s)", qUtf8Printable(m_filePath), qUtf8Printable(error));
        return;
    }
    // Cleared only after a successful commit, so a failed save leaves the values pending.
    m_dirty = false;
    emit saved();
}

QJsonValue SessionStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.cend() ? QJsonValue(QJsonValue::Undefined) : it->toJsonValue();
}

JsonNode SessionStore::node(const QString &key) const
{
    return m_values.value(key);
}

bool SessionStore::contains(const QString &key) const
{
    return m_values.contains(key);
}

// The signal comes after the store, so a slot that reads the key back gets the new value.
void SessionStore::setValue(const QString &key, const JsonNode &value)
{
    store(key, value);
    emit changed(key);
}

// Shared by all writers and silent, so that setCompany() and setProfessionals() can put their
// typed record in place before they emit changed(). Dropping the typed copy makes a generic
// setValue("company", ...) visible to company() as well.
void SessionStore::store(const QString &key, const JsonNode &value)
{
    m_values.insert(key, value);
    if (key == kCompany)
        m_company.reset();
    else if (key == kProfessionals)
        m_professionals.reset();
    if (m_keyProvider)
        scheduleSave();
}

// Answers nothing when the key is absent or holds null, text or another type, so callers need no
// separate contains() check.
std::optional<qint64> SessionStore::integerValue(const QString &key) const
{
    const QJsonValue v = value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toInteger();
}

std::optional<QString> SessionStore::textValue(const QString &key) const
{
    const QJsonValue v = value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<QString> SessionStore::authToken() const { return textValue(kAuthToken); }
void SessionStore::setAuthToken(const QString &token) { setValue(kAuthToken, token); }
std::optional<qint64> SessionStore::companyId() const { return integerValue(kCompanyId); }
void SessionStore::setCompanyId(qint64 id) { setValue(kCompanyId, id); }
std::optional<Company> SessionStore::company() const
{
    // The outer optional tells whether the value was looked up, the inner one whether there is a
    // company. The outer is filled first, so an absent or unreadable company is remembered as
    // nothing and not parsed again until the next write.
    if (!m_company) {
        m_company.emplace();
        const QJsonValue v = value(kCompany);
        if (v.isObject()) {
            try {
                m_company->emplace(Company::fromJson(v));
            } catch (const RecordError &) {
            }
        }
    }
    return *m_company;
}

void SessionStore::setCompany(const Company &company)
{
    // store() resets m_company, so the typed record has to be set after it; the other way round it
    // would be lost.
    store(kCompany, company.toJson());
    m_company.emplace(company);
    emit changed(kCompany);
}

// Slots on changed("companyId") run before "company" is replaced and can still see the previous
// one. With entries of ids 7, 9 and 9, selecting 9 takes the second entry and stops. When no entry
// matches, the earlier "company" stays.
void SessionStore::setCompanyIdAndSelect(qint64 id)
{
    setCompanyId(id);
    for (const QJsonValue &entry : companies()) {
        try {
            const Company c = Company::fromJson(entry);
            if (c.id == id) {
                setCompany(c);
                return;
            }
        } catch (const RecordError &) {
            // not a company: it cannot be the one
        }
    }
}

QList<Professional> SessionStore::professionals() const
{
    if (!m_professionals) {
        // An empty list is cached first, so a value that is absent, no array or unreadable gives
        // an empty list without another parse on each call.
        m_professionals.emplace();
        const QJsonValue v = value(kProfessionals);
        if (v.isArray()) {
            try {
                *m_professionals = Professional::listFromJson(v);
            } catch (const RecordError &) {
            }
        }
    }
    return *m_professionals;
}

void SessionStore::setProfessionals(const QList<Professional> &professionals)
{
    JsonNode::Array written;
    written.reserve(professionals.size());
    for (const Professional &p : professionals)
        written.append(p.toJson());
    store(kProfessionals, written);
    m_professionals = professionals;
    emit changed(kProfessionals);
}

// Anything other than an array reads as an empty one, so setCompanyIdAndSelect() then simply finds
// no match.
QJsonArray SessionStore::companies() const { return value(kCompanies).toArray(); }
void SessionStore::setCompanies(const QJsonArray &companies)
{
    setValue(kCompanies, JsonNode::fromJsonValue(companies));
}
std::optional<qint64> SessionStore::operatorId() const { return integerValue(kOperatorId); }
// The key is written even when there is no id, so contains() answers true from then on while
// operatorId() answers nothing. The other setters that take an optional work the same way.
void SessionStore::setOperatorId(std::optional<qint64> id) { setValue(kOperatorId, JsonNode::orNull(id)); }
std::optional<QString> SessionStore::operatorName() const { return textValue(kOperatorName); }
void SessionStore::setOperatorName(const std::optional<QString> &name) { setValue(kOperatorName, JsonNode::orNull(name)); }
std::optional<QString> SessionStore::operatorPhoto() const { return textValue(kOperatorPhoto); }
void SessionStore::setOperatorPhoto(const std::optional<QString> &url) { setValue(kOperatorPhoto, JsonNode::orNull(url)); }
std::optional<qint64> SessionStore::pickupId() const { return integerValue(kPickupId); }
void SessionStore::setPickupId(std::optional<qint64> id) { setValue(kPickupId, JsonNode::orNull(id)); }
std::optional<qint64> SessionStore::complementId() const { return integerValue(kComplementId); }
void SessionStore::setComplementId(std::optional<qint64> id) { setValue(kComplementId, JsonNode::orNull(id)); }
std::optional<qint64> SessionStore::defaultAccountId() const { return integerValue(kDefaultAccountId); }
void SessionStore::setDefaultAccountId(std::optional<qint64> id) { setValue(kDefaultAccountId, JsonNode::orNull(id)); }
std::optional<QString> SessionStore::environment() const { return textValue(kEnvironment); }
void SessionStore::setEnvironment(const QString &label) { setValue(kEnvironment, label); }
std::optional<qint64> SessionStore::cashierId() const { return integerValue(kCashierId); }
void SessionStore::setCashierId(qint64 id) { setValue(kCashierId, id); }
std::optional<qint64> SessionStore::idXml() const { return integerValue(kIdXml); }
void SessionStore::setIdXml(qint64 id) { setValue(kIdXml, id); }
// isDouble() holds for every JSON number, so a total kept as a whole number is read too.
std::optional<double> SessionStore::totalSales() const
{
    const QJsonValue v = value(kTotalSales);
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}
void SessionStore::setTotalSales(double total) { setValue(kTotalSales, total); }

} // namespace brisqa
