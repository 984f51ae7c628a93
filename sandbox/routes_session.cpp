// Sign-in, password recovery and change, change of company, the company's users.
#include "api.h"
#include "clock.h"
#include "tokens.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace brisqa::sandbox {

namespace {

// Wrong passwords per account (the e-mail as typed, in lower case, known or not, so that the
// answers do not tell which accounts exist). The first few are free; from then on each one
// locks the account for twice as long as the one before, up to a quarter of an hour, and any
// attempt while locked is answered 429 without looking at the password. A right password
// clears the count.
class SignInThrottle {
public:
    static constexpr int kFreeFailures = 5;
    static constexpr std::int64_t kFirstLockMs = 30'000;
    static constexpr std::int64_t kLongestLockMs = 15 * 60'000;

    // Milliseconds until the account may try again; 0 when it may now.
    std::int64_t waitMs(const std::string &account, std::int64_t now)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_accounts.find(account);
        return it == m_accounts.end() ? 0 : std::max<std::int64_t>(0, it->second.lockedUntil - now);
    }

    void failed(const std::string &account, std::int64_t now)
    {
        std::lock_guard lock(m_mutex);
        if (m_accounts.size() >= kMaxAccounts && !m_accounts.count(account))
            forgetIdle(now);
        Attempts &a = m_accounts[account];
        a.lastFailure = now;
        if (++a.failures <= kFreeFailures)
            return;
        const int doublings = std::min(a.failures - kFreeFailures - 1, 10);
        a.lockedUntil = now + std::min(kLongestLockMs, kFirstLockMs << doublings);
    }

    void succeeded(const std::string &account)
    {
        std::lock_guard lock(m_mutex);
        m_accounts.erase(account);
    }

private:
    static constexpr std::size_t kMaxAccounts = 10'000;
    struct Attempts {
        int failures = 0;
        std::int64_t lockedUntil = 0;
        std::int64_t lastFailure = 0;
    };

