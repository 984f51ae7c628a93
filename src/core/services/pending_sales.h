#pragma once

#include "services/sale_queue.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <QCoroTask>

#include <memory>
#include <optional>

class QTimer;

namespace brisqa {

class ApiService;
class ConnectivityStream;
class NetworkService;
class SessionStore;

// The sales the back end has not acknowledged, for the signed-in company, and the single
// sender that drains them. The queue of a company is opened when first needed and follows the
// store's company; requests carry the store's company, so only its queue is sent.
//
// The sender wakes whenever the back end answers a request (BackendLink::answered) after a
// round that got no answer, every `retryInterval` while sales wait, and on sendNow(). A round
// that the back end answered with a failure (5xx, an ended session) waits for the timer, a new
// sign-in or sendNow(): waking at every answer would only repeat it. It sends the sales oldest first, each with
// its own sale key (the back end records a key once, so a sale whose answer was lost is not
// doubled), then what the sale's fiscal document needs (the kept CF-e's report, or the NFC-e
// request); a sale leaves the queue only once both were acknowledged. A refusal (4xx) parks
// the sale as refused with the back end's message and the sender goes on; no answer, or a
// failure of the back end (5xx), stops this round and keeps the sale for the next.
class PendingSales : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryIntervalMs = 30'000;

    // `folder`: where the queue files are (empty: the user's application-data folder).
    PendingSales(ApiService &api, SessionStore &store, QString folder, QObject *parent = nullptr);
    ~PendingSales() override;

    void setRetryInterval(int ms);

    // Follows the system's online flag: while it is off, a new sale goes to the queue without
    // trying the back end; when it comes back, the sender goes.
    void followNetwork(NetworkService &network);
    bool systemOnline() const { return m_systemOnline; }

    // Writes the sale to the company's queue (synced before it returns); false when it could
    // not be written. Wakes the sender. A sale whose CF-e is to be reported and that has none
    // yet is being issued: it may be sent, but it stays until keepCfe or dropCfe says how its
    // issue ended (a sale left so by a run that ended mid-issue has nothing to report).
    bool enqueue(const QueuedSale &sale);
    // Keeps the CF-e the SAT authorised for a queued sale; it is reported once the sale is.
    bool keepCfe(const QString &saleKey, const KeptCfe &cfe);
    // The sale's CF-e was not issued: nothing to report.
    void dropCfe(const QString &saleKey);

    // What waits for the signed-in company, oldest first (refused sales included).
    QList<QueuedSale> sales();
    int count();
    // Sales still to be sent (refused ones excluded).
    int waiting();
    // Sales of that cashier still to be sent (refused ones excluded).
    int waitingFor(qint64 cashierId);

    // Drains now, or once the round under way has ended.
    void sendNow();
    bool isSending() const { return m_sending; }
    // Waits for the round under way, or runs a new one.
    QCoro::Task<> sendAll();

signals:
    // The queue changed (a sale added, sent, refused or removed).
    void changed();
    // A round of the sender ended.
    void roundEnded();

private:
    enum class Step { Done, Held, Refused, Unanswered, Failed };
    // The queue of the store's company; nullptr without a company or, unless `create`, a file.
    std::shared_ptr<SaleQueue> queue(bool create);
    QCoro::Task<> round();
    QCoro::Task<Step> send(std::shared_ptr<SaleQueue> queue, QueuedSale sale);
    void reschedule();

    ApiService &m_api;
    SessionStore &m_store;
    QString m_folder;
    std::shared_ptr<SaleQueue> m_queue;
    std::optional<qint64> m_queueCompany;
    QTimer *m_retry;
    std::unique_ptr<ConnectivityStream> m_network;
    bool m_systemOnline = true;
    bool m_sending = false;
    bool m_wakeOnAnswer = true;
    bool m_again = false;    // asked to send while a round was under way
    QSet<QString> m_issuing; // sale keys whose CF-e is being issued
};

} // namespace brisqa
