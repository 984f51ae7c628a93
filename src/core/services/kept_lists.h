#pragma once

#include "models/product.h"
#include "services/service_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace brisqa {

// Rows of a list as the screens use them, and whether they are the kept copy.
template<typename T>
struct Listed {
    QList<T> rows;
    // When the rows come from the kept copy: when the back end last sent them.
    std::optional<QDateTime> keptAt;

    bool isKept() const { return keptAt.has_value(); }
};

// The lists the counter needs to go on selling while the back end does not answer: the
// catalogue (the quick-pick items, and the products with their barcodes), the payment methods
// and card flags, the professionals and the customers met in searches. Each is kept per
// company as the back end last sent it, one JSON file per list in a folder of its own (by
// default in the per-user application-data folder), each replaced whole (QSaveFile). A file
// that is missing, unreadable or not what was written reads as nothing kept.
class KeptLists
{
public:
    enum class List { Items, Products, PaymentMethods, CardFlags, Professionals, Customers };

    // How many customers are kept at most: the latest met first.
    static constexpr int kMaxCustomers = 2000;

    explicit KeptLists(QString folder = defaultFolder());

    static QString defaultFolder();
    QString folder() const { return m_folder; }
    QString filePath(qint64 companyId, List list) const;

    // Keeps `rows` (JSON objects as the back end sent them) as the company's list. Customers are
    // merged into those kept (by "id", the newest version first) rather than replacing them.
    // A failure to write is one diagnostic line; the answer says whether it was written.
    bool keep(qint64 companyId, List list, const QJsonArray &rows, const QDateTime &at = QDateTime::currentDateTime());

    struct Kept {
        QJsonArray rows;
        QDateTime keptAt;
    };
    // Which rows a search wants: those whose texts under `fields` hold `text`, case and
    // accents aside (every row when `text` is empty).
    struct Filter {
        QString text;
        QStringList fields;
    };
    // The company's kept list; nothing when none was kept or its file does not read.
    std::optional<Kept> read(qint64 companyId, List list, const Filter &filter = {}) const;

    // The kept list read as records; nothing when none was kept or a row does not read.
    template<typename T>
    std::optional<Listed<T>> records(qint64 companyId, List list, const Filter &filter = {}) const
    {
        std::optional<Kept> kept = read(companyId, list, filter);
        if (!kept)
            return std::nullopt;
        try {
            return Listed<T>{T::listFromJson(kept->rows), kept->keptAt};
        } catch (const ServiceError &) {
            return std::nullopt;
        }
    }

    // The kept product with that barcode (compared as a number, as the scanner's code is).
    std::optional<Product> productByBarcode(qint64 companyId, qint64 barcode) const;

private:
    QString m_folder;
};

// Awaits `call`; when it got no answer from the back end (a TransportError), `kept` answers
// instead, unless it has nothing, and then the TransportError goes on. Any other failure (the
// back end answered and refused) goes on as it came.
template<typename T>
QCoro::Task<Listed<T>> fetchOrKept(QCoro::Task<QList<T>> call, std::function<std::optional<Listed<T>>()> kept)
{
    Listed<T> fetched;
    std::exception_ptr unanswered;
    try {
        fetched.rows = co_await std::move(call);
    } catch (const TransportError &) {
        unanswered = std::current_exception();
    }
    if (!unanswered)
        co_return fetched;
    std::optional<Listed<T>> fallback = kept ? kept() : std::nullopt;
    if (!fallback)
        std::rethrow_exception(unanswered);
    co_return std::move(*fallback);
}

} // namespace brisqa
