/*
 * Turns typed calls into HTTP requests to the service, and its JSON answers into model objects. A
 * method builds a Request and hands it to fetch, to send, or straight to exchange when it needs
 * the raw answer; exchange adds the session headers, reports the link state and turns an
 * unexpected status into an exception chosen by the request's error rule. Decoding and key lookup
 * follow, and some calls then write to the session store or keep the raw list for the company.
 * Headers are read from the store for each request, so a new token or company id must be stored
 * before the next call.
 */
#include "services/api_service.h"

#include "models/json_read.h"
#include "services/http_client.h"
#include "services/session_store.h"
#include "services/text_forms.h"

#include <QJsonDocument>
#include <QStringDecoder>
#include <QUrl>

namespace brisqa {

namespace {

// Returns the first charset parameter that has a value, in any letter case and without its quotes:
// a header of application/json; Charset="utf-8" gives utf-8. The loop starts at 1 because element
// 0 is the media type. An empty result makes decode fall back to Latin-1.
QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> params = contentType.split(';');
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QByteArray p = params.at(i).trimmed();
        // More than 8 characters are required, so a bare "charset=" is passed over and the search
        // goes on.
        if (p.size() > 8 && p.left(8).compare("charset=", Qt::CaseInsensitive) == 0) {
            QByteArray name = p.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
                name = name.mid(1, name.size() - 2);
            return name;
        }
    }
    return {};
}

// The diagnostic text of an error value: a text as it is, anything else as compact JSON.
QString describe(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // A QJsonDocument holds only an array or an object at its top, which is why the plain values
    // below are written out by hand.
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toDouble());
    // Also reached for an undefined value.
    return QStringLiteral("null");
}

const QString kContent = QStringLiteral("content");

JsonNode dateTimeOrNull(const QDateTime &dt)
{
    return dt.isValid() ? JsonNode(text::isoDateTime(dt)) : JsonNode();
}

// The fields that creating and updating a customer have in common; both callers insert them one by
// one after their own leading fields. Phone and e-mail each go out as an array of one object, with
// no check for an empty value. The country is fixed at 1, the same one getState asks for.
JsonNode customerTail(const CustomerFields &c)
{
    return JsonNode::object({
        {QStringLiteral("federal_tax_id"), c.federalTaxId},
        {QStringLiteral("phones"), JsonNode::array({JsonNode::object({{QStringLiteral("number"), c.phone}})})},
        {QStringLiteral("emails"), JsonNode::array({JsonNode::object({{QStringLiteral("address"), c.email}})})},
        {QStringLiteral("city_id"), c.cityId},
        {QStringLiteral("state_id"), c.stateId},
        {QStringLiteral("country_id"), 1},
        {QStringLiteral("address"), c.address},
        {QStringLiteral("zip"), c.zip},
        {QStringLiteral("neighborhood"), c.neighborhood},
        {QStringLiteral("address_number"), c.addressNumber},
        {QStringLiteral("complement"), c.complement},
        {QStringLiteral("channel_id"), c.channelId},
        {QStringLiteral("birthdate"), c.birthdate},
    });
}

// The body shared by new and changed appointments. Every key is present in it: absent ids and
// notes go through JsonNode::orNull, and an invalid date takes the default node of dateTimeOrNull.
JsonNode appointmentBody(std::optional<qint64> professionalId, const std::optional<QString> &note,
                         std::optional<qint64> customerId, const QString &status,
                         std::optional<qint64> serviceId, const QDateTime &start, const QDateTime &end)
{
    return JsonNode::object({{QStringLiteral("appointment"), JsonNode::object({
        {QStringLiteral("professional_id"), JsonNode::orNull(professionalId)},
        {QStringLiteral("note"), JsonNode::orNull(note)},
        {QStringLiteral("customer_id"), JsonNode::orNull(customerId)},
        {QStringLiteral("status"), status},
        {QStringLiteral("service_id"), JsonNode::orNull(serviceId)},
        {QStringLiteral("started_at"), dateTimeOrNull(start)},
        {QStringLiteral("ended_at"), dateTimeOrNull(end)},
    })}});
}

} // namespace

// Judges by the text after the last dot, compared exactly: "host.br" is production, while
// "host.br/v1" leaves "br/v1" and is unknown. Without a dot lastIndexOf gives -1, so the whole
// address is compared.
QString environmentLabel(const QString &serviceBaseAddress)
{
    const QString last = serviceBaseAddress.mid(serviceBaseAddress.lastIndexOf(u'.') + 1);
    if (last == u"br")
        return QStringLiteral("AMBIENTE DE PRODUÇÃO");
    if (last == u"dev")
        return QStringLiteral("AMBIENTE DE TESTE");
    return QStringLiteral("UNKNOWN ENVIRONMENT");
}

ApiService::ApiService(SessionStore &store, Settings settings)
    : m_store(store)
    , m_settings(std::move(settings))
{
}

ApiService::~ApiService() = default;

// Built anew for each request, so it carries the token and company stored last. A missing value is
// sent as the text "null" rather than by leaving the header out, and the token goes without a
// scheme word in front.
ApiService::Headers ApiService::authHeader() const
{
    const std::optional<qint64> companyId = m_store.companyId();
    const std::optional<QString> token = m_store.authToken();
    return {
        {"Content-Type", "application/json"},
        {"X-Origin", "PDV_DESKTOP"},
        {"X-Company-Id", companyId ? text::integer(*companyId).toUtf8() : QByteArray("null")},
        {"Authorization", token ? token->toUtf8() : QByteArray("null")},
    };
}

