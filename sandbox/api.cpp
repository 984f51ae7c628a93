/*
 * Turns HTTP requests into calls on route handlers and their results or exceptions into JSON
 * answers. `Api::on` registers a route whose lambda runs `Api::handle`, which builds a `Call`,
 * checks the session, parses the body, runs the handler and writes the `Reply`. Handlers read
 * their input through the `need…`, `opt…` and `query…` functions, which leave by exception when a
 * value is missing or malformed, so a handler needs no error path of its own. The remaining
 * functions shape database rows into the JSON that several routes share, look up the open cashier
 * and queue mail.
 */
#include "api.h"

#include "clock.h"
#include "money.h"
#include "tokens.h"
#include "wire.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace brisqa::sandbox {

// The same text goes out under three keys, `messages` being a list of one, so a client may read
// whichever form it knows.
Json errorBody(const std::string &text)
{
    Json body = Json::object();
    body["messages"] = Json::array({text});
    body["message"] = text;
    body["error"] = text;
    return body;
}

namespace {

// Accepts the whole text or nothing. `from_chars` stops at the first character that is no digit,
// so "12a" parses 12 but leaves `ptr` short of the end and is refused; a leading blank or "+" and
// a number beyond 64 bits are refused too. "-5" is accepted.
std::optional<std::int64_t> parseInteger(const std::string &text)
{
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Limits a Host header to the characters of a name, an IPv4 or bracketed IPv6 address and a port,
// because `handle` copies it into the base of the picture URLs it sends back. "salon:8080" passes;
// an empty text or "a/b" does not.
bool plainHost(const std::string &host)
{
    if (host.empty() || host.size() > 255)
        return false;
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
                        || c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// `index` counts the groups of the route's pattern: 0 is the whole match, 1 the first group. A
// group that is no 64-bit integer is answered as a missing resource, not as a bad parameter.
// `notFound` has to throw, since the value is dereferenced right after it.
std::int64_t Call::pathId(std::size_t index) const
{
    if (index >= http.matches.size())
        notFound("Recurso não encontrado");
    auto value = parseInteger(http.matches[index].str());
    if (!value)
        notFound("Recurso não encontrado");
    return *value;
}

std::string Call::query(const char *name) const { return http.get_param_value(name); }
bool Call::hasQuery(const char *name) const { return http.has_param(name); }

// Takes one of the pending drops, if there is one; concurrent requests cannot take the same one.
bool Api::takeSaleAnswerDrop()
{
    int left = m_dropSaleAnswers.load();
    // A failed exchange reloads `left`, so the test runs again on the current count. With a count
    // of 1 and two threads, one swaps 1 for 0 and keeps `left` at 1, which returns true; the other
    // reloads 0, leaves the loop and returns false. The count does not go below zero here.
    while (left > 0 && !m_dropSaleAnswers.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

// Ends the connection of a request under way, so that its client gets no answer. Returns false
// when no descriptor matches, and on Windows, where nothing is tried.
bool dropConnection(const httplib::Request &request)
{
#ifdef _WIN32
    (void)request;
    return false;
#else
    // The server does not hand its handlers the socket: it is the open descriptor whose local
    // and peer ports are this request's. The descriptors of a sandbox are few and low.
    const auto portOf = [](const sockaddr_storage &a) {
        return a.ss_family == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in &>(a).sin_port)
             : a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6 &>(a).sin6_port)
                                       : -1;
    };
    const long limit = std::min<long>(sysconf(_SC_OPEN_MAX), 65536);
    for (int fd = 0; fd < limit; ++fd) {
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // Descriptors that are no sockets fail the first call, and listening sockets, which have
        // no peer, fail the second.
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize) != 0
            || getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0)
            continue;
        // Both ports are needed: connections accepted by one server share the local port and
        // differ by the peer's. `shutdown` ends the traffic but leaves the descriptor open for the
        // server to close; closing it here would free its number for reuse while the server still
        // holds it.
        if (portOf(local) == request.local_port && portOf(peer) == request.remote_port) {
            ::shutdown(fd, SHUT_RDWR);
            return true;
        }
    }
    return false;
#endif
}

Api::Api(Db &db, httplib::Server &server, std::string scheme)
    : m_db(db), m_server(server), m_scheme(std::move(scheme))
{
}

// The lambda keeps `this`, so the Api must outlive the serving of its routes. A method name other
// than GET, POST or PUT registers a DELETE route.
void Api::on(const char *method, const std::string &pattern, Access access, Handler handler)
{
    auto route = [this, access, handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
        handle(req, res, access, handler);
    };
    const std::string m = method;
    if (m == "GET")
        m_server.Get(pattern, route);
    else if (m == "POST")
        m_server.Post(pattern, route);
    else if (m == "PUT")
        m_server.Put(pattern, route);
    else
        m_server.Delete(pattern, route);
}

// The session is checked before the body is parsed, so an unauthenticated request is refused
// whatever it carries. `reply` is assigned only when the handler returns; after an exception it
// still has its initial state, and the catch blocks fill in status and error body.
void Api::handle(const httplib::Request &req, httplib::Response &res, Access access, const Handler &handler)
{
    Reply reply;
    try {
        Call call{req, Json(), 0, 0, {}};
        const std::string host = req.get_header_value("Host");
        call.baseUrl = m_scheme + "://" + (plainHost(host) ? host : std::string("127.0.0.1"));
        if (access != Access::Public) {
            const std::string token = req.get_header_value("Authorization");
            const auto company = parseInteger(req.get_header_value("X-Company-Id"));
            // The header's whole value is the token, with no scheme word stripped, and the text
            // "null" counts as none.
            if (token.empty() || token == "null" || !company)
                refuse(401, "Não autorizado");
            // Tokens are looked up by their SHA-256 digest. The join also requires the user to be
            // a member of the company named in the header. Age is compared strictly: with a
            // lifetime of 1000 ms at time 5000, a token created at 4000 is refused and one created
            // at 4001 passes.
            Json session = m_db.row(
                "SELECT t.user_id, t.company_id FROM tokens t JOIN memberships m ON m.user_id = t.user_id "
                "AND m.company_id = ? WHERE t.digest = ? AND t.created_ms > ?",
                {*company, sha256Hex(token), nowMs() - m_tokenLifetimeMs});
            if (session.is_null())
                refuse(401, "Não autorizado");
            // A private route also requires the token's own company to be the one in the header;
            // the other non-public access accepts any company the user belongs to.
            if (access == Access::Private && session["company_id"].get<std::int64_t>() != *company)
                refuse(401, "Não autorizado");
            call.userId = session["user_id"].get<std::int64_t>();
            call.companyId = *company;
        }
        if (req.method == "POST" || req.method == "PUT") {
            // The parser and the value it builds recurse once per level.
            if (jsonNestedDeeperThan(req.body, kMaxJsonDepth))
                invalid("JSON aninhado demais no corpo da requisição");
            // With exceptions off, a parse failure gives a discarded value, tested next. An empty
            // body fails as well, so a POST or PUT must send at least `{}`. For other methods
            // `call.body` stays null, and the field readers see each key as absent.
            call.body = Json::parse(req.body, nullptr, false);
            if (call.body.is_discarded() || !call.body.is_object())
                invalid("JSON inválido no corpo da requisição");
        }
        reply = handler(call);
    } catch (const HttpError &e) {
        reply.status = e.status;
        reply.body = errorBody(e.text);
    } catch (const std::exception &e) {
        // The exception's own text is left out of the answer.
        reply.status = 500;
        reply.body = errorBody("Erro interno");
    }
    res.status = reply.status;
    if (!reply.rawType.empty()) {
        res.set_header("Cache-Control", "max-age=86400");
        res.set_content(reply.raw, reply.rawType.c_str());
        return;
    }
    // Text that is not valid UTF-8 is written with replacement characters. The default handling
    // would throw, and this line is outside the try block.
    res.set_content(reply.body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

// Gives a shared null for an absent key or a non-object, so callers treat "absent" and "null"
// alike. The result may point into `object`, which must outlive it.
const Json &member(const Json &object, const char *key)
{
    static const Json none;
    if (!object.is_object())
        return none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

std::optional<std::int64_t> optInt(const Json &object, const char *key)
{
    const Json &v = member(object, key);
    if (v.is_null())
        return std::nullopt;
    // An unsigned JSON number above the largest signed one would wrap into a negative id.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        invalid(std::string("Campo inválido: ") + key);
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    if (v.is_number_float()) {
        // A float passes when it is whole: 3.0 gives 3, 3.5 is refused. The bound lies just under
        // 2^53 (about 9.007e15), up to which a double holds each integer exactly.
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return static_cast<std::int64_t>(d);
    }
    invalid(std::string("Campo inválido: ") + key);
}

std::int64_t needInt(const Json &object, const char *key)
{
    auto v = optInt(object, key);
    if (!v)
        invalid(std::string("Campo obrigatório: ") + key);
    return *v;
}

// Takes JSON numbers only; `needAmount` is the variant that also takes decimal text.
double needNumber(const Json &object, const char *key)
{
    const Json &v = member(object, key);
    if (v.is_null())
        invalid(std::string("Campo obrigatório: ") + key);
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        invalid(std::string("Campo inválido: ") + key);
    return v.get<double>();
}

// Absent or null gives nullopt, while a value that is present but unreadable is refused, so a
// caller can tell "not sent" from "wrong".
std::optional<double> optAmount(const Json &object, const char *key)
{
    const Json &v = member(object, key);
    if (v.is_null())
        return std::nullopt;
    if (v.is_number() && std::isfinite(v.get<double>()))
        return v.get<double>();
    if (v.is_string()) {
        if (auto d = parseDecimal(v.get<std::string>()))
            return d;
    }
    invalid(std::string("Campo inválido: ") + key);
}

namespace {

// Refuses an amount `boundedCents` cannot give in cents; `key` only names the field in the
// message.
std::int64_t centsOrRefuse(double value, const char *key)
{
    const auto cents = boundedCents(value);
    if (!cents)
        invalid(std::string("Valor fora do limite: ") + key);
    return *cents;
}

} // namespace

std::int64_t needCents(const Json &object, const char *key) { return centsOrRefuse(needNumber(object, key), key); }

std::int64_t needAmountCents(const Json &object, const char *key)
{
    return centsOrRefuse(needAmount(object, key), key);
}

std::optional<std::int64_t> optAmountCents(const Json &object, const char *key)
{
    const auto v = optAmount(object, key);
    if (!v)
        return std::nullopt;
    return centsOrRefuse(*v, key);
}

std::int64_t needThousandths(const Json &object, const char *key)
{
    const auto v = boundedThousandths(needAmount(object, key));
    if (!v)
        invalid(std::string("Valor fora do limite: ") + key);
    return *v;
}

double needAmount(const Json &object, const char *key)
{
    auto v = optAmount(object, key);
    if (!v)
        invalid(std::string("Campo obrigatório: ") + key);
    return *v;
}

std::optional<std::string> optText(const Json &object, const char *key)
{
    const Json &v = member(object, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        invalid(std::string("Campo inválido: ") + key);
    return v.get<std::string>();
}

// With `nonEmpty`, a text of blanks alone counts as missing. The text is returned untrimmed, so "
// Ana " keeps its blanks.
std::string needText(const Json &object, const char *key, bool nonEmpty)
{
    auto v = optText(object, key);
    if (!v || (nonEmpty && v->find_first_not_of(" \t\r\n") == std::string::npos))
        invalid(std::string("Campo obrigatório: ") + key);
    return *v;
}

const Json &needObject(const Json &object, const char *key)
{
    const Json &v = member(object, key);
    if (v.is_null())
        invalid(std::string("Campo obrigatório: ") + key);
    if (!v.is_object())
        invalid(std::string("Campo inválido: ") + key);
    return v;
}

// An empty array passes; a caller that needs elements must check for them. The reference points
// into `object`.
const Json &needArray(const Json &object, const char *key)
{
    const Json &v = member(object, key);
    if (v.is_null())
        invalid(std::string("Campo obrigatório: ") + key);
    if (!v.is_array())
        invalid(std::string("Campo inválido: ") + key);
    return v;
}

// An absent parameter and an empty one (`?id=`) both read as not given; other text must be an
// integer in full.
std::optional<std::int64_t> queryInt(const Call &call, const char *name)
{
    const std::string text = call.query(name);
    if (text.empty())
        return std::nullopt;
    auto v = parseInteger(text);
    if (!v)
        invalid(std::string("Parâmetro inválido: ") + name);
    return v;
}

std::optional<double> queryAmount(const Call &call, const char *name)
{
    const std::string text = call.query(name);
    if (text.empty())
        return std::nullopt;
    auto v = parseDecimal(text);
    if (!v)
        invalid(std::string("Parâmetro inválido: ") + name);
    return v;
}

std::optional<std::int64_t> queryCents(const Call &call, const char *name)
{
    const auto v = queryAmount(call, name);
    if (!v)
        return std::nullopt;
    return centsOrRefuse(*v, name);
}

// Both days are required, and one that `dayOf` cannot read gets the same message as a missing one.
DayPeriod queryPeriod(const Call &call)
{
    auto start = dayOf(call.query("start_date"));
    auto end = dayOf(call.query("end_date"));
    if (!start || !end)
        invalid("Parâmetros obrigatórios: start_date e end_date");
    return {std::move(*start), std::move(*end)};
}

// Absolute addresses are kept and other paths are appended to the base URL as they are. No slash
// is added between the two, so a stored path has to begin with one.
Json pictureUrl(const Call &call, const Json &storedPath)
{
    if (!storedPath.is_string() || storedPath.get<std::string>().empty())
        return nullptr;
    const std::string path = storedPath.get<std::string>();
    if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0)
        return path;
    return call.baseUrl + path;
}

// Gives null for an unknown id. The two flags are stored as integers and go out as booleans; a
// null in either column would throw in `get`.
Json companyJson(Db &db, const Call &call, std::int64_t companyId)
{
    Json c = db.row("SELECT * FROM companies WHERE id = ?", {companyId});
    if (c.is_null())
        return nullptr;
    Json out = Json::object();
    out["id"] = c["id"];
    out["name"] = c["name"];
    out["env_id"] = c["env_id"];
    out["sat_sign_ac"] = c["sat_sign_ac"];
    out["federal_tax_id"] = c["federal_tax_id"];
    out["state_tax_id"] = c["state_tax_id"];
    out["printer_model"] = c["printer_model"];
    out["state"] = c["state"];
    out["csc_id"] = c["csc_id"];
    out["csc_token"] = c["csc_token"];
    out["nfe_activated"] = c["nfe_activated"].get<std::int64_t>() != 0;
    out["auto_issue"] = c["auto_issue"].get<std::int64_t>() != 0;
    out["sat_activation_code"] = c["sat_activation_code"];
    out["sat_model"] = c["sat_model"];
    out["primary_color"] = c["primary_color"];
    out["logo_url"] = pictureUrl(call, c["logo_url"]);
    out["full_address"] = c["full_address"];
    out["phone_number"] = c["phone_number"];
    out["pickup_category_id"] = c["pickup_category_id"];
    out["complement_category_id"] = c["complement_category_id"];
    out["default_account_id"] = c["default_account_id"];
    return out;
}

// `u` is const, so indexing cannot add a missing key: the row must hold each column read here.
Json userJson(const Call &call, const Json &u)
{
    Json out = Json::object();
    out["id"] = u["id"];
    out["name"] = u["name"];
    out["abbr_name"] = u["abbr_name"];
    out["profile"] = u["profile"];
    out["avatar_url"] = pictureUrl(call, u["avatar_url"]);
    out["email"] = u["email"];
    out["username"] = u["username"];
    return out;
}

// If several cashiers are open, the one with the highest id wins. The -1 stands for no row, which
// relies on ids not being negative.
std::optional<std::int64_t> openCashierId(Db &db, std::int64_t companyId)
{
    const auto id = db.scalar("SELECT id FROM cashiers WHERE company_id = ? AND closed_at IS NULL ORDER BY id DESC LIMIT 1",
                              {companyId}, -1);
    if (id < 0)
        return std::nullopt;
    return id;
}

// Only adds a row to the outbox table; without a company the column is stored as null.
void queueMail(Db &db, std::optional<std::int64_t> companyId, const std::string &to, const std::string &subject,
               const std::string &body)
{
    db.exec("INSERT INTO outbox (company_id, recipient, subject, body, created_at) VALUES (?, ?, ?, ?, ?)",
            {companyId ? SqlValue(*companyId) : SqlValue(nullptr), to, subject, body, localStamp(nowMs())});
}

} // namespace brisqa::sandbox
