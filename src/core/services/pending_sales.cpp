#include "services/pending_sales.h"

#include "models/sale.h"
#include "services/api_service.h"
#include "services/network_service.h"
#include "services/session_store.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTimer>

#include <QCoroTimer>

#include <chrono>

namespace brisqa {

namespace {

// How many acknowledged sales leave the queue in one write at most (the rest at the end of the
// round): a write per sale would cost more than the request of a quick back end.
constexpr int kRemovedAtOnce = 500;

// The back end's own words of a refusal: its message texts, or the diagnostic text.
QString refusalText(const ApiError &e)
{
    const QJsonValue value = e.value();
    if (value.isString())
        return value.toString();
    if (value.isArray()) {
        QStringList texts;
        for (const QJsonValue &v : value.toArray())
            if (v.isString())
                texts << v.toString();
        if (!texts.isEmpty())
            return texts.join(QStringLiteral("; "));
    }
    return e.message();
}

// A refusal of this sale, as opposed to a failure that a later attempt may not meet: a
// session that ended, a time limit or a busy back end stop the round instead.
bool refusesTheSale(int status)
{
    return status >= 400 && status < 500 && status != 401 && status != 403 && status != 408 && status != 429;
}

struct Failure {
    bool refused = false;
    bool answered = true;
    QString text;
};

// What went wrong with a request of the sender (a ServiceError in flight).
Failure failureOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError &e) {
        return {refusesTheSale(e.status()), true, refusalText(e)};
    } catch (const TransportError &) {
        return {false, false, QStringLiteral("Sem resposta do servidor")};
    } catch (const ServiceError &e) {
        return {false, true, e.message()};
    }
}

} // namespace

PendingSales::PendingSales(ApiService &api, SessionStore &store, QString folder, QObject *parent)
    : QObject(parent), m_api(api), m_store(store),
      m_folder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : std::move(folder)),
      m_retry(new QTimer(this))
{
    m_retry->setInterval(kRetryIntervalMs);
    connect(m_retry, &QTimer::timeout, this, &PendingSales::sendNow);
    // Queued: the answer that wakes the sender is still being read when this is emitted.
    connect(&m_api.link(), &BackendLink::answered, this, [this] {
        if (m_wakeOnAnswer && !m_sending && waiting() > 0)
            sendNow();
    }, Qt::QueuedConnection);
    connect(&m_store, &SessionStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String("companyId") || key == QLatin1String("authToken")) {
            m_wakeOnAnswer = true;
            reschedule();
        }
    });
}

PendingSales::~PendingSales() = default;

void PendingSales::followNetwork(NetworkService &network)
{
    m_network = network.connectivityStream();
    connect(m_network.get(), &ConnectivityStream::online, this, [this](bool online) {
        const bool back = online && !m_systemOnline;
        m_systemOnline = online;
        if (back && waiting() > 0)
            sendNow();
    });
}

void PendingSales::setRetryInterval(int ms)
{
    m_retry->setInterval(ms);
}

std::shared_ptr<SaleQueue> PendingSales::queue(bool create)
{
    const std::optional<qint64> company = m_store.companyId();
    if (!company) {
        m_queue.reset();
        m_queueCompany.reset();
        return nullptr;
    }
    if (!m_queue || m_queueCompany != company) {
        const QString path = SaleQueue::fileFor(m_folder, *company);
        m_queue.reset();
        m_queueCompany.reset();
        if (!create && !QFileInfo::exists(path))
            return nullptr;
        m_queue = std::make_shared<SaleQueue>(path);
        m_queueCompany = company;
    }
    return m_queue->isOpen() ? m_queue : nullptr;
}

bool PendingSales::enqueue(const QueuedSale &sale)
{
    const std::shared_ptr<SaleQueue> q = queue(true);
    if (!q || !q->add(sale))
        return false;
    if (sale.fiscal == QueuedSale::Fiscal::ReportCfe && !sale.cfe)
        m_issuing.insert(sale.saleKey);
    emit changed();
    reschedule();
    // A round under way reaches it by itself.
    if (!m_sending)
        round();
    return true;
}

bool PendingSales::keepCfe(const QString &saleKey, const KeptCfe &cfe)
{
    const std::shared_ptr<SaleQueue> q = queue(true);
    const bool kept = q && q->setCfe(saleKey, cfe);
    m_issuing.remove(saleKey);
    if (kept)
        emit changed();
    sendNow();
    return kept;
}

void PendingSales::dropCfe(const QString &saleKey)
{
    m_issuing.remove(saleKey);
    sendNow();
}

QList<QueuedSale> PendingSales::sales()
{
    const std::shared_ptr<SaleQueue> q = queue(false);
    return q ? q->all() : QList<QueuedSale>();
}

int PendingSales::count()
{
    const std::shared_ptr<SaleQueue> q = queue(false);
    return q ? q->count() : 0;
}