void ApiService::writeEnvironment()
{
    m_store.setEnvironment(environmentLabel(m_settings.serviceBaseAddress));
}

// Makes a text fit for one path segment: "a/b" becomes "a%2Fb", so it cannot add a segment.
// Percent-encoded output is pure ASCII, which makes the Latin-1 conversion lossless.
QString ApiService::pathValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

std::optional<qint64> ApiService::sessionCompanyId() const
{
    return m_store.companyId();
}

// Does nothing without a keeper, a company or an array. The company is a parameter and not read
// from the store here, because the session may have moved to another company while the caller
// awaited its answer.
void ApiService::keepList(std::optional<qint64> companyId, KeptLists::List list, const QJsonValue &content)
{
    if (m_kept && companyId && content.isArray())
        m_kept->keep(*companyId, list, content.toArray());
}

// Every request of this class passes through here. It returns only for the request's expected
// status, or for a 404 under ErrorRule::Status. Otherwise it throws: TransportError when no answer
// came, ApiError for a refusal, ParseError when the address-independent error body cannot be read
// as its rule demands.
QCoro::Task<ApiService::Answer> ApiService::exchange(Request r)
{
    // Only query values are percent-encoded; the path and the names must arrive ready for use. For
    // example, page 1 and search "a&b" become "?page=1&search=a%26b".
    QByteArray address = m_settings.serviceBaseAddress.toUtf8() + r.path.toUtf8();
    for (qsizetype i = 0; i < r.query.size(); ++i) {
        address += i == 0 ? '?' : '&';
        address += r.query.at(i).first.toUtf8() + '=' + QUrl::toPercentEncoding(r.query.at(i).second);
    }
    // The address is already encoded and is parsed as such. StrictMode refuses malformed input,
    // where the tolerant mode would try to repair it.
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    if (!url.isValid())
        throw TransportError(QStringLiteral("Invalid service address"));

    HttpRequest request;
    request.url = url;
    request.timeoutMs = m_settings.requestTimeoutSeconds * 1000;
    request.answerLimit = m_answerLimit;
    request.headers = authHeader();
    for (auto &header : r.extraHeaders)
        request.headers.push_back(std::move(header));
    switch (r.method) {
    case Method::Get: request.method = "GET"; break;
    case Method::Delete: request.method = "DELETE"; break;
    case Method::Post: request.method = "POST"; break;
    case Method::Put: request.method = "PUT"; break;
    }
    // A JSON body wins when both are set; encodedBody goes out byte for byte. The existing
    // Content-Type entry is rewritten in place, because appending another would send the header
    // twice.
    if (r.body || r.encodedBody) {
        request.body = r.body ? r.body->toJson() : *r.encodedBody;
        for (auto &[name, value] : request.headers) {
            if (name == "Content-Type")
                value = "application/json; charset=utf-8";
        }
    }

    HttpAnswer received;
    try {
        received = co_await m_http.send(std::move(request));
    } catch (const TransportError &) {
        // Only a transport failure marks the link as unanswered. The exception is passed on
        // unchanged for the caller to handle.
        m_link.reportUnanswered();
        throw;
    }
    // Any status counts as an answer here, even 500, because the service was reached.
    m_link.reportAnswered();
    Answer answer;
    answer.status = received.status;
    answer.body = std::move(received.body);
    answer.contentType = received.header("Content-Type");

    // One exact status is success: a 200 where 201 is expected goes on to the error rules.
    if (answer.status == r.success)
        co_return answer;

    switch (r.error) {
    case ErrorRule::Status: {
        // Handed back as a normal answer; checkCashier turns it into a record with id -1. Other
        // statuses throw with a fixed message, and their body is not read.
        if (answer.status == 404)
            co_return answer;
        const QString message = QStringLiteral("Failed to load check cashiers");
        throw ApiError(answer.status, message, message);
    }
    // The error carries the value false, and the body is ignored.
    case ErrorRule::False:
        throw ApiError(answer.status, false, QStringLiteral("false"));
    case ErrorRule::Error: {
        // A body that is not JSON makes decode throw ParseError in place of the ApiError. An array
        // body turns into an empty object, so the key counts as missing and the stock message is
        // used.
        const QJsonValue value = decode(answer, Decoding::DeclaredCharset).toObject().value(QStringLiteral("error"));
        if (value.isUndefined() || value.isNull())
            throw ApiError(answer.status, QStringLiteral("Unknown error occurred."),
                           QStringLiteral("Unknown error occurred."));
        throw ApiError(answer.status, value, describe(value));
    }
    // Messages and Wrapped are treated alike and read "messages", while Message reads "message".
    // Unlike the Error rule there is no stock text: an answer without the key, or with null under
    // it, ends as ParseError.
    case ErrorRule::Messages:
    case ErrorRule::Wrapped:
    case ErrorRule::Message: {
        const QString key = r.error == ErrorRule::Message ? QStringLiteral("message") : QStringLiteral("messages");
        const QJsonValue value = decode(answer, Decoding::DeclaredCharset).toObject().value(key);
        if (value.isUndefined() || value.isNull())
            throw ParseError(QStringLiteral("Error answer (status %1) without \"%2\"").arg(answer.status).arg(key));
        throw ApiError(answer.status, value, describe(value));
    }
    }
    // Each case above returns or throws, so this is reached only when the rule matches none of
    // them.
    throw ParseError(QStringLiteral("Unexpected status %1").arg(answer.status));
}

