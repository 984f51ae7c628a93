#pragma once

#include "models/company.h"
#include "services/json_node.h"

#include <QList>
#include <QObject>

#include <QCoroTask>

#include <optional>

namespace brisqa {

struct AppContext;

// The sales of the counter: records a paid sale and leads to the next one. It keeps the
// company read from the store when it was made ("auto_issue" decides what follows a sale).
class SalesController : public QObject
{
    Q_OBJECT
public:
    // Where the last submission stands.
    enum class SaleState { Idle, Waiting, Recorded, Failed };

    explicit SalesController(AppContext &context, QObject *parent = nullptr);

    const std::optional<Company> &company() const { return m_company; }
    SaleState saleState() const { return m_saleState; }
    bool isBusy() const { return m_saleState == SaleState::Waiting; }

    // Posts a sale and returns at once; the completion dialog and the next sale, or the
    // error dialog, follow when the service answers.
    void create(std::optional<qint64> customerId, double total, double subtotal, double discount, qint64 cashierId,
                qint64 salesmanId, const QList<JsonNode> &payments, const QList<JsonNode> &saleItems);
    // The same flow, awaitable; true when the sale was recorded.
    QCoro::Task<bool> submitSale(std::optional<qint64> customerId, double total, double subtotal, double discount,
                                 qint64 cashierId, qint64 salesmanId, QList<JsonNode> payments,
                                 QList<JsonNode> saleItems);

    // Every route gives way to a new home page on the sale screen.
    void goToNewSale();

    // Once set, the controller deletes itself when its sale is settled: after a failure, or
    // when the next sale has started. The payment screen hands its controller over this way,
    // since the sale outlives the screen.
    void setDeleteWhenSettled(bool on) { m_deleteWhenSettled = on; }

signals:
    // A call started or completed.
    void updated();

private:
    void setSaleState(SaleState state);
    void showCompletion(std::optional<qint64> saleId);
    void settle();

    AppContext &m_context;
    std::optional<Company> m_company;
    SaleState m_saleState = SaleState::Idle;
    bool m_deleteWhenSettled = false;
};

} // namespace brisqa
