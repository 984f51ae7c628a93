#pragma once

#include "services/http_client.h"

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace brisqa {

// What a known postcode fills in on the customer form.
struct CepAddress {
    QString street;       // "logradouro"
    QString neighborhood; // "bairro"
    QString uf;           // "uf", the state's two letters
    QString city;         // "localidade"
};

// The postcode look-up on the public postcode service (ViaCEP): GET "/ws/" + postcode +
// "/json/" on its base address, with no header of the client's. The service is outside input:
// an answer that is late, not 200 or not a JSON object is no answer.
class SearchCep
{
public:
    static constexpr int kDefaultTimeoutMs = 10000;

    explicit SearchCep(QString baseAddress, int timeoutMs = kDefaultTimeoutMs);
    SearchCep(const SearchCep &) = delete;
    SearchCep &operator=(const SearchCep &) = delete;

    // The decoded answer for the postcode as typed (its text percent-encoded into the path), or
    // nothing when the look-up failed; a failure ("Erro ao buscar CEP" for a status other than
    // 200) is written to the diagnostic output. A look-up under way when this is destroyed never
    // resumes its caller.
    QCoro::Task<std::optional<QJsonObject>> buscarCep(const QString &cep);

    // The address of an answer: nothing when the service says it does not know the postcode
    // ("erro") or when any of the four values is not text.
    static std::optional<CepAddress> addressOf(const QJsonObject &answer);

    // Whether two place names are the same once both are in lower case without diacritics
    // ("SAO PAULO" and "São Paulo").
    static bool sameName(const QString &a, const QString &b);

private:
    QString m_baseAddress;
    int m_timeoutMs;
    HttpClient m_http;
};

} // namespace brisqa
