#pragma once

#include "models/appoitment_model.h"
#include "models/cashier.h"
#include "models/categorie.h"
#include "models/channel.h"
#include "models/check_cashier.h"
#include "models/city.h"
#include "models/company.h"
#include "models/credit.h"
#include "models/customer.h"
#include "models/entries.h"
#include "models/entries_cashier.h"
#include "models/item.h"
#include "models/mymaterial.h"
#include "models/payment.h"
#include "models/position_cashier.h"
#include "models/product.h"
#include "models/professional.h"
#include "models/sale.h"
#include "models/sale_per_professional.h"
#include "models/service.h"
#include "models/statie.h"
#include "services/backend_link.h"
#include "services/http_client.h"
#include "services/kept_lists.h"
#include "models/money.h"
#include "services/json_node.h"
#include "services/service_error.h"
#include "services/settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace brisqa {

class SessionStore;

// The label of the environment the client talks to, from the service base address: the text
// after its last "." decides ("br" production, "dev" test); exact comparison.
QString environmentLabel(const QString &serviceBaseAddress);

// What the customer form hands over for a new or changed customer.
struct CustomerFields {
    QString name;
    QString federalTaxId;
    QString phone;
    QString email;
    qint64 cityId = 0;
    qint64 stateId = 0;
    QString address;
    QString zip;
    QString neighborhood;
    qint64 addressNumber = 0;
    QString complement;
    qint64 channelId = 0;
    QString birthdate;
    QString contributorType;
};

// The client of the back end. Every operation is one request: it sends the headers of
// authHeader(), expects exactly one success status and either yields its result or throws a
// ServiceError (ApiError for an answer with another status, carrying the error value the
// operation names; TransportError; ParseError and RecordError for answers that do not read).
// The error value and message are for the diagnostic output, never for the screen.
//
// The service keeps no state: the token and the company id are read from the session store
// at every request. No request is retried: each goes once on a connection of its own. An
// operation still under way when the service is destroyed is dropped and never resumes its caller.
class ApiService
{
public:
    // Ordered header list, as sent.
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // Largest answer body accepted; a bigger one fails the operation with a ParseError.
    static constexpr qint64 kDefaultAnswerLimit = 64 * 1024 * 1024;

    ApiService(SessionStore &store, Settings settings);
    ~ApiService();
    ApiService(const ApiService &) = delete;
    ApiService &operator=(const ApiService &) = delete;

    void setAnswerLimit(qint64 bytes) { m_answerLimit = bytes; }

    // Whether the back end answered the latest request; every request reports to it.
    BackendLink &link() { return m_link; }

    // Where the lists the counter sells from are kept as they arrive (the catalogue from
    // getItens without a search text and getProducts, the payment methods, the card flags, the
    // professionals and the customers found); none set: nothing is kept. It outlives the service.
    void setKeptLists(KeptLists *kept) { m_kept = kept; }
    KeptLists *keptLists() const { return m_kept; }
    // The company the session works for now; the lists are kept under it.
    std::optional<qint64> sessionCompanyId() const;
    // The rows of `call`, or the company's kept `list` when the call gets no answer (see
    // fetchOrKept): what a screen that can work offline loads its list with.
    // A search gives the kept rows that `filter` wants.
    template<typename T>
    QCoro::Task<Listed<T>> orKept(QCoro::Task<QList<T>> call, KeptLists::List list, KeptLists::Filter filter = {})
    {
        std::function<std::optional<Listed<T>>()> kept;
        const std::optional<qint64> company = sessionCompanyId();
        if (m_kept && company)
            kept = [store = m_kept, id = *company, list, filter] { return store->template records<T>(id, list, filter); };
        return fetchOrKept<T>(std::move(call), std::move(kept));
    }

    // The four headers of every request, read from the store now ("null" for an empty key).
    Headers authHeader() const;

    // Writes the environment label of the configured base address to the store.
    void writeEnvironment();

