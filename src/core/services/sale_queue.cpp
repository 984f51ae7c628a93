/*
 * Stores queued sales as rows of one SQLite table and turns rows back into QueuedSale values.
 * Single-statement writes go through exec(), which sets the sync level, opens a transaction,
 * binds, runs and commits; removing a list of keys runs a transaction of its own. Reads query the
 * same named connection and build their results with readRow(). The constructor sets m_open as its
 * last step, so a queue that could not be opened or prepared refuses writes and reads as empty.
 */
#include "services/sale_queue.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace brisqa {

namespace {

// AUTOINCREMENT never hands out a deleted row's seq again, so a new sale cannot land behind a
// position given to waitingAfter(). The UNIQUE on sale_key is what the ON CONFLICT clause in add()
// depends on. IF NOT EXISTS leaves an existing table as it is, so a column added here does not
// reach files already created.
const char *const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS queued_sales (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  sale_key TEXT NOT NULL UNIQUE,
  cashier_id INTEGER NOT NULL,
  total_cents INTEGER NOT NULL,
  queued_at TEXT NOT NULL,
  body BLOB NOT NULL,
  fiscal INTEGER NOT NULL,
  cfe_access_key TEXT, cfe_xml TEXT, cfe_number TEXT, cfe_serie TEXT, cfe_emission_at TEXT,
  sale_id INTEGER,
  state INTEGER NOT NULL DEFAULT 0,
  last_error TEXT NOT NULL DEFAULT ''
))sql";

// readRow() reads these by position, from seq at 0 to last_error at 14, so a change of order here
// needs the same change there.
const char *const kColumns = "seq, sale_key, cashier_id, total_cents, queued_at, body, fiscal, cfe_access_key, cfe_xml, "
                             "cfe_number, cfe_serie, cfe_emission_at, sale_id, state, last_error";

// Text for a NOT NULL column: a null QString would bind as NULL.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// No value binds as a typed NULL, while a present but null string binds as empty text. That keeps
// "no CF-e" apart from a CF-e with an empty field.
QVariant textOrNull(const std::optional<QString> &v)
{
    return v ? QVariant(nonNull(*v)) : QVariant(QMetaType::fromType<QString>());
}

QueuedSale readRow(const QSqlQuery &q)
{
    QueuedSale s;
    s.seq = q.value(0).toLongLong();
    s.saleKey = q.value(1).toString();
    s.cashierId = q.value(2).toLongLong();
    s.total = Money::fromCents(q.value(3).toLongLong());
    s.queuedAt = QDateTime::fromString(q.value(4).toString(), Qt::ISODateWithMs);
    s.body = q.value(5).toByteArray();
    s.fiscal = static_cast<QueuedSale::Fiscal>(q.value(6).toInt());
    // The access key column alone decides whether there is a CF-e. This works because add() fills
    // the CF-e columns together or leaves them all NULL, and setCfe() never binds a NULL key.
    if (!q.value(7).isNull())
        s.cfe = KeptCfe{q.value(7).toString(), q.value(8).toString(), q.value(9).toString(), q.value(10).toString(),
                        QDateTime::fromString(q.value(11).toString(), Qt::ISODateWithMs)};
    if (!q.value(12).isNull())
        s.saleId = q.value(12).toLongLong();
    s.state = q.value(13).toInt() == 1 ? QueuedSale::State::Refused : QueuedSale::State::Waiting;
    s.lastError = q.value(14).toString();
    return s;
}

} // namespace

// The random suffix gives each queue its own connection name, even for the same path; Qt would
// replace an existing connection if a name were used twice.
SaleQueue::SaleQueue(const QString &path)
    : m_path(path), m_connection(QStringLiteral("sale_queue_") + QUuid::createUuid().toString(QUuid::Id128))
{
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        qWarning("The sale queue %s could not be opened: %s", qUtf8Printable(path), qUtf8Printable(db.lastError().text()));
        return;
    }
    // The chain stops at the first statement that fails, so q.lastError() below describes that
    // one. FULL also matches the initial value of m_sync, which useSync() takes as the
    // connection's present level. The busy timeout lets a statement wait up to 5000 ms for another
    // connection's lock.
    QSqlQuery q(db);
    // WAL: a commit appends to the log and syncs it; FULL: the sync happens at every commit.
    const bool ready = q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.exec(QStringLiteral("PRAGMA synchronous=FULL"))
                       && q.exec(QStringLiteral("PRAGMA busy_timeout=5000")) && q.exec(QString::fromLatin1(kSchema));
    if (!ready) {
        qWarning("The sale queue %s could not be prepared: %s", qUtf8Printable(path), qUtf8Printable(q.lastError().text()));
        return;
    }
    m_open = true;
}