// Both ways end in UTF-8 bytes, the encoding QJsonDocument::fromJson expects. Utf8 checks the body
// and passes it on as it is, whatever the header says. DeclaredCharset converts it first: byte E9
// under Latin-1 becomes C3 A9.
QJsonValue ApiService::decode(const Answer &answer, Decoding decoding)
{
    QByteArray utf8;
    if (decoding == Decoding::Utf8) {
        // Stateless makes a sequence cut off at the end of the body an error, instead of holding
        // it back for a next piece.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        // The text itself is not needed, but the conversion to QString is what runs the decoder;
        // without it hasError would have nothing to report.
        const QString text = decoder.decode(answer.body);
        if (decoder.hasError())
            throw ParseError(QStringLiteral("Answer is not valid UTF-8"));
        utf8 = answer.body;
    } else {
        const QByteArray charset = charsetOf(answer.contentType);
        // A missing charset is read as ISO-8859-1. An unknown name leaves the decoder invalid and
        // falls back to Latin-1 as well, in which every byte is a character.
        QStringDecoder decoder(charset.isEmpty() ? "ISO-8859-1" : charset.constData(),
                               QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringDecoder::Latin1, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(answer.body);
        if (decoder.hasError())
            throw ParseError(QStringLiteral("Answer does not decode as its declared charset"));
        utf8 = text.toUtf8();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError)
        throw ParseError(QStringLiteral("Answer is not JSON: %1 at %2").arg(error.errorString()).arg(error.offset));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Treats a missing key and a null value alike. An answer that is not an object fails the same way,
// since toObject then gives an empty object. Calls are nested to go down several levels, one key
// each.
QJsonValue ApiService::member(const QJsonValue &answer, const QString &key)
{
    const QJsonValue value = answer.toObject().value(key);
    if (value.isUndefined() || value.isNull())
        throw ParseError(QStringLiteral("Answer without \"%1\"").arg(key));
    return value;
}

// For calls that need the body. A refused request has already thrown in exchange, so decode works
// on a returned answer only.
QCoro::Task<QJsonValue> ApiService::fetch(Request request, Decoding decoding)
{
    const Answer answer = co_await exchange(std::move(request));
    co_return decode(answer, decoding);
}

// For calls where success alone matters. The body is not decoded, so an empty one is fine. The
// result is true or an exception, never false.
QCoro::Task<bool> ApiService::send(Request request)
{
    co_await exchange(std::move(request));
    co_return true;
}

// Session and users.

QCoro::Task<bool> ApiService::signin(const QString &email, const QString &password)
{
    // These requests carry the session headers too, with whatever token and company the store
    // still holds, or "null" for none.
    Request request(Method::Post, QStringLiteral("/auth/v1/signin"), {},
                    JsonNode::object({{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}), 201);
    const QJsonValue root = co_await fetch(std::move(request), Decoding::Utf8);

    // Read everything first: a malformed answer writes nothing.
    const RecordReader content(member(root, QStringLiteral("content")), "sign-in answer");
    const RecordReader user = content.requiredChild("user");
    // The service sends the default company inside "user"; an answer with it beside "user"
    // is read as well.
    const RecordReader defaultCompany = user.isEmpty("default_company") ? content.requiredChild("default_company")
                                                                         : user.requiredChild("default_company");
    const std::optional<QString> token = user.text("token");
    // fail is relied on not to return: the token, and the company id checked next, are
    // dereferenced below without another test.
    if (!token)
        user.fail("token", "is missing");
    const Company company = Company::fromJson(defaultCompany.object());
    if (!company.id)
        defaultCompany.fail("id", "is missing");
    // Stays empty when the answer has no companies, and is stored in that form as well.
    QJsonArray companies;
    if (!content.isEmpty("companies")) {
        companies = content.requiredObjectArray("companies");
        Company::listFromJson(companies); // each must read back as a Company
    }
    const std::optional<qint64> operatorId = user.integer("id");
    const std::optional<QString> operatorName = user.text("name");
    const std::optional<QString> operatorPhoto = user.text("avatar_url");
    const std::optional<qint64> pickupId = defaultCompany.integer("pickup_category_id");
    const std::optional<qint64> complementId = defaultCompany.integer("complement_category_id");
    const std::optional<qint64> defaultAccountId = defaultCompany.integer("default_account_id");

    // The writes start only after the last read above. Token and company id have to be among them
    // before getProfessionals runs, because its headers and the company it keeps the list for come
    // from the store.
    m_store.setAuthToken(*token);
    m_store.setCompany(company);
    m_store.setCompanyId(*company.id);
    m_store.setCompanies(companies);
    m_store.setOperatorId(operatorId);
    m_store.setOperatorName(operatorName);
    m_store.setOperatorPhoto(operatorPhoto);
    m_store.setPickupId(pickupId);
    m_store.setComplementId(complementId);
    m_store.setDefaultAccountId(defaultAccountId);

    // Sent with the new token and company id.
    const QList<Professional> professionals = co_await getProfessionals();
    // Reached only when the list was read. A failure in that call throws to the caller with the
    // session values above already stored.
    m_store.setProfessionals(professionals);
    co_return true;
}

QCoro::Task<bool> ApiService::signout()
{
    // Sends no request and leaves the store alone.
    co_return true;
}

QCoro::Task<bool> ApiService::forgetPassword(const QString &email)
{
    // A refusal is explained by the "error" key, with the stock message when that is absent.
    return send({Method::Post, QStringLiteral("/auth/v1/authentications/forgot_password"), {},
                 JsonNode::object({{QStringLiteral("email"), email}}), 201, ErrorRule::Error});
}

QCoro::Task<bool> ApiService::changePassword(const QString &password, const QString &newPassword)
{
    // A refusal is read from "message" here, so an error answer without that key ends as
    // ParseError and not as ApiError.
    return send({Method::Post, QStringLiteral("/private/v1/users/change_password"), {},
                 JsonNode::object({{QStringLiteral("password"), password},
                                   {QStringLiteral("new_password"), newPassword}}),
                 201, ErrorRule::Message});
}

// The answer's "content" is itself the new token. It is checked before either write, so a refused
// or malformed change leaves the old token and company together in the store.
QCoro::Task<bool> ApiService::postChangeCompany(qint64 companyId)
{
    Request request(Method::Post, QStringLiteral("/private/v1/users/change_company"), {},
                    JsonNode::object({{QStringLiteral("company_id"), companyId}}), 201);
    const QJsonValue root = co_await fetch(std::move(request), Decoding::DeclaredCharset);
    const QJsonValue token = member(root, QStringLiteral("content"));
    if (!token.isString())
        throw ParseError(QStringLiteral("Company change answer without a token"));
    m_store.setAuthToken(token.toString());
    m_store.setCompanyIdAndSelect(companyId);
    co_return true;
}

// The company is noted before the request, because it may change during the await and the list
// belongs to the one it was asked for. Parsing comes before keepList, so when listFromJson throws,
// nothing is kept. The other kept lists follow the same order.
QCoro::Task<QList<Professional>> ApiService::getProfessionals()
{
    const std::optional<qint64> company = sessionCompanyId();
    const QJsonValue root = co_await fetch({Method::Get, QStringLiteral("/private/v1/users/list")},
                                           Decoding::DeclaredCharset);
    const QJsonValue content = member(root, QStringLiteral("content"));
    QList<Professional> professionals = Professional::listFromJson(content);
    keepList(company, KeptLists::List::Professionals, content);
    co_return professionals;
}

// Catalogue.

QCoro::Task<QList<Product>> ApiService::getProducts()
{
    const std::optional<qint64> company = sessionCompanyId();
    // Read as UTF-8 whatever the header declares; by declared charset, an answer that names none
    // would be taken for Latin-1.
    const QJsonValue root = co_await fetch({Method::Get, QStringLiteral("/private/v1/products/list")}, Decoding::Utf8);
    const QJsonValue content = member(root, kContent);
    QList<Product> products = Product::listFromJson(content);
    keepList(company, KeptLists::List::Products, content);
    co_return products;
}

// The answer holds one product object, returned as a list of one. Empty content is no empty list:
// member throws ParseError for it.
QCoro::Task<QList<Product>> ApiService::getProductBarCode(qint64 barcode)
{
    Request request(Method::Get, QStringLiteral("/private/v1/products/get_product_by_barcode"),
                    {{QStringLiteral("barcode"), text::integer(barcode)}});
    const QJsonValue root = co_await fetch(std::move(request), Decoding::Utf8);
    co_return QList<Product>{Product::fromJson(member(root, kContent))};
}

QCoro::Task<QList<Item>> ApiService::getItens(const QString &search)
{
    Request request(Method::Get, QStringLiteral("/private/v1/items/list"), {{QStringLiteral("search"), search}});
    const std::optional<qint64> company = sessionCompanyId();
    const QJsonValue root = co_await fetch(std::move(request), Decoding::Utf8);
    const QJsonValue content = member(root, kContent);
    QList<Item> items = Item::listFromJson(content);
    // A filtered answer is only part of the catalogue, and keeping it would pass that part off as
    // the whole.
    if (search.isEmpty()) // the whole catalogue
        keepList(company, KeptLists::List::Items, content);
    co_return items;
}

QCoro::Task<QList<Service>> ApiService::getServices()
{
    const QJsonValue root = co_await fetch({Method::Get, QStringLiteral("/private/v1/services/list")}, Decoding::Utf8);
    co_return Service::listFromJson(member(root, kContent));
}

QCoro::Task<QList<Mymaterial>> ApiService::getMymaterials()
{
    const QJsonValue root = co_await fetch({Method::Get, QStringLiteral("/materials")}, Decoding::DeclaredCharset);
    // This answer has its list directly under "materials", without the "content" level of most
    // calls here.
    co_return Mymaterial::listFromJson(member(root, QStringLiteral("materials")));
}

QCoro::Task<QList<Categorie>> ApiService::getCategories()
{
    const QJsonValue root = co_await fetch({Method::Get, QStringLiteral("/private/v1/categories/list")}, Decoding::Utf8);
    // The list sits two levels down, and a missing level of either kind throws ParseError naming
    // the key.
    co_return Categorie::listFromJson(member(member(root, kContent), QStringLiteral("categories")));
}

QCoro::Task<QList<Payment>> ApiService::getPayment()
{
    const std::optional<qint64> company = sessionCompanyId();
    const QJsonValue root = co_await fetch({Method::Get, QStringLiteral("/private/v1/company_payment_methods/list")},
                                           Decoding::Utf8);
    // What is kept is this raw JSON array, not the parsed methods returned to the caller.
    const QJsonValue content = member(root, kContent);
    QList<Payment> methods = Payment::listFromJson(content);
    keepList(company, KeptLists::List::PaymentMethods, content);
    co_return methods;
}

QCoro::Task<QList<Credit>> ApiService::getCredit()
{
    const std::optional<qint64> company = sessionCompanyId();
    const QJsonValue root = co_await fetch({Method::Get, QStringLiteral("/private/v1/payment_method_flags/list")},
                                           Decoding::Utf8);
    const QJsonValue content = member(root, kContent);
    QList<Credit> flags = Credit::listFromJson(content);
    keepList(company, KeptLists::List::CardFlags, content);
    co_return flags;
}

QCoro::Task<bool> ApiService::postMaterials(const QString &name, qint64 initialQuantity, qint64 minimumQuantity)
{
    // The fields are wrapped in a "material" object, and success is 200 here, unlike the 201 of
    // most creating calls.
    return send({Method::Post, QStringLiteral("/materials"), {},
                 JsonNode::object({{QStringLiteral("material"), JsonNode::object({
                     {QStringLiteral("name"), name},
                     {QStringLiteral("initial_quantity"), initialQuantity},
                     {QStringLiteral("minimum_quantity"), minimumQuantity},
                 })}}),
                 200});
}

QCoro::Task<bool> ApiService::postAdjusts(qint64 id, const QString &reason, const QString &operatorText, qint64 quantity)
{
    // The id goes into both path and body, and the status is fixed at "DONE".
    return send({Method::Post, QStringLiteral("/private/v1/adjusts/") + text::integer(id), {},
                 JsonNode::object({
                     {QStringLiteral("id"), id},
                     {QStringLiteral("reason"), reason},
                     {QStringLiteral("operator"), operatorText},
                     {QStringLiteral("quantity"), quantity},
                     {QStringLiteral("status"), "DONE"},
                 }),
                 201});
}

// Customers.

QCoro::Task<QList<Customer>> ApiService::getCustomers(const QString &search)
{
    Request request(Method::Get, QStringLiteral("/private/v1/contacts/list"), {{QStringLiteral("search"), search}});
    const std::optional<qint64> company = sessionCompanyId();
    const QJsonValue root = co_await fetch(std::move(request), Decoding::Utf8);
    // The array lies one level below "content"; it is this inner one that is parsed and kept.
    const QJsonValue contacts = member(member(root, kContent), QStringLiteral("contacts"));
    QList<Customer> customers = Customer::listFromJson(contacts);
    keepList(company, KeptLists::List::Customers, contacts);
    co_return customers;
}

QCoro::Task<QList<Statie>> ApiService::getState()
{
    // Asks for the states of country 1, the country customerTail writes into each customer.
    Request request(Method::Get, QStringLiteral("/private/v1/states/list"), {{QStringLiteral("country_id"), QStringLiteral("1")}});
    const QJsonValue root = co_await fetch(std::move(request), Decoding::Utf8);
    co_return Statie::listFromJson(member(root, kContent));
}

QCoro::Task<QList<City>> ApiService::getCity(qint64 stateId)
{
    Request request(Method::Get, QStringLiteral("/private/v1/cities/list"), {{QStringLiteral("state_id"), text::integer(stateId)}});
    const QJsonValue root = co_await fetch(std::move(request), Decoding::Utf8);
    co_return City::listFromJson(member(root, kContent));
}

QCoro::Task<QList<Channel>> ApiService::getChannels()
{
    const QJsonValue root = co_await fetch({Method::Get, QStringLiteral("/private/v1/channels/list")}, Decoding::Utf8);
    co_return Channel::listFromJson(member(root, kContent));
}

// Returns the raw JSON and not a Customer. The key is read without member, so a missing "content"
// does not throw but yields an undefined value, which the caller has to check for.
QCoro::Task<QJsonValue> ApiService::getCustomerById(qint64 id)
{
    const QJsonValue root = co_await fetch({Method::Get, QStringLiteral("/private/v1/contacts/") + text::integer(id)},
                                           Decoding::Utf8);
    co_return root.toObject().value(QStringLiteral("content"));
}

QCoro::Task<bool> ApiService::postCustumers(const CustomerFields &c)
{
    // The one name fills both the short and the full name.
    JsonNode body = JsonNode::object({
        {QStringLiteral("contributor_type"), c.contributorType},
        {QStringLiteral("short_name"), c.name},
        {QStringLiteral("full_name"), c.name},
    });
    // The tail needs a name: asObject gives access into the node, and a temporary in the loop
    // header would be destroyed before the loop runs.
    const JsonNode tail = customerTail(c);
    for (const auto &[key, value] : *tail.asObject())
        body.insert(key, value);
    return send({Method::Post, QStringLiteral("/private/v1/contacts"), {}, body, 201});
}

QCoro::Task<bool> ApiService::updateCustomers(qint64 id, const CustomerFields &c)
{
    // Differs from creating in the id, sent in body and path, and in PUT with 200 as success. The
    // shared fields are inserted the same way.
    JsonNode body = JsonNode::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("short_name"), c.name},
        {QStringLiteral("contributor_type"), c.contributorType},
        {QStringLiteral("full_name"), c.name},
    });
    const JsonNode tail = customerTail(c);
    for (const auto &[key, value] : *tail.asObject())
        body.insert(key, value);
    return send({Method::Put, QStringLiteral("/private/v1/contacts/") + text::integer(id), {}, body, 200});
}