    // Session and users.
    // Signs in and fills the session: "authToken", "company", "companyId", "companies",
    // "operatorId", "operatorName", "operatorPhoto", "pickupID", "complementID",
    // "defaultAccountId" in this order, then "professionals" from getProfessionals(). The answer
    // is read whole before the first write; a failed professionals request fails the sign-in
    // and leaves the keys written before it.
    QCoro::Task<bool> signin(const QString &email, const QString &password);
    // Makes no request.
    QCoro::Task<bool> signout();
    QCoro::Task<bool> forgetPassword(const QString &email);
    QCoro::Task<bool> changePassword(const QString &password, const QString &newPassword);
    // Switches the session to another company: writes the new token to "authToken", then
    // "companyId" and "company" (SessionStore::setCompanyIdAndSelect).
    QCoro::Task<bool> postChangeCompany(qint64 companyId);
    QCoro::Task<QList<Professional>> getProfessionals();

    // Catalogue.
    QCoro::Task<QList<Product>> getProducts();
    // A list of one product; "barcode" goes as an integer (leading zeros are not sent).
    QCoro::Task<QList<Product>> getProductBarCode(qint64 barcode);
    QCoro::Task<QList<Item>> getItens(const QString &search = QString());
    QCoro::Task<QList<Service>> getServices();
    QCoro::Task<QList<Mymaterial>> getMymaterials();
    QCoro::Task<QList<Categorie>> getCategories();
    QCoro::Task<QList<Payment>> getPayment();
    QCoro::Task<QList<Credit>> getCredit();
    QCoro::Task<bool> postMaterials(const QString &name, qint64 initialQuantity, qint64 minimumQuantity);
    // `operatorText` is "true" for an addition to the stock, "false" for a withdrawal.
    QCoro::Task<bool> postAdjusts(qint64 id, const QString &reason, const QString &operatorText, qint64 quantity);

    // Customers.
    QCoro::Task<QList<Customer>> getCustomers(const QString &search);
    QCoro::Task<QList<Statie>> getState();
    QCoro::Task<QList<City>> getCity(qint64 stateId);
    QCoro::Task<QList<Channel>> getChannels();
    QCoro::Task<QJsonValue> getCustomerById(qint64 id);
    QCoro::Task<bool> postCustumers(const CustomerFields &customer);
    QCoro::Task<bool> updateCustomers(qint64 id, const CustomerFields &customer);

    // Sales and fiscal documents. The item and payment elements come composed by the sale
    // screens and are sent unchanged. Stores the new sale's id under "idXML". A non-empty sale
    // key goes as the "Idempotency-Key" header: the back end records a sale posted again with the
    // same key once and answers the sale it recorded.
    QCoro::Task<bool> postSales(std::optional<qint64> customerId, Money total, Money subtotal,
                                Money discount, qint64 cashierId, qint64 salesmanId,
                                const QList<JsonNode> &saleItems, const QList<JsonNode> &salePayments,
                                const QString &saleKey = {});
    // The body postSales sends, as wire JSON: what a sale kept for later is sent with.
    static QByteArray saleBody(std::optional<qint64> customerId, Money total, Money subtotal, Money discount,
                               qint64 cashierId, qint64 salesmanId, const QList<JsonNode> &saleItems,
                               const QList<JsonNode> &salePayments);
    // Posts a sale body composed by saleBody with its sale key; answers the recorded sale's id
    // and leaves the store alone.
    QCoro::Task<qint64> postSaleBody(QByteArray body, QString saleKey);
    // Fails with ApiError carrying false for any status but 200.
    QCoro::Task<bool> cancelSale(qint64 saleId, const QString &reason);
    // The same request; a failure of saleShow carries the "messages" value as its message.
    QCoro::Task<Sale> getSale(qint64 id);
    QCoro::Task<Sale> saleShow(qint64 id);
    // At most 100 sales of the day of `date`; stores the service's total under "totalSales".
    // With SaleLines::Kept each sale keeps its lines as the answer gave them (Sale::readLines).
    QCoro::Task<QList<Sale>> getSales(const QDateTime &date, std::optional<qint64> salesmanId,
                                      SaleLines lines = SaleLines::Read);
    QCoro::Task<QList<Sale>> getSaleByCashier(qint64 cashierId);
    QCoro::Task<QJsonValue> sendDanfe(qint64 saleId);
    QCoro::Task<bool> sendEmailNFE(qint64 saleId, const QString &email);
    // Reports a CF-e issued on the SAT device with the fiscal fields of the sale.
    QCoro::Task<QJsonObject> postIssueCfe(const Sale &sale);

