#pragma once

#include "models/company.h"
#include "models/money.h"
#include "models/sale.h"
#include "services/json_node.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <optional>

class QDialog;

namespace brisqa {

struct AppContext;
class PrinterController;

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
    // Where the last submission stands. Queued: no answer came (or the back end is known not to
    // answer): the sale waits in the queue of sales still to be sent.
    enum class SaleState { Idle, Waiting, Recorded, Failed, Queued };

    // A paid sale as it is posted.
    struct Submission {
        std::optional<qint64> customerId;
        Money total;
        Money subtotal;
        Money discount;
        qint64 cashierId = -1;
        qint64 salesmanId = 0;
        QList<JsonNode> payments;
        QList<JsonNode> saleItems;
        // The cart's sale key: the same for every attempt of this sale.
        QString saleKey;
        // The sale as its CF-e is composed from what the sale screen holds (localSale): what a
        // queued sale of a company in "SP" is issued from at once.
        std::optional<Sale> fiscalSale;
        // Some of it paid in cash: the cash drawer opens once the sale is recorded.
        bool paidInCash = false;
    };

    explicit SalesController(AppContext &context, QObject *parent = nullptr);

    const std::optional<Company> &company() const { return m_company; }
    SaleState saleState() const { return m_saleState; }
    bool isBusy() const { return m_saleState == SaleState::Waiting; }

    // Posts a sale; the completion dialog and the next sale, or the error dialog, follow when
    // the service answers. When no answer came (the connection dropped or timed out), or the
    // system is offline, or the back end did not answer the latest request, the sale is
    // written to the queue of sales still to be sent (PendingSales) with its sale key, so the
    // back end records it once however often it is sent; the operator is told it was kept and
    // the next sale follows.
    // The task ends when the sale is settled, true when it was recorded online; the payment
    // screen does not wait for it.
    QCoro::Task<bool> create(Submission sale);

    // Every route gives way to a new home page on the sale screen.
    static void goToNewSale(AppContext &context);

    // Sales already recorded (sales_controller.cpp). Each task ends when its outcome is on
    // screen; callers that close their dialog hand the controller over with startDetachedFlow.
    // Cancels the sale: its CF-e at the SAT first when it may still be cancelled there (a sale
    // with products, issued less than 3 h 15 min ago, not cancelled), then on the service.
    // A failure of the SAT step is shown as it was reported and the sale stays as it is.
    QCoro::Task<bool> cancelSale(Sale sale, QString reason);
    // Has the service e-mail the sale's NFC-e.
    QCoro::Task<bool> nfeEmail(qint64 saleId, QString email);
    // Whether the sale's CF-e may still be cancelled at the SAT at `now`: a sale with products or
    // combos, issued (it has an emission time), not cancelled, less than 3 h 15 min ago.
    static bool cfeCancellable(const Sale &sale, const QDateTime &now);

    // The fiscal document of a sale (sales_controller_fiscal.cpp): issued through the SAT for a
    // company in "SP", by the service elsewhere, then printed. One issue per sale at a time.
    QCoro::Task<> emitNfe(qint64 saleId);
    // Prints the sale's issued document from its "authorization_xml".
    QCoro::Task<> printCfe(Sale sale);
    // Prints the receipt without fiscal value of the sale.
    QCoro::Task<> printCupom(qint64 saleId);
    // The SAT's card while it says why a coupon was not issued (nullptr otherwise): the move to
    // a new sale waits until the operator has read it.
    static QDialog *satRefusalCard();
    // Whether an issue of that sale's document is under way.
    static bool isIssuing(qint64 saleId);

signals:
    // A call started or completed.
    void updated();

private:
    void setSaleState(SaleState state);
    // Writes the sale to the queue; false when there is none or the write failed.
    bool queueSale(const Submission &sale);
    // What follows a queued sale: the card that says so, the next sale.
    QCoro::Task<> completeQueued(Submission sale);
    void showMessage(const QString &text) const;
    QCoro::Task<> emitCfe(qint64 saleId, Company company);
    // Issues the sale on the SAT from its data; the sale with its coupon's fields once
    // authorised (the coupon kept in `keptFile` first, the data sent in `dataFile`), nothing
    // when it was not (the operator was told why).
    QCoro::Task<std::optional<Sale>> issueOnSat(Sale sale, Company company, QString keptFile, QString dataFile);
    // The CF-e of a queued sale, issued at once from the sale screen's data and kept with the
    // sale (reported once the sale is recorded), then printed.
    QCoro::Task<> issueQueuedCfe(Sale sale, QString saleKey);
    QCoro::Task<> emitNfce(qint64 saleId);
    // Reports an issued CF-e to the service (saying whether it was synchronised), then prints it.
    QCoro::Task<> reportAndPrint(Sale sale);
    // One print on the receipt printer behind a busy card, its outcome in the message bar.
    // The document goes to the receipt printer as the deployment sets it (receipt_printing.h).
    QCoro::Task<> printDocument(QString busyText, qint64 saleId,
                                std::function<QCoro::Task<>(PrinterController &)> print);
    void showCompletion(std::optional<qint64> saleId);
    // The outcome of a call on a recorded sale: the success card, which steps back after two
    // seconds, or the message dialog with `failure`.
    void showOutcome(bool ok, const QString &success, const QString &failure);

    AppContext &m_context;
    std::optional<Company> m_company;
    SaleState m_saleState = SaleState::Idle;
    QPointer<QDialog> m_satCard; // the card with the SAT's message, while it is open
};

} // namespace brisqa