// Sales and fiscal documents.

QByteArray ApiService::saleBody(std::optional<qint64> customerId, Money total, Money subtotal, Money discount,
                                qint64 cashierId, qint64 salesmanId, const QList<JsonNode> &saleItems,
                                const QList<JsonNode> &salePayments)
{
    // Returns finished bytes and not a node, because postSaleBody takes an encoded body and sends
    // it unchanged. The amounts go through Money's own toJson, and the payment condition is fixed
    // at 1.
    return JsonNode::object({
                                {QStringLiteral("customer_id"), JsonNode::orNull(customerId)},
                                {QStringLiteral("total"), total.toJson()},
                                {QStringLiteral("payment_condition"), 1},
                                {QStringLiteral("subtotal"), subtotal.toJson()},
                                {QStringLiteral("discount"), discount.toJson()},
                                {QStringLiteral("cashier_id"), cashierId},
                                {QStringLiteral("salesman_id"), salesmanId},
                                {QStringLiteral("sale_items"), JsonNode(saleItems)},
                                {QStringLiteral("sale_payments"), JsonNode(salePayments)},
                            })
        .toJson();
}

// Encodes the sale, posts it and stores the id from the answer. When the post throws, or its
// answer has no usable id, the store keeps the id it had.
QCoro::Task<bool> ApiService::postSales(std::optional<qint64> customerId, Money total, Money subtotal,
                                        Money discount, qint64 cashierId, qint64 salesmanId,
                                        const QList<JsonNode> &saleItems, const QList<JsonNode> &salePayments,
                                        const QString &saleKey)
{
    QByteArray body = saleBody(customerId, total, subtotal, discount, cashierId, salesmanId, saleItems, salePayments);
    const qint64 id = co_await postSaleBody(std::move(body), saleKey);
    m_store.setIdXml(id);
    co_return true;
}