    // Cashier and cash entries.
    // A list of one: the open cashier, or a cashier with id -1 when none is open (404, or 200
    // without "content"); any other status fails with "Failed to load check cashiers".
    QCoro::Task<QList<CheckCashier>> checkCashier();
    QCoro::Task<QList<Cashier>> getCashiers();
    QCoro::Task<QList<PositionCashier>> getCashierPosition(qint64 cashierId);  // a list of one
    QCoro::Task<QList<EntriesCashier>> getEntries(qint64 cashierId);
    QCoro::Task<QList<Entries>> getEntriesIndex(const QDateTime &date);
    // Amounts go as JSON numbers with at most two decimals (a body) or as their shortest
    // decimal text with a fractional part (a query: 150.0, 12.5).
    QCoro::Task<bool> postNewCashier(Money startAmount);
    QCoro::Task<bool> postNewStartAmount(qint64 cashierId, Money startAmount);
    // A non-empty `note` (the operator's closing remarks) goes as the query value "note", after
    // "end_amount" and "deposit".
    QCoro::Task<bool> postCloseCashier(Money deposit, Money closingAmount, const QString &note = {});
    QCoro::Task<bool> postReopenCashier();
    QCoro::Task<bool> postEntries(qint64 categoryId, const QString &description, Money amount);

    // Appointments and reports. An invalid date-time and an empty optional are sent as null.
    QCoro::Task<QList<AppoitmentModel>> getAppointments();
    QCoro::Task<QList<AppoitmentModel>> getHistoryAppointment(qint64 id);
    QCoro::Task<QList<SalePerProfessional>> getSalesPerProfessional(const QDateTime &endDate, const QDateTime &startDate);
    QCoro::Task<bool> postAppointment(std::optional<qint64> professionalId, const std::optional<QString> &note,
                                      std::optional<qint64> customerId, std::optional<qint64> serviceId,
                                      const QDateTime &start, const QDateTime &end);
    QCoro::Task<bool> updateAppointment(const QString &id, std::optional<qint64> professionalId,
                                        const std::optional<QString> &note, std::optional<qint64> customerId,
                                        const QString &status, std::optional<qint64> serviceId,
                                        const QDateTime &start, const QDateTime &end);

private:
    enum class ErrorRule { Messages, Message, Error, Wrapped, False, Status };
    enum class Decoding { Utf8, DeclaredCharset };
    enum class Method { Get, Post, Put, Delete };
    using Query = QList<QPair<QString, QString>>;

    struct Request {
        Request(Method method, QString path, Query query = {}, std::optional<JsonNode> body = std::nullopt,
                int success = 200, ErrorRule error = ErrorRule::Messages)
            : method(method), path(std::move(path)), query(std::move(query)), body(std::move(body)),
              success(success), error(error) {}
        Method method;
        QString path;              // already encoded where it carries values
        Query query;               // raw values; encoded when the address is built
        std::optional<JsonNode> body;
        std::optional<QByteArray> encodedBody; // a JSON body already written (when `body` is empty)
        int success;
        ErrorRule error;
        Headers extraHeaders;      // sent after the common ones
    };
    struct Answer {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
    };

    // Sends the request and waits for the whole answer; throws the operation's failure for
    // any status but the success one (and, for checkCashier, 404).
    QCoro::Task<Answer> exchange(Request request);
    // exchange() then a decode of the whole body as JSON.
    QCoro::Task<QJsonValue> fetch(Request request, Decoding decoding);
    // exchange() for operations whose answer body is not read.
    QCoro::Task<bool> send(Request request);

    static QJsonValue decode(const Answer &answer, Decoding decoding);
    // The value under `key` of an answer object; a ParseError when the answer is not an object
    // or the key is absent or null.
    static QJsonValue member(const QJsonValue &answer, const QString &key);
    static QString pathValue(const QString &value);
    // Keeps a list that was read whole (when lists are kept and a company was known).
    void keepList(std::optional<qint64> companyId, KeptLists::List list, const QJsonValue &content);

    SessionStore &m_store;
    Settings m_settings;
    qint64 m_answerLimit = kDefaultAnswerLimit;
    HttpClient m_http;
    BackendLink m_link;
    KeptLists *m_kept = nullptr;
};

} // namespace brisqa
