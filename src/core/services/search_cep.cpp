/*
 * Asks the postcode service for an address and reads the JSON it returns. buscarCep() does the
 * network part and logs a ServiceError before returning nothing; addressOf() is a separate step
 * without network access, needed because a 200 answer can still say the postcode is unknown.
 * sameName() compares place names by their folded forms.
 */
#include "services/search_cep.h"

#include "services/text_forms.h"

#include "services/service_error.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

namespace brisqa {

namespace {

constexpr qint64 kAnswerLimit = 64 * 1024;

using text::folded;

} // namespace

SearchCep::SearchCep(QString baseAddress, int timeoutMs)
    : m_baseAddress(std::move(baseAddress)), m_timeoutMs(timeoutMs)
{
}

QCoro::Task<std::optional<QJsonObject>> SearchCep::buscarCep(const QString &cep)
{
    HttpRequest request;
    request.method = "GET";
    // Encoding keeps typed text within one path segment: "01/2" becomes "01%2F2". StrictMode makes
    // a malformed address invalid instead of repairing it.
    request.url = QUrl(m_baseAddress + QStringLiteral("/ws/") + QString::fromLatin1(QUrl::toPercentEncoding(cep))
                           + QStringLiteral("/json/"),
                       QUrl::StrictMode);
    request.timeoutMs = m_timeoutMs;
    request.answerLimit = kAnswerLimit;
    try {
        const HttpAnswer answer = co_await m_http.send(std::move(request));
        if (answer.status != 200)
            throw ApiError(answer.status, QJsonValue(), QStringLiteral("Erro ao buscar CEP"));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(answer.body, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            throw ParseError(QStringLiteral("Erro ao buscar CEP: the answer is not a JSON object"));
        co_return document.object();
    } catch (const ServiceError &e) {
        qWarning("Postcode lookup failed: %s", e.what());
    }
    co_return std::nullopt;
}

std::optional<CepAddress> SearchCep::addressOf(const QJsonObject &answer)
{
    // The key's presence is enough, whatever its value.
    if (answer.contains(QStringLiteral("erro")))
        return std::nullopt;
    const QJsonValue street = answer.value(QStringLiteral("logradouro"));
    const QJsonValue neighborhood = answer.value(QStringLiteral("bairro"));
    const QJsonValue uf = answer.value(QStringLiteral("uf"));
    const QJsonValue city = answer.value(QStringLiteral("localidade"));
    // A missing key reads as undefined and fails this test, but an empty string passes, so address
    // parts may be blank.
    for (const QJsonValue &v : {street, neighborhood, uf, city})
        if (!v.isString())
            return std::nullopt;
    return CepAddress{street.toString(), neighborhood.toString(), uf.toString(), city.toString()};
}

bool SearchCep::sameName(const QString &a, const QString &b)
{
    return folded(a) == folded(b);
}

} // namespace brisqa