QCoro::Task<qint64> ApiService::postSaleBody(QByteArray body, QString saleKey)
{
    // The JSON body stays unset on purpose, since exchange would prefer it to encodedBody.
    Request request(Method::Post, QStringLiteral("/private/v1/pos"), {}, std::nullopt, 201);
    request.encodedBody = std::move(body);
    // By convention this header lets a service recognise a repeated request, so a repeat of one
    // sale has to carry the same key. An empty key sends no header.
    if (!saleKey.isEmpty())
        request.extraHeaders.push_back({"Idempotency-Key", saleKey.toUtf8()});
    const QJsonValue root = co_await fetch(std::move(request), Decoding::DeclaredCharset);
    // A missing level gives an empty object and in the end an undefined id, so the single check
    // below covers the whole chain.
    const QJsonValue id = root.toObject().value(QStringLiteral("content")).toObject()
                              .value(QStringLiteral("sale")).toObject().value(QStringLiteral("id"));
    // isDouble holds for every JSON number, so whole numbers need the second test: 12.0 passes as
    // 12, but for 12.5 toInteger falls back to 0, and the two differ.
    if (!id.isDouble() || id.toDouble() != double(id.toInteger()))
        throw ParseError(QStringLiteral("Sale answer without an integer \"content\" -> \"sale\" -> \"id\""));
    co_return id.toInteger();
}