SaleQueue::~SaleQueue()
{
    {
        // The handle lives in an inner scope because removeDatabase() needs every QSqlDatabase
        // copy of the connection gone first. Passing false fetches the connection without opening
        // it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString SaleQueue::fileFor(const QString &folder, qint64 companyId)
{
    return QDir(folder).filePath(QStringLiteral("sales_queue_%1.sqlite").arg(companyId));
}

bool SaleQueue::useSync(QSqlDatabase &db, Sync sync)
{
    if (sync == m_sync)
        return true;
    QSqlQuery pragma(db);
    if (!pragma.exec(sync == Sync::Full ? QStringLiteral("PRAGMA synchronous=FULL") : QStringLiteral("PRAGMA synchronous=NORMAL")))
        return false;
    m_sync = sync;
    return true;
}

// True means that the write was committed and touched at least one row. False therefore also
// covers a key that matches nothing, and an add() whose key is already queued.
bool SaleQueue::exec(const QString &sql, const QList<QVariant> &values, Sync sync)
{
    if (!m_open)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!useSync(db, sync))
        return false;
    if (!db.transaction()) {
        qWarning("The sale queue could not start a write: %s", qUtf8Printable(db.lastError().text()));
        return false;
    }
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("A write to the sale queue failed: %s", qUtf8Printable(q.lastError().text()));
        db.rollback();
        return false;
    }
    // Read before finish(), because an inactive query reports -1 rows. finish() then releases the
    // statement ahead of the commit.
    const bool changed = q.numRowsAffected() > 0;
    q.finish();
    if (!db.commit()) {
        qWarning("A write to the sale queue was not committed: %s", qUtf8Printable(db.lastError().text()));
        // A failed commit can leave the transaction open, which would keep the next write from
        // starting its own.
        db.rollback();
        return false;
    }
    return changed;
}

bool SaleQueue::add(const QueuedSale &s)
{
    // The seq of the given sale is not written; the database assigns it.
    const std::optional<KeptCfe> &c = s.cfe;
    // A key already queued keeps its entry; any other constraint fails the write.
    return exec(QStringLiteral("INSERT INTO queued_sales (sale_key, cashier_id, total_cents, queued_at, body, fiscal, "
                               "cfe_access_key, cfe_xml, cfe_number, cfe_serie, cfe_emission_at, sale_id, state, last_error) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (sale_key) DO NOTHING"),
                {s.saleKey, s.cashierId, s.total.cents(), s.queuedAt.toString(Qt::ISODateWithMs), s.body, int(s.fiscal),
                 textOrNull(c ? std::optional(c->accessKey) : std::nullopt),
                 textOrNull(c ? std::optional(c->authorizationXml) : std::nullopt),
                 textOrNull(c ? std::optional(c->invoiceNumber) : std::nullopt),
                 textOrNull(c ? std::optional(c->invoiceSerie) : std::nullopt),
                 textOrNull(c ? std::optional(c->emissionAt.toString(Qt::ISODateWithMs)) : std::nullopt),
                 s.saleId ? QVariant(*s.saleId) : QVariant(QMetaType::fromType<qlonglong>()),
                 s.state == QueuedSale::State::Refused ? 1 : 0, nonNull(s.lastError)},
                Sync::Full);
}

bool SaleQueue::isSound() const
{
    if (!m_open)
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // A healthy file yields the single row "ok" and a damaged one yields descriptions of problems,
    // so the first row settles it. The check reads through the file, so it takes longer as the
    // file grows.
    return q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() && q.value(0).toString() == QLatin1String("ok");
}

QList<QueuedSale> SaleQueue::all() const
{
    QList<QueuedSale> out;
    if (!m_open)
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT %1 FROM queued_sales ORDER BY seq").arg(QLatin1String(kColumns))))
        return out;
    while (q.next())
        out.push_back(readRow(q));
    return out;
}

