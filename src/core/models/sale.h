#pragma once

#include "models/sale_item.h"
#include "models/sale_payment.h"
#include "services/service_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa {

// How a sale's lines are read from an answer: at once, or kept as the answer gave them until
// readLines() (a list that shows no lines reads them only for the sale it hands on).
enum class SaleLines { Read, Kept };

// A recorded sale.
struct Sale {
    std::optional<qint64> id;
    std::optional<qint64> createdById;
    std::optional<QDateTime> createdAt; // service time stamp, local
    std::optional<QDateTime> emissionAt; // time of the fiscal document
    std::optional<QString> status; // "DONE" once completed
    double total = 0.0;
    double subtotal = 0.0;
    double discount = 0.0;
    QList<SaleItem> saleItems;
    QList<SalePayment> salePayments;
    std::optional<QString> customerTaxId;
    QString customerName = QStringLiteral("VENDA BALCÃO");
    qint64 customerId = 0;
    std::optional<QString> accessKey; // of the fiscal document
    std::optional<QString> authorizationXml;
    std::optional<QString> reasonForCancel;
    std::optional<QString> cancelXml;
    std::optional<QDateTime> deletedAt; // time of the cancellation
    qint64 deletedById = 0; // who cancelled it
    qint64 cashierId = 0;
    std::optional<QJsonObject> salesman;
    // Not read from answers: the fiscal flow fills them before reporting a CF-e.
    std::optional<QString> invoiceNumber;
    std::optional<QString> invoiceSerie;
    // Read with SaleLines::Kept: the lines ("sale_items") not read yet, saleItems being empty.
    QJsonArray keptLines;

    // Whether a line is a product or a combo: only such a sale has a fiscal document to issue.
    bool hasProducts() const;

    // Reads the kept lines into saleItems, with the rules of every record (a RecordError when one
    // does not read, the sale left as it was); nothing to do when none are kept.
    void readLines();

    static Sale fromJson(const QJsonValue &value, SaleLines lines = SaleLines::Read);
    static QList<Sale> listFromJson(const QJsonValue &value, SaleLines lines = SaleLines::Read);

    friend bool operator==(const Sale &, const Sale &) = default;
};

} // namespace brisqa