// The reason travels in the query, as the request has no body. Any status but 200 throws an
// ApiError carrying false, without the service's own explanation.
QCoro::Task<bool> ApiService::cancelSale(qint64 saleId, const QString &reason)
{
    return send({Method::Delete, QStringLiteral("/private/v1/pos/") + text::integer(saleId),
                 {{QStringLiteral("reason_for_cancel"), reason}}, std::nullopt, 200, ErrorRule::False});
}

QCoro::Task<Sale> ApiService::getSale(qint64 id)
{
    const QJsonValue root = co_await fetch({Method::Get, QStringLiteral("/private/v1/sales/") + text::integer(id)},
                                           Decoding::Utf8);
    co_return Sale::fromJson(member(root, kContent));
}

// Asks for the same address as getSale. The difference is the error rule: Wrapped takes the
// refusal from "messages".
QCoro::Task<Sale> ApiService::saleShow(qint64 id)
{
    Request request(Method::Get, QStringLiteral("/private/v1/sales/") + text::integer(id), {}, std::nullopt, 200,
                    ErrorRule::Wrapped);
    const QJsonValue root = co_await fetch(std::move(request), Decoding::Utf8);
    co_return Sale::fromJson(member(root, kContent));
}

QCoro::Task<QList<Sale>> ApiService::getSales(const QDateTime &date, std::optional<qint64> salesmanId, SaleLines lines)
{
    // The same text serves as start and end, so the list covers the one date given.
    const QString day = text::standardDateTime(date);
    // Asks for the first page only, with 100 sales to a page. Without a salesman the parameter is
    // still sent, with an empty value.
    Request request(Method::Get, QStringLiteral("/private/v1/sales/list"),
                    {{QStringLiteral("page"), QStringLiteral("1")},
                     {QStringLiteral("paginates_per"), QStringLiteral("100")},
                     {QStringLiteral("start_date"), day},
                     {QStringLiteral("end_date"), day},
                     {QStringLiteral("salesman_id"), salesmanId ? text::integer(*salesmanId) : QString()},
                     {QStringLiteral("source"), QStringLiteral("PDV")}});
    // Calls exchange directly because the one body is decoded twice below, each time in another
    // way.
    const Answer answer = co_await exchange(std::move(request));
    // The total is read by declared charset, the list as UTF-8; both before the store write.
    const RecordReader content(member(decode(answer, Decoding::DeclaredCharset), kContent), "sales answer");
    const std::optional<double> total = content.number("total");
    if (!total)
        content.fail("total", "is missing");
    const QList<Sale> sales = Sale::listFromJson(member(member(decode(answer, Decoding::Utf8), kContent),
                                                        QStringLiteral("sales")),
                                                 lines);
    m_store.setTotalSales(*total);
    co_return sales;
}

