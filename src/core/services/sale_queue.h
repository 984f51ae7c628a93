#pragma once

#include "models/money.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QSqlDatabase;

namespace brisqa {

// A CF-e the SAT authorised for a sale while the sale waited, kept to be reported once the
// back end has recorded the sale.
struct KeptCfe {
    QString accessKey;
    QString authorizationXml;
    QString invoiceNumber;
    QString invoiceSerie;
    QDateTime emissionAt;
    friend bool operator==(const KeptCfe &, const KeptCfe &) = default;
};

// A sale the back end has not acknowledged yet.
struct QueuedSale {
    // Waiting: to be sent (or, once recorded, to be reported). Refused: the back end refused it;
    // it stays, with the back end's message, until someone deals with it.
    enum class State { Waiting, Refused };
    // What the back end is asked for once the sale is recorded.
    enum class Fiscal { None, ReportCfe, RequestNfce };

    qint64 seq = 0;                // order of arrival, given by the queue
    QString saleKey;               // the Idempotency-Key of every attempt
    qint64 cashierId = -1;
    Money total;
    QDateTime queuedAt;
    QByteArray body;               // the sale's request body, as sent (wire JSON)
    Fiscal fiscal = Fiscal::None;
    std::optional<KeptCfe> cfe;    // with ReportCfe, once the SAT authorised it
    std::optional<qint64> saleId;  // once the back end recorded the sale
    State state = State::Waiting;
    QString lastError;
};

// The durable queue of the sales of one company on this computer: a SQLite file in the
// user's application-data folder. Every write is one transaction (WAL), so a write cut short
// leaves no trace. What exists nowhere else (a new sale, its authorised CF-e) is synced to the
// disk before the write returns (synchronous=FULL), so a sale the operator was told about
// survives a crash or a power cut. What the back end already holds (its answer, a removal, an
// error) is written without waiting for the disk: losing it to a power cut only means the sale
// is sent again with its key, which the back end records once.
//
// Each queue opens its own connection, so several may live in one process (one per company).
class SaleQueue
{
public:
    // Opens (creating when needed) the queue file at `path`.
    explicit SaleQueue(const QString &path);
    ~SaleQueue();
    SaleQueue(const SaleQueue &) = delete;
    SaleQueue &operator=(const SaleQueue &) = delete;

    // The queue file of a company in `folder`.
    static QString fileFor(const QString &folder, qint64 companyId);

    bool isOpen() const { return m_open; }
    // Whether SQLite finds the file sound (its integrity check).
    bool isSound() const;
    QString path() const { return m_path; }

    // Adds a sale at the end; false when it could not be written (then nothing was).
    // A sale key already queued keeps its first entry.
    bool add(const QueuedSale &sale);
    // Every queued sale, oldest first.
    QList<QueuedSale> all() const;
    std::optional<QueuedSale> find(const QString &saleKey) const;
    // The sales still to be sent that came after `seq` (0: all of them), oldest first.
    QList<QueuedSale> waitingAfter(qint64 seq) const;
    int count() const;
    // Sales still to be sent (refused ones excluded).
    int waiting() const;
    // Sales of the cashier still to be sent (refused ones excluded).
    int waitingFor(qint64 cashierId) const;

    bool setCfe(const QString &saleKey, const KeptCfe &cfe);
    bool setSaleId(const QString &saleKey, qint64 saleId);
    bool setLastError(const QString &saleKey, const QString &error);
    bool refuse(const QString &saleKey, const QString &message);
    bool remove(const QString &saleKey);
    // Removes them all in one write, like remove(saleKey) not synced to the disk at once: a
    // removal lost to a power cut sends those sales again with their keys, which the back end
    // records once.
    bool remove(const QStringList &saleKeys);

private:
    enum class Sync { Full, Normal };
    bool useSync(QSqlDatabase &db, Sync sync);
    bool exec(const QString &sql, const QList<QVariant> &values, Sync sync);
    std::optional<QueuedSale> selectOne(const QString &where, const QList<QVariant> &values) const;

    QString m_path;
    QString m_connection;
    bool m_open = false;
    Sync m_sync = Sync::Full;
};

} // namespace brisqa
