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
//
// The payment screen hands its controller over with startDetachedFlow (routes/detached_flow.h)
// when it closes: the submission settles once the service has answered and the completion or
// error dialog is up. What follows the completion (the next sale) needs no controller.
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

    // Posts a sale; the completion dialog and the next sale, or the error dialog, follow when
    // the service answers. Its task ends then, true when the sale was recorded; the payment
    // screen does not wait for it.
    QCoro::Task<bool> create(std::optional<qint64> customerId, double total, double subtotal, double discount,
                             qint64 cashierId, qint64 salesmanId, QList<JsonNode> payments, QList<JsonNode> saleItems);

    // Every route gives way to a new home page on the sale screen.
    static void goToNewSale(AppContext &context);

signals:
    // A call started or completed.
    void updated();

private:
    void setSaleState(SaleState state);
    void showCompletion(std::optional<qint64> saleId);

    AppContext &m_context;
    std::optional<Company> m_company;
    SaleState m_saleState = SaleState::Idle;
};

} // namespace brisqa