// Here "content" is the list itself, while getSales finds it one level deeper under "sales".
QCoro::Task<QList<Sale>> ApiService::getSaleByCashier(qint64 cashierId)
{
    const QJsonValue root = co_await fetch(
        {Method::Get, QStringLiteral("/private/v1/cashiers/") + text::integer(cashierId) + QStringLiteral("/sales")},
        Decoding::Utf8);
    co_return Sale::listFromJson(member(root, kContent));
}

// Success is 201, and a refusal is read from "message". The content is returned as raw JSON and is
// undefined when the key is missing, so the caller must test it.
QCoro::Task<QJsonValue> ApiService::sendDanfe(qint64 saleId)
{
    Request request(Method::Post, QStringLiteral("/private/v1/nfces"), {},
                    JsonNode::object({{QStringLiteral("sale_id"), saleId}}), 201, ErrorRule::Message);
    const QJsonValue root = co_await fetch(std::move(request), Decoding::DeclaredCharset);
    co_return root.toObject().value(QStringLiteral("content"));
}

// A GET that makes the service act: sale and address go in the query, and only the status is
// looked at.
QCoro::Task<bool> ApiService::sendEmailNFE(qint64 saleId, const QString &email)
{
    return send({Method::Get, QStringLiteral("/private/v1/nfces/print"),
                 {{QStringLiteral("sale_id"), text::integer(saleId)}, {QStringLiteral("email"), email}},
                 std::nullopt, 200, ErrorRule::Message});
}

QCoro::Task<QJsonObject> ApiService::postIssueCfe(const Sale &sale)
{
    const JsonNode body = JsonNode::object({
        {QStringLiteral("sale_id"), JsonNode::orNull(sale.id)},
        {QStringLiteral("access_key"), JsonNode::orNull(sale.accessKey)},
        {QStringLiteral("authorization_xml"), JsonNode::orNull(sale.authorizationXml)},
        {QStringLiteral("invoice_number"), JsonNode::orNull(sale.invoiceNumber)},
        {QStringLiteral("invoice_serie"), JsonNode::orNull(sale.invoiceSerie)},
        {QStringLiteral("emission_at"), sale.emissionAt ? text::standardDateTime(*sale.emissionAt) : QStringLiteral("null")},
    });
    Request request(Method::Put, QStringLiteral("/private/v1/pos/cfe_issue"), {}, body, 200);
    const QJsonValue root = co_await fetch(std::move(request), Decoding::DeclaredCharset);
    const QJsonValue content = member(root, kContent);
    // member has only shown that a value is there. Without this test toObject would quietly turn a
    // text or an array into an empty object.
    if (!content.isObject())
        throw ParseError(QStringLiteral("CF-e report answer whose \"content\" is not an object"));
    co_return content.toObject();
}

// Cashier and cash entries.

QCoro::Task<QList<CheckCashier>> ApiService::checkCashier()
{
    // ErrorRule::Status lets a 404 come back as an answer instead of an exception.
    Request request(Method::Get, QStringLiteral("/private/v1/cashiers/check_cashier"), {}, std::nullopt, 200,
                    ErrorRule::Status);
    const Answer answer = co_await exchange(std::move(request));
    // Starts as null and stays so on a 404, and a 200 without "content" gives undefined. Both
    // become id -1 below, so the list returned has exactly one entry and callers tell the cases
    // apart by that id, not by an empty list.
    QJsonValue content;
    if (answer.status == 200)
        content = decode(answer, Decoding::DeclaredCharset).toObject().value(kContent);
    if (content.isUndefined() || content.isNull())
        content = QJsonObject{{QStringLiteral("id"), -1}};
    co_return QList<CheckCashier>{CheckCashier::fromJson(content)};
}

QCoro::Task<QList<Cashier>> ApiService::getCashiers()
{
    const QJsonValue root = co_await fetch({Method::Get, QStringLiteral("/private/v1/cashiers/list")},
                                           Decoding::DeclaredCharset);
    // The list is under the singular key "cashier".
    co_return Cashier::listFromJson(member(member(root, kContent), QStringLiteral("cashier")));
}

QCoro::Task<QList<PositionCashier>> ApiService::getCashierPosition(qint64 cashierId)
{
    const QJsonValue root = co_await fetch({Method::Get, QStringLiteral("/private/v1/cashiers/") + text::integer(cashierId)},
                                           Decoding::Utf8);
    // One object comes back and is wrapped as a list of one.
    co_return QList<PositionCashier>{PositionCashier::fromJson(member(root, kContent))};
}

QCoro::Task<QList<EntriesCashier>> ApiService::getEntries(qint64 cashierId)
{
    const QJsonValue root = co_await fetch(
        {Method::Get, QStringLiteral("/private/v1/cashiers/") + text::integer(cashierId) + QStringLiteral("/entries")},
        Decoding::Utf8);
    co_return EntriesCashier::listFromJson(member(root, kContent));
}