// `where` is pasted into the SQL text, so it must be fixed text with ? placeholders; anything
// variable belongs in `values`. A failed query and no match both give nullopt.
std::optional<QueuedSale> SaleQueue::selectOne(const QString &where, const QList<QVariant> &values) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT %1 FROM queued_sales WHERE %2").arg(QLatin1String(kColumns), where));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return readRow(q);
}

std::optional<QueuedSale> SaleQueue::find(const QString &saleKey) const
{
    return selectOne(QStringLiteral("sale_key = ?"), {saleKey});
}

// The comparison is strict, so a caller can pass the seq of the sale it handled last. With 3
// waiting, 4 refused and 5 waiting, waitingAfter(3) returns only 5. A sale left waiting behind
// that position comes up again only when starting from a lower seq.
QList<QueuedSale> SaleQueue::waitingAfter(qint64 seq) const
{
    QList<QueuedSale> out;
    if (!m_open)
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT %1 FROM queued_sales WHERE seq > ? AND state = 0 ORDER BY seq").arg(QLatin1String(kColumns)));
    q.addBindValue(seq);
    if (!q.exec())
        return out;
    while (q.next())
        out.push_back(readRow(q));
    return out;
}

int SaleQueue::count() const
{
    if (!m_open)
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // COUNT(*) gives one row even for an empty table, so 0 from the fallback means the query
    // failed.
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM queued_sales")) && q.next() ? q.value(0).toInt() : 0;
}

int SaleQueue::waiting() const
{
    if (!m_open)
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM queued_sales WHERE state = 0")) && q.next() ? q.value(0).toInt() : 0;
}

int SaleQueue::waitingFor(qint64 cashierId) const
{
    if (!m_open)
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM queued_sales WHERE cashier_id = ? AND state = 0"));
    q.addBindValue(cashierId);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

bool SaleQueue::setCfe(const QString &saleKey, const KeptCfe &c)
{
    return exec(QStringLiteral("UPDATE queued_sales SET cfe_access_key = ?, cfe_xml = ?, cfe_number = ?, cfe_serie = ?, "
                               "cfe_emission_at = ? WHERE sale_key = ?"),
                {nonNull(c.accessKey), nonNull(c.authorizationXml), nonNull(c.invoiceNumber), nonNull(c.invoiceSerie),
                 c.emissionAt.toString(Qt::ISODateWithMs), saleKey},
                Sync::Full);
}

// Clears the error of earlier attempts in the same statement. The state is untouched, so a waiting
// sale stays in waitingAfter().
bool SaleQueue::setSaleId(const QString &saleKey, qint64 saleId)
{
    return exec(QStringLiteral("UPDATE queued_sales SET sale_id = ?, last_error = '' WHERE sale_key = ?"), {saleId, saleKey}, Sync::Normal);
}

bool SaleQueue::setLastError(const QString &saleKey, const QString &error)
{
    return exec(QStringLiteral("UPDATE queued_sales SET last_error = ? WHERE sale_key = ?"), {nonNull(error), saleKey}, Sync::Normal);
}

// State 1 takes the sale out of waitingAfter() and the waiting counts, while all(), find() and
// count() still include it. No method of this class sets it back to waiting.
bool SaleQueue::refuse(const QString &saleKey, const QString &message)
{
    return exec(QStringLiteral("UPDATE queued_sales SET state = 1, last_error = ? WHERE sale_key = ?"), {nonNull(message), saleKey}, Sync::Normal);
}

// All keys go or none do. Unlike remove(saleKey), a key that is not queued does not make the
// result false, but an empty list does.
bool SaleQueue::remove(const QStringList &saleKeys)
{
    if (!m_open || saleKeys.isEmpty())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!useSync(db, Sync::Normal) || !db.transaction())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM queued_sales WHERE sale_key = ?"));
    for (const QString &key : saleKeys) {
        // After each exec() positional binding starts again at the first placeholder, so the one
        // prepared statement serves every key.
        q.addBindValue(key);
        if (!q.exec()) {
            qWarning("A removal from the sale queue failed: %s", qUtf8Printable(q.lastError().text()));
            db.rollback();
            return false;
        }
    }
    q.finish();
    return db.commit();
}

bool SaleQueue::remove(const QString &saleKey)
{
    return exec(QStringLiteral("DELETE FROM queued_sales WHERE sale_key = ?"), {saleKey}, Sync::Normal);
}

} // namespace brisqa