    // Keeps the table bounded under a flood of made-up e-mails: accounts neither locked nor
    // failing lately go first, and if that is not enough the oldest half goes.
    void forgetIdle(std::int64_t now)
    {
        std::erase_if(m_accounts, [now](const auto &entry) {
            return entry.second.lockedUntil <= now && now - entry.second.lastFailure > kLongestLockMs;
        });
        if (m_accounts.size() < kMaxAccounts)
            return;
        std::vector<std::int64_t> times;
        for (const auto &entry : m_accounts)
            times.push_back(entry.second.lastFailure);
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        const std::int64_t median = times[times.size() / 2];
        std::erase_if(m_accounts, [median](const auto &entry) { return entry.second.lastFailure <= median; });
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, Attempts> m_accounts;
};

std::string accountKey(std::string email)
{
    std::transform(email.begin(), email.end(), email.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return email;
}

std::string issueToken(Db &db, std::int64_t userId, std::int64_t companyId)
{
    const std::string token = newToken();
    db.exec("INSERT INTO tokens (digest, user_id, company_id, created_ms) VALUES (?, ?, ?, ?)",
            {sha256Hex(token), userId, companyId, nowMs()});
    return token;
}

Reply signin(Api &api, SignInThrottle &throttle, Call &call)
{
    Db &db = api.db();
    const std::string email = needText(call.body, "email");
    const std::string password = needText(call.body, "password");
    const std::string account = accountKey(email);
    const std::int64_t now = nowMs();
    if (const std::int64_t wait = throttle.waitMs(account, now); wait > 0)
        refuse(429, "Muitas tentativas de acesso. Tente novamente em " + std::to_string((wait + 999) / 1000)
                        + " segundos");
    Json user = email.empty() ? Json() : db.row("SELECT * FROM users WHERE email = ?", {email});
    // The hash runs for unknown e-mails too, so the answer time does not tell which exist.
    static const std::string decoy = hashPassword("decoy password");
    const bool ok = verifyPassword(password, user.is_null() ? decoy : user["password_hash"].get<std::string>());
    if (user.is_null() || !ok) {
        throttle.failed(account, now);
        refuse(401, "Email e/ou senha inválido");
    }
    throttle.succeeded(account);
    // Expired tokens are of no use to anyone: they go as new ones come.
    db.exec("DELETE FROM tokens WHERE created_ms <= ?", {now - api.tokenLifetimeMs()});

    const std::int64_t userId = user["id"];
    auto companies = db.rows("SELECT company_id, is_default FROM memberships WHERE user_id = ? "
                             "ORDER BY is_default DESC, company_id",
                             {userId});
    if (companies.empty())
        refuse(401, "Usuário sem unidade");
    const std::int64_t defaultCompany = companies.front()["company_id"];

    Reply reply;
    reply.status = 201;
    Json u = userJson(call, user);
    u["token"] = issueToken(db, userId, defaultCompany);
    u["default_company"] = companyJson(db, call, defaultCompany);
    Json list = Json::array();
    for (const Json &m : companies)
        list.push_back(companyJson(db, call, m["company_id"]));
    reply.body["content"] = {{"user", u}, {"companies", list}};
    return reply;
}

Reply forgotPassword(Api &api, Call &call)
{
    Db &db = api.db();
    const std::string email = needText(call.body, "email", true);
    Json user = db.row("SELECT id, name, email FROM users WHERE email = ?", {email});
    if (!user.is_null())
        queueMail(db, std::nullopt, user["email"], "Recuperação de senha",
                  "Olá, " + user["name"].get<std::string>()
                      + ". Recebemos um pedido de recuperação de senha. Procure o administrador da unidade "
                        "para definir uma nova senha.");
    // The same answer whether or not the address is known.
    return answer(201, {{"sent", true}});
}

Reply changePassword(Api &api, Call &call)
{
    Db &db = api.db();
    const std::string current = needText(call.body, "password");
    const std::string next = needText(call.body, "new_password");
    if (next.size() < 6)
        invalid("A nova senha deve ter pelo menos 6 caracteres");
    Json user = db.row("SELECT password_hash FROM users WHERE id = ?", {call.userId});
    if (user.is_null() || !verifyPassword(current, user["password_hash"]))
        invalid("Senha atual incorreta");
    // The account's other sessions end with the old password; the one that changed it goes on.
    const std::string hash = hashPassword(next); // slow: made before the database is held
    Transaction tx(db);
    db.exec("UPDATE users SET password_hash = ? WHERE id = ?", {hash, call.userId});
    db.exec("DELETE FROM tokens WHERE user_id = ? AND digest <> ?",
            {call.userId, sha256Hex(call.http.get_header_value("Authorization"))});
    tx.commit();
    return answer(201, {{"changed", true}});
}

Reply changeCompany(Api &api, Call &call)
{
    Db &db = api.db();
    const std::int64_t companyId = needInt(call.body, "company_id");
    if (db.scalar("SELECT COUNT(*) FROM memberships WHERE user_id = ? AND company_id = ?", {call.userId, companyId})
        == 0)
        refuse(401, "Unidade não permitida para este usuário");
    return answer(201, issueToken(db, call.userId, companyId));
}

Reply users(Api &api, Call &call)
{
    Json list = Json::array();
    for (const Json &u : api.db().rows("SELECT u.* FROM users u JOIN memberships m ON m.user_id = u.id "
                                       "WHERE m.company_id = ? ORDER BY u.name",
                                       {call.companyId}))
        list.push_back(userJson(call, u));
    return answer(200, std::move(list));
}

} // namespace

void registerSession(Api &api)
{
    auto throttle = std::make_shared<SignInThrottle>();
    api.on("POST", "/auth/v1/signin", Access::Public,
           [&api, throttle](Call &c) { return signin(api, *throttle, c); });
    api.on("POST", "/auth/v1/authentications/forgot_password", Access::Public,
           [&api](Call &c) { return forgotPassword(api, c); });
    api.on("POST", "/private/v1/users/change_password", Access::Private,
           [&api](Call &c) { return changePassword(api, c); });
    api.on("POST", "/private/v1/users/change_company", Access::AnyMembership,
           [&api](Call &c) { return changeCompany(api, c); });
    api.on("GET", "/private/v1/users/list", Access::Private, [&api](Call &c) { return users(api, c); });
}

} // namespace brisqa::sandbox