QCoro::Task<QList<Entries>> ApiService::getEntriesIndex(const QDateTime &date)
{
    // Both bounds carry the same date text, as in getSales. The list then lies under "entries"
    // inside "content".
    const QString day = text::standardDateTime(date);
    Request request(Method::Get, QStringLiteral("/private/v1/entries/list"),
                    {{QStringLiteral("start_date"), day}, {QStringLiteral("end_date"), day}});
    const QJsonValue root = co_await fetch(std::move(request), Decoding::Utf8);
    co_return Entries::listFromJson(member(member(root, kContent), QStringLiteral("entries")));
}

QCoro::Task<bool> ApiService::postNewCashier(Money startAmount)
{
    // Creating a cashier expects 201, while changing its start amount below expects 200; the other
    // code would be treated as a failure in either call.
    return send({Method::Post, QStringLiteral("/private/v1/cashiers"), {},
                 JsonNode::object({{QStringLiteral("start_amount"), startAmount.toJson()}}), 201});
}

QCoro::Task<bool> ApiService::postNewStartAmount(qint64 cashierId, Money startAmount)
{
    return send({Method::Put, QStringLiteral("/private/v1/cashiers/") + text::integer(cashierId), {},
                 JsonNode::object({{QStringLiteral("start_amount"), startAmount.toJson()}}), 200});
}

QCoro::Task<bool> ApiService::postCloseCashier(Money deposit, Money closingAmount, const QString &note)
{
    // A DELETE without a body, so the amounts go into the query as decimal texts and not as JSON
    // values. An empty note is left out altogether.
    Query query{{QStringLiteral("end_amount"), closingAmount.toShortestDecimalText()},
                {QStringLiteral("deposit"), deposit.toShortestDecimalText()}};
    if (!note.isEmpty())
        query.push_back({QStringLiteral("note"), note});
    return send({Method::Delete, QStringLiteral("/private/v1/cashiers"), std::move(query)});
}

QCoro::Task<bool> ApiService::postReopenCashier()
{
    // Uses GET with no parameters; the cashier to reopen is not named in the request.
    return send({Method::Get, QStringLiteral("/private/v1/cashiers/reopen")});
}

QCoro::Task<bool> ApiService::postEntries(qint64 categoryId, const QString &description, Money amount)
{
    return send({Method::Post, QStringLiteral("/private/v1/cashiers/entries"), {},
                 JsonNode::object({{QStringLiteral("category_id"), categoryId},
                                   {QStringLiteral("description"), description},
                                   {QStringLiteral("amount"), amount.toJson()}}),
                 201});
}

// Appointments and reports.

QCoro::Task<QList<AppoitmentModel>> ApiService::getAppointments()
{
    const QJsonValue root = co_await fetch({Method::Get, QStringLiteral("/appointments")}, Decoding::DeclaredCharset);
    // Another answer with its list at the top level, without "content".
    co_return AppoitmentModel::listFromJson(member(root, QStringLiteral("appointments")));
}

QCoro::Task<QList<AppoitmentModel>> ApiService::getHistoryAppointment(qint64 id)
{
    const QJsonValue root = co_await fetch(
        {Method::Get, QStringLiteral("/appointments/") + text::integer(id) + QStringLiteral("/history")},
        Decoding::DeclaredCharset);
    // The whole answer is passed on as the list, which works because decode returns an array at
    // the top as an array.
    co_return AppoitmentModel::listFromJson(root);
}

// Takes the end date first and the start date second. Both have the same type, so swapped
// arguments compile and ask for a reversed period.
QCoro::Task<QList<SalePerProfessional>> ApiService::getSalesPerProfessional(const QDateTime &endDate,
                                                                            const QDateTime &startDate)
{
    Request request(Method::Get, QStringLiteral("/reports/sales_per_professional"),
                    {{QStringLiteral("start_date"), text::standardDateTime(startDate)},
                     {QStringLiteral("end_date"), text::standardDateTime(endDate)}});
    const QJsonValue root = co_await fetch(std::move(request), Decoding::DeclaredCharset);
    co_return SalePerProfessional::listFromJson(member(root, QStringLiteral("professionals")));
}

QCoro::Task<bool> ApiService::postAppointment(std::optional<qint64> professionalId, const std::optional<QString> &note,
                                              std::optional<qint64> customerId, std::optional<qint64> serviceId,
                                              const QDateTime &start, const QDateTime &end)
{
    // A new appointment starts as "SCHEDULED"; updateAppointment lets the caller choose the
    // status.
    return send({Method::Post, QStringLiteral("/appointments"), {},
                 appointmentBody(professionalId, note, customerId, QStringLiteral("SCHEDULED"), serviceId, start, end),
                 200});
}

QCoro::Task<bool> ApiService::updateAppointment(const QString &id, std::optional<qint64> professionalId,
                                                const std::optional<QString> &note, std::optional<qint64> customerId,
                                                const QString &status, std::optional<qint64> serviceId,
                                                const QDateTime &start, const QDateTime &end)
{
    // The id is free text, unlike the integer ids elsewhere, so it is encoded before it joins the
    // path.
    return send({Method::Put, QStringLiteral("/appointments/") + pathValue(id), {},
                 appointmentBody(professionalId, note, customerId, status, serviceId, start, end), 200});
}

} // namespace brisqa