int PendingSales::waiting()
{
    const std::shared_ptr<SaleQueue> q = queue(false);
    return q ? q->waiting() : 0;
}

int PendingSales::waitingFor(qint64 cashierId)
{
    const std::shared_ptr<SaleQueue> q = queue(false);
    return q ? q->waitingFor(cashierId) : 0;
}

void PendingSales::reschedule()
{
    if (waiting() > 0) {
        if (!m_retry->isActive())
            m_retry->start();
    } else {
        m_retry->stop();
    }
}

void PendingSales::sendNow()
{
    if (m_sending) {
        m_again = true; // once this round ends
        return;
    }
    round();
}

QCoro::Task<> PendingSales::sendAll()
{
    if (!m_sending) {
        co_await round();
        co_return;
    }
    QPointer<PendingSales> self(this);
    while (self && self->m_sending)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
}

QCoro::Task<> PendingSales::round()
{
    QPointer<PendingSales> self(this);
    const std::shared_ptr<SaleQueue> q = queue(false);
    if (!q)
        co_return;
    m_sending = true;
    const std::optional<qint64> company = m_queueCompany;
    // Sales the back end acknowledged leave the queue many at a time: one write for many.
    // Should the client stop before that write, they are sent again with their keys, which the
    // back end records once.
    QStringList acknowledged;
    qint64 after = 0;
    bool stop = false;
    while (!stop) {
        const QList<QueuedSale> batch = q->waitingAfter(after);
        if (batch.isEmpty())
            break;
        for (const QueuedSale &sale : batch) {
            after = sale.seq;
            const Step step = co_await send(q, sale);
            if (step == Step::Done)
                acknowledged << sale.saleKey;
            if (!self) {
                q->remove(acknowledged);
                co_return;
            }
            if (acknowledged.size() >= kRemovedAtOnce) {
                q->remove(acknowledged);
                acknowledged.clear();
            }
            emit changed();
            // Requests carry the store's company: another company signed in ends the round.
            stop = step == Step::Unanswered || step == Step::Failed || m_store.companyId() != company;
            if (step == Step::Unanswered || step == Step::Failed) {
                m_wakeOnAnswer = step == Step::Unanswered;
                break;
            }
            m_wakeOnAnswer = true;
            if (stop)
                break;
        }
    }
    if (!acknowledged.isEmpty()) {
        q->remove(acknowledged);
        emit changed();
    }
    m_sending = false;
    reschedule();
    emit roundEnded();
    if (self && m_again) {
        m_again = false;
        sendNow();
    }
}

QCoro::Task<PendingSales::Step> PendingSales::send(std::shared_ptr<SaleQueue> q, QueuedSale sale)
{
    QPointer<PendingSales> self(this);
    ApiService &api = m_api;
    std::optional<Failure> failure;
    std::optional<qint64> id = sale.saleId;
    if (!id) {
        try {
            id = co_await api.postSaleBody(sale.body, sale.saleKey);
        } catch (const ServiceError &) {
            failure = failureOf(std::current_exception());
        }
        // Only a sale with something to follow keeps its id: any other is removed below.
        if (id && sale.fiscal != QueuedSale::Fiscal::None)
            q->setSaleId(sale.saleKey, *id);
    }
    if (!failure && id && sale.fiscal == QueuedSale::Fiscal::ReportCfe && !sale.cfe) {
        // The coupon may have been kept while the sale was on its way.
        if (const std::optional<QueuedSale> now = q->find(sale.saleKey))
            sale.cfe = now->cfe;
        if (!sale.cfe && self && self->m_issuing.contains(sale.saleKey))
            co_return Step::Held;
    }
    if (!failure && id && sale.fiscal != QueuedSale::Fiscal::None) {
        try {
            if (sale.fiscal == QueuedSale::Fiscal::ReportCfe && sale.cfe) {
                Sale issued;
                issued.id = id;
                issued.accessKey = sale.cfe->accessKey;
                issued.authorizationXml = sale.cfe->authorizationXml;
                issued.invoiceNumber = sale.cfe->invoiceNumber;
                issued.invoiceSerie = sale.cfe->invoiceSerie;
                issued.emissionAt = sale.cfe->emissionAt;
                co_await api.postIssueCfe(issued);
            } else if (sale.fiscal == QueuedSale::Fiscal::RequestNfce) {
                co_await api.sendDanfe(*id);
            }
        } catch (const ServiceError &) {
            failure = failureOf(std::current_exception());
        }
    }
    if (!self)
        co_return Step::Unanswered;
    if (!failure)
        co_return Step::Done;
    qWarning("A queued sale was not sent: %s", qUtf8Printable(failure->text));
    if (failure->refused) {
        q->refuse(sale.saleKey, failure->text);
        co_return Step::Refused;
    }
    q->setLastError(sale.saleKey, failure->text);
    co_return failure->answered ? Step::Failed : Step::Unanswered;
}

} // namespace brisqa
