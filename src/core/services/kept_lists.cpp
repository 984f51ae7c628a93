/*
 * Stores lists of JSON rows on disk, one file per company and list, and answers from them later.
 * keep() wraps the rows with a time stamp and replaces the file; read() checks both parts and can
 * narrow the rows by text. productByBarcode() builds on read(), and so does keep() for customers,
 * so both sides must agree on the file's shape. No rows are held in memory between calls.
 */
#include "services/kept_lists.h"

#include "services/text_forms.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

namespace brisqa {

namespace {

const QString kRows = QStringLiteral("rows");
const QString kKeptAt = QStringLiteral("kept_at");

QString fileName(KeptLists::List list)
{
    switch (list) {
    case KeptLists::List::Items: return QStringLiteral("items.json");
    case KeptLists::List::Products: return QStringLiteral("products.json");
    case KeptLists::List::PaymentMethods: return QStringLiteral("payment_methods.json");
    case KeptLists::List::CardFlags: return QStringLiteral("card_flags.json");
    case KeptLists::List::Professionals: return QStringLiteral("professionals.json");
    case KeptLists::List::Customers: return QStringLiteral("customers.json");
    }
    return {};
}

using text::folded;

// The customer rows to keep: the new ones first, then the kept ones not among them.
QJsonArray mergedById(const QJsonArray &fresh, const QJsonArray &kept, int limit)
{
    QJsonArray out;
    QSet<QString> seen;
    // With fresh ids 2, 3, kept ids 1, 2 and a limit of 3, the result is 2, 3, 1: the fresh
    // version of 2 wins because it is met first. Going over the limit therefore drops rows from
    // the end of the kept ones first.
    for (const QJsonArray *rows : {&fresh, &kept}) {
        for (const QJsonValue &row : *rows) {
            const QString id = text::ofJson(row.toObject().value(QStringLiteral("id")));
            if (out.size() >= limit)
                return out;
            // Rows without an id cannot be matched to one another, so each is kept rather than
            // treated as a duplicate.
            if (!id.isEmpty() && seen.contains(id))
                continue;
            seen.insert(id);
            out.append(row);
        }
    }
    return out;
}

} // namespace

KeptLists::KeptLists(QString folder) : m_folder(std::move(folder)) {}

QString KeptLists::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("kept"));
}

QString KeptLists::filePath(qint64 companyId, List list) const
{
    return QDir(m_folder).filePath(QStringLiteral("company_%1/%2").arg(companyId).arg(fileName(list)));
}

bool KeptLists::keep(qint64 companyId, List list, const QJsonArray &rows, const QDateTime &at)
{
    QJsonArray toKeep = rows;
    if (list == List::Customers) {
        // Read without a filter, since rows left out here would be lost from the rewritten file.
        // If nothing readable is kept, the merge starts from the new rows alone.
        const std::optional<Kept> kept = read(companyId, list);
        toKeep = mergedById(rows, kept ? kept->rows : QJsonArray(), kMaxCustomers);
    }
    const QString path = filePath(companyId, list);
    // QSaveFile does not create directories, so the company's own folder has to exist before the
    // file is opened.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qWarning("Kept list folder could not be made: %s", qPrintable(QFileInfo(path).absolutePath()));
        return false;
    }
    QJsonObject document;
    // Stored in UTC so the moment stays the same if the machine's time zone changes; read() turns
    // it back into local time.
    document.insert(kKeptAt, at.toUTC().toString(Qt::ISODateWithMs));
    document.insert(kRows, toKeep);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(document).toJson(QJsonDocument::Compact)) < 0
        || !file.commit()) {
        qWarning("Kept list could not be written: %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

std::optional<KeptLists::Kept> KeptLists::read(qint64 companyId, List list, const Filter &filter) const
{
    QFile file(filePath(companyId, list));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject object = document.object();
    const QDateTime at = QDateTime::fromString(object.value(kKeptAt).toString(), Qt::ISODateWithMs);
    if (error.error != QJsonParseError::NoError || !object.value(kRows).isArray() || !at.isValid()) {
        qWarning("Kept list does not read, taken as none: %s", qPrintable(file.fileName()));
        return std::nullopt;
    }
    Kept kept{object.value(kRows).toArray(), at.toLocalTime()};
    // The wanted text and the row texts are folded alike before comparing. A filter of blanks
    // trims to nothing and so returns every row.
    const QString wanted = folded(filter.text.trimmed());
    if (wanted.isEmpty())
        return kept;
    QJsonArray found;
    for (const QJsonValue &row : std::as_const(kept.rows)) {
        const QJsonObject o = row.toObject();
        // One matching field is enough, and leaving the loop there keeps a row that matches in two
        // fields from being added twice.
        for (const QString &field : filter.fields) {
            if (folded(text::ofJson(o.value(field))).contains(wanted)) {
                found.append(row);
                break;
            }
        }
    }
    // A search without matches gives an empty list with its time, which callers can tell apart
    // from nothing kept.
    kept.rows = found;
    return kept;
}

std::optional<Product> KeptLists::productByBarcode(qint64 companyId, qint64 barcode) const
{
    const std::optional<Kept> kept = read(companyId, List::Products);
    if (!kept)
        return std::nullopt;
    for (const QJsonValue &row : kept->rows) {
        bool ok = false;
        // Comparing numbers makes leading zeros irrelevant: "00123" matches 123. Text that is not
        // a number is skipped through ok, as its converted value of 0 could otherwise match a
        // barcode of 0.
        const qint64 code = text::ofJson(row.toObject().value(QStringLiteral("barcode"))).toLongLong(&ok);
        if (!ok || code != barcode)
            continue;
        try {
            return Product::fromJson(row);
        } catch (const ServiceError &) {
            // The first row with the barcode decides; if it does not read as a product, later rows
            // are not tried.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace brisqa
