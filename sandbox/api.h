// The HTTP face of the sandbox: routes, authentication, body checks and the JSON forms of the
// stored rows that several route groups share.
#pragma once

#include "db.h"

#include <httplib.h>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>
#include <string>

namespace brisqa::sandbox {

// A refusal: answered with the status and a body holding "messages" (and "message", "error").
struct HttpError {
    int status;
    std::string text;
};

// The body of a refusal: {"messages": [text], "message": text, "error": text}.
Json errorBody(const std::string &text);

[[noreturn]] inline void refuse(int status, std::string text) { throw HttpError{status, std::move(text)}; }
[[noreturn]] inline void invalid(std::string text) { refuse(422, std::move(text)); }
[[noreturn]] inline void notFound(std::string text) { refuse(404, std::move(text)); }

struct Call {
    const httplib::Request &http;
    Json body;                 // the parsed JSON object of a POST or PUT; null otherwise
    std::int64_t userId = 0;   // the authenticated user (private routes)
    std::int64_t companyId = 0;
    std::string baseUrl;       // scheme and host the client used, for the picture addresses

    std::int64_t pathId(std::size_t index = 1) const;
    std::string query(const char *name) const;   // empty when absent
    bool hasQuery(const char *name) const;
};

struct Reply {
    int status = 200;
    Json body = Json::object();
    std::string raw;      // bytes answered instead of the JSON body when rawType is set
    std::string rawType;
};

// {"content": content}, moved in (a braced body would copy it, which shows on the long lists).
inline Reply answer(int status, Json content)
{
    Reply reply;
    reply.status = status;
    reply.body["content"] = std::move(content);
    return reply;
}

enum class Access {
    Public,         // no token needed
    Private,        // a known token for the "X-Company-Id" company
    AnyMembership,  // a known token; the header company only has to be one of the user's
};

class Api {
public:
    using Handler = std::function<Reply(Call &)>;

    Api(Db &db, httplib::Server &server, std::string scheme);
    Db &db() { return m_db; }
    void on(const char *method, const std::string &pattern, Access access, Handler handler);

    // Test hook: the next `count` sale answers are dropped (see Options::dropSaleAnswers).
    void dropSaleAnswers(int count) { m_dropSaleAnswers = count; }
    // Whether this sale answer is one to drop; counts it down.
    bool takeSaleAnswerDrop();
    // How long a session token acts after its sign-in (Options::tokenLifetimeMs).
    void setTokenLifetimeMs(std::int64_t ms) { m_tokenLifetimeMs = ms; }
    std::int64_t tokenLifetimeMs() const { return m_tokenLifetimeMs; }

private:
    void handle(const httplib::Request &req, httplib::Response &res, Access access, const Handler &handler);

    Db &m_db;
    httplib::Server &m_server;
    std::string m_scheme;
    std::atomic<int> m_dropSaleAnswers{0};
    std::int64_t m_tokenLifetimeMs = 12LL * 3600 * 1000;
};

// Request bodies nested deeper than this are refused before they are parsed.
constexpr int kMaxJsonDepth = 64;

// Closes the connection of the request being served without answering it (the test hook
// above); the answer written afterwards goes nowhere. Answers false where it cannot (the answer
// then goes out as usual).
bool dropConnection(const httplib::Request &request);

// Body checks: a value of the wrong JSON type, a missing required value or one out of range is
// a 422 refusal naming the key.
const Json &member(const Json &object, const char *key);
std::int64_t needInt(const Json &object, const char *key);
std::optional<std::int64_t> optInt(const Json &object, const char *key);
double needNumber(const Json &object, const char *key);
// A JSON number or decimal text (values the client echoes from answers "as received").
double needAmount(const Json &object, const char *key);
std::optional<double> optAmount(const Json &object, const char *key);
// The same read into cents (or thousandths of a quantity): 422 naming the key when the value is
// beyond kMaxCents (kMaxThousandths). needCents takes a JSON number only, like needNumber.
std::int64_t needCents(const Json &object, const char *key);
std::int64_t needAmountCents(const Json &object, const char *key);
std::optional<std::int64_t> optAmountCents(const Json &object, const char *key);
std::int64_t needThousandths(const Json &object, const char *key);
std::string needText(const Json &object, const char *key, bool nonEmpty = false);
std::optional<std::string> optText(const Json &object, const char *key);
const Json &needObject(const Json &object, const char *key);
const Json &needArray(const Json &object, const char *key);
// A query value read as an integer / a money amount; 422 when present and not one.
std::optional<std::int64_t> queryInt(const Call &call, const char *name);
std::optional<double> queryAmount(const Call &call, const char *name);
std::optional<std::int64_t> queryCents(const Call &call, const char *name);
// The days of "start_date" and "end_date" (the dated lists and the report); 422 unless both
// are dates.
struct DayPeriod {
    std::string start;
    std::string end;
};
DayPeriod queryPeriod(const Call &call);
// An absolute picture address for a stored path ("/images/…"); null for none.
Json pictureUrl(const Call &call, const Json &storedPath);

// Shared JSON forms.
Json companyJson(Db &db, const Call &call, std::int64_t companyId);
Json userJson(const Call &call, const Json &userRow);
Json saleJson(Db &db, const Call &call, std::int64_t saleId);
// The answers of several sales in the order of the ids (null for an unknown id), read with a
// fixed number of queries whatever their number.
std::vector<Json> saleJsons(Db &db, const Call &call, const std::vector<std::int64_t> &saleIds);
Json positionJson(Db &db, const Call &call, std::int64_t cashierId);
std::optional<std::int64_t> openCashierId(Db &db, std::int64_t companyId);
// Puts a message in the outbox (no mail leaves the machine).
void queueMail(Db &db, std::optional<std::int64_t> companyId, const std::string &to, const std::string &subject,
               const std::string &body);

// Route groups.
void registerSession(Api &api);
void registerCatalogue(Api &api);
void registerCustomers(Api &api);
void registerSales(Api &api);
void registerCashier(Api &api);
void registerAgenda(Api &api);
void registerPublicFiles(Api &api);
// How many drawn pictures the public files keep (never more than maxCachedPictures).
std::size_t cachedPictureCount();
inline constexpr std::size_t maxCachedPictures = 256;

} // namespace brisqa::sandbox
