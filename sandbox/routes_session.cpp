// Sign-in, password recovery and change, change of company, the company's users.
#include "api.h"
#include "clock.h"
#include "tokens.h"

namespace brisqa::sandbox {

namespace {

std::string issueToken(Db &db, std::int64_t userId, std::int64_t companyId)
{
    const std::string token = newToken();
    db.exec("INSERT INTO tokens (digest, user_id, company_id, created_ms) VALUES (?, ?, ?, ?)",
            {sha256Hex(token), userId, companyId, nowMs()});
    return token;
}

Reply signin(Api &api, Call &call)
{
    Db &db = api.db();
    const std::string email = needText(call.body, "email");
    const std::string password = needText(call.body, "password");
    Json user = email.empty() ? Json() : db.row("SELECT * FROM users WHERE email = ?", {email});
    // The hash runs for unknown e-mails too, so the answer time does not tell which exist.
    static const std::string decoy = hashPassword("decoy password");
    const bool ok = verifyPassword(password, user.is_null() ? decoy : user["password_hash"].get<std::string>());
    if (user.is_null() || !ok)
        refuse(401, "Email e/ou senha inválido");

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
    db.exec("UPDATE users SET password_hash = ? WHERE id = ?", {hashPassword(next), call.userId});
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
    api.on("POST", "/auth/v1/signin", Access::Public, [&api](Call &c) { return signin(api, c); });
    api.on("POST", "/auth/v1/authentications/forgot_password", Access::Public,
           [&api](Call &c) { return forgotPassword(api, c); });
    api.on("POST", "/private/v1/users/change_password", Access::Private,
           [&api](Call &c) { return changePassword(api, c); });
    api.on("POST", "/private/v1/users/change_company", Access::AnyMembership,
           [&api](Call &c) { return changeCompany(api, c); });
    api.on("GET", "/private/v1/users/list", Access::Private, [&api](Call &c) { return users(api, c); });
}

} // namespace brisqa::sandbox
