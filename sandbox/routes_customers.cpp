// Customers: search, details with the last sales, registration and change.
#include "api.h"
#include "clock.h"
#include "money.h"

namespace brisqa::sandbox {

namespace {

// Keeps ASCII digits and drops the rest, so 123.456-7 becomes 1234567. Saving and searching both
// use it, which lets stored numbers and typed ones meet in the same form.
std::string digitsOf(const std::string &text)
{
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9')
            out.push_back(c);
    return out;
}

// Escapes the text for a LIKE with backslash as ESCAPE character, but adds no surrounding
// wildcards; the caller does that.
std::string likeEscaped(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Builds the full customer form and runs up to three more queries for city, state and channel. The
// callers hold the database mutex or an open transaction around it, so these reads go with the one
// that fetched the row.
Json customerJson(Db &db, const Json &c)
{
    Json out = Json::object();
    out["id"] = c["id"];
    out["short_name"] = c["short_name"];
    out["full_name"] = c["full_name"];
    out["zip"] = c["zip"];
    out["address"] = c["address"];
    out["address_number"] = c["address_number"];
    Json city = c["city_id"].is_null() ? Json() : db.row("SELECT id, name FROM cities WHERE id = ?", {c["city_id"]});
    Json state = c["state_id"].is_null() ? Json()
                                         : db.row("SELECT id, short_name, full_name FROM states WHERE id = ?", {c["state_id"]});
    out["city"] = city;
    out["state"] = state;
    out["country"] = c["country_id"].is_null() ? Json(nullptr) : Json({{"id", c["country_id"]}, {"name", "Brasil"}});
    // The table holds one e-mail and one phone, while the API speaks of lists. Each becomes a list
    // of one object, or an empty list when nothing is stored; firstOf does the reverse on saving.
    out["emails"] = c["email"].is_null() || c["email"] == "" ? Json::array() : Json::array({{{"address", c["email"]}}});
    out["phones"] = c["phone"].is_null() || c["phone"] == "" ? Json::array() : Json::array({{{"number", c["phone"]}}});
    out["neighborhood"] = c["neighborhood"];
    out["gender"] = c["gender"];
    out["birthdate"] = c["birthdate"];
    out["complement"] = c["complement"];
    out["federal_tax_id"] = c["federal_tax_id"];
    out["contributor_type"] = c["contributor_type"];
    Json channel = c["channel_id"].is_null() ? Json() : db.row("SELECT id, name FROM channels WHERE id = ?", {c["channel_id"]});
    // A customer without a channel gets an empty object, whereas a missing city or state stays
    // null.
    out["channel"] = channel.is_null() ? Json::object() : channel;
    return out;
}

// Searches names and e-mail by the text as typed, and tax number and phone by its digits alone.
// Typing 123.456 therefore finds a stored tax number containing 123456. At most 50 customers are
// returned, each in the same full form as in the details.
Reply search(Api &api, Call &call)
{
    Db &db = api.db();
    const std::string text = call.query("search");
    const std::string digits = digitsOf(text);
    const std::string like = "%" + likeEscaped(text) + "%";
    // Digits match tax numbers and phones whatever their punctuation; a text with no digit
    // matches no number.
    const std::string digitsLike = digits.empty() ? std::string("\x01") : "%" + digits + "%";
    // Covers the list query and the lookups customerJson makes for each row.
    std::lock_guard lock(db.mutex());
    Json list = Json::array();
    // The digit pattern needs no ESCAPE clause, as no wildcard can come from the typed text. Both
    // number columns hold digits only as save() writes them.
    for (const Json &c : db.rows("SELECT * FROM customers WHERE company_id = ? AND (? = '' OR short_name LIKE ? ESCAPE '\\' "
                                 "OR full_name LIKE ? ESCAPE '\\' OR email LIKE ? ESCAPE '\\' OR federal_tax_id LIKE ? "
                                 "OR phone_digits LIKE ?) ORDER BY short_name LIMIT 50",
                                 {call.companyId, text, like, like, like, digitsLike, digitsLike}))
        list.push_back(customerJson(db, c));
    return answer(200, {{"contacts", list}});
}

// Details of one customer of the caller's company, with the ten newest sales. Newest is decided by
// the highest id, not by the creation time.
Reply show(Api &api, Call &call)
{
    Db &db = api.db();
    std::lock_guard lock(db.mutex());
    Json c = db.row("SELECT * FROM customers WHERE id = ? AND company_id = ?", {call.pathId(), call.companyId});
    if (c.is_null())
        notFound("Cliente não encontrado");
    Json out = customerJson(db, c);
    Json sales = Json::array();
    // The LEFT JOIN keeps sales that have no matching user; their salesman is then sent as null
    // instead of the sale dropping out of the list.
    for (const Json &s : db.rows("SELECT s.id, s.created_at, s.total_cents, s.status, u.id AS uid, u.name AS uname "
                                 "FROM sales s LEFT JOIN users u ON u.id = s.salesman_id WHERE s.customer_id = ? "
                                 "AND s.company_id = ? ORDER BY s.id DESC LIMIT 10",
                                 {c["id"], call.companyId})) {
        Json sale = Json::object();
        sale["id"] = s["id"];
        sale["created_at"] = s["created_at"];
        sale["total"] = centsText(s["total_cents"]);
        sale["status"] = s["status"];
        sale["salesman"] = s["uid"].is_null() ? Json(nullptr) : Json({{"id", s["uid"]}, {"name", s["uname"]}});
        sales.push_back(sale);
    }
    out["sales"] = sales;
    return answer(200, std::move(out));
}

// A positive id of a row of the table, or nothing for 0 / null.
std::optional<std::int64_t> reference(Db &db, const Json &body, const char *key, const std::string &existsSql,
                                      const std::vector<SqlValue> &extra)
{
    // Absent and 0 both mean that nothing was chosen. Any other value, negative ones included, has
    // to pass the existence query.
    auto id = optInt(body, key);
    if (!id || *id == 0)
        return std::nullopt;
    // The id is bound first and the extra values after it, so the SQL passed in must have its id
    // placeholder in front, as in "id = ? AND company_id = ?".
    std::vector<SqlValue> params{*id};
    params.insert(params.end(), extra.begin(), extra.end());
    if (db.scalar(existsSql, params) == 0)
        invalid(std::string("Referência inválida: ") + key);
    return id;
}

// Reads one text from the first object of a list, such as the number of the first phone. A missing
// or empty list gives an empty text, while a value of the wrong shape is refused. Further entries
// are ignored, since the table has room for one.
std::string firstOf(const Json &body, const char *listKey, const char *key)
{
    const Json &list = member(body, listKey);
    if (list.is_null())
        return "";
    if (!list.is_array())
        invalid(std::string("Campo inválido: ") + listKey);
    if (list.empty())
        return "";
    if (!list.front().is_object())
        invalid(std::string("Campo inválido: ") + listKey);
    return optText(list.front(), key).value_or("");
}

// Accepts a date as day/month/year or already in ISO order and returns the ISO form, or nothing
// when no date was sent.
std::optional<std::string> birthdateOf(const Json &body)
{
    const std::string text = optText(body, "birthdate").value_or("");
    if (text.empty())
        return std::nullopt;
    std::string iso = text;
    // Rearranges by position: 31/12/1990 gives 1990, 12 and 31, joined as 1990-12-31. Whether that
    // is a real date is left to the check below, which both forms go through.
    if (text.size() == 10 && text[2] == '/' && text[5] == '/')
        iso = text.substr(6, 4) + "-" + text.substr(3, 2) + "-" + text.substr(0, 2);
    if (iso.size() != 10 || !dayOf(iso))
        invalid("Data de nascimento inválida");
    return iso;
}

// Shared by create and update: without an id it inserts, with one it overwrites that row, and it
// returns the row's id. All fields are written each time, so an optional field left out of an
// update is cleared or set to its default, not kept. The caller opens the transaction and, for an
// update, first confirms that the customer belongs to the company.
std::int64_t save(Db &db, const Call &call, std::optional<std::int64_t> id)
{
    const Json &b = call.body;
    const std::string name = needText(b, "short_name", true);
    const std::string fullName = optText(b, "full_name").value_or(name);
    const std::string type = optText(b, "contributor_type").value_or("CONTACT");
    if (type != "CONTACT" && type != "COMPANY")
        invalid("Campo inválido: contributor_type");
    // Punctuation is removed before the length is checked: 11 digits make a CPF, 14 a CNPJ. This
    // checks the length, not the check digits. No number at all is accepted.
    const std::string taxId = digitsOf(optText(b, "federal_tax_id").value_or(""));
    if (!taxId.empty() && taxId.size() != 11 && taxId.size() != 14)
        invalid("CPF ou CNPJ inválido");
    const std::string phone = firstOf(b, "phones", "number");
    const std::string email = firstOf(b, "emails", "address");
    if (!email.empty() && email.find('@') == std::string::npos)
        invalid("E-mail inválido");
    const auto state = reference(db, b, "state_id", "SELECT COUNT(*) FROM states WHERE id = ?", {});
    const auto city = reference(db, b, "city_id", "SELECT COUNT(*) FROM cities WHERE id = ?", {});
    // Each id has already been found to exist by itself; this refuses a valid city paired with a
    // different state. With just one of the two given there is nothing to compare.
    if (city && state && db.scalar("SELECT COUNT(*) FROM cities WHERE id = ? AND state_id = ?", {*city, *state}) == 0)
        invalid("A cidade não pertence ao estado");
    // Channels belong to a company, so the company id is part of the existence check, unlike for
    // states and cities.
    const auto channel = reference(db, b, "channel_id", "SELECT COUNT(*) FROM channels WHERE id = ? AND company_id = ?",
                                   {call.companyId});
    const auto country = optInt(b, "country_id");
    const Json &number = member(b, "address_number");
    std::string addressNumber;
    // The house number may come as a JSON integer or as text, which leaves room for values such as
    // 12A. Both end up as text.
    if (number.is_number_integer())
        addressNumber = std::to_string(number.get<std::int64_t>());
    else if (number.is_string())
        addressNumber = number.get<std::string>();
    else if (!number.is_null())
        invalid("Campo inválido: address_number");
    const auto birthdate = birthdateOf(b);
    const std::string address = optText(b, "address").value_or("");
    const std::string zip = digitsOf(optText(b, "zip").value_or(""));
    const std::string neighborhood = optText(b, "neighborhood").value_or("");
    const std::string complement = optText(b, "complement").value_or("");
    // A tax number may occur once per company. The customer's own row is excluded so that an
    // update can keep its number; an insert has no such row and passes -1 instead.
    if (!taxId.empty()
        && db.scalar("SELECT COUNT(*) FROM customers WHERE company_id = ? AND federal_tax_id = ? AND id <> ?",
                     {call.companyId, taxId, id.value_or(-1)})
               > 0)
        invalid("Já existe um cliente com este CPF/CNPJ");

    auto opt = [](const std::optional<std::int64_t> &v) { return v ? SqlValue(*v) : SqlValue(nullptr); };
    // Empty texts are stored as NULL, so that a field left blank and one never sent look the same
    // in the table.
    auto text = [](const std::string &v) { return v.empty() ? SqlValue(nullptr) : SqlValue(v); };
    // The order must match the column order of both statements below, which share these 17 values.
    // The phone goes in twice: as typed for display, and as digits for the search.
    std::vector<SqlValue> values{type, name, fullName, text(taxId), text(phone), text(digitsOf(phone)), text(email),
                                 opt(city), opt(state), opt(country), text(address), text(zip), text(neighborhood),
                                 text(addressNumber), text(complement), opt(channel),
                                 birthdate ? SqlValue(*birthdate) : SqlValue(nullptr)};
    // The update takes the id as its last value, for the WHERE clause. The insert instead adds the
    // company and the creation time, which an update therefore leaves untouched.
    if (id) {
        values.push_back(*id);
        db.exec("UPDATE customers SET contributor_type = ?, short_name = ?, full_name = ?, federal_tax_id = ?, phone = ?, "
                "phone_digits = ?, email = ?, city_id = ?, state_id = ?, country_id = ?, address = ?, zip = ?, "
                "neighborhood = ?, address_number = ?, complement = ?, channel_id = ?, birthdate = ? WHERE id = ?",
                values);
        return *id;
    }
    values.push_back(call.companyId);
    values.push_back(localStamp(nowMs()));
    db.exec("INSERT INTO customers (contributor_type, short_name, full_name, federal_tax_id, phone, phone_digits, email, "
            "city_id, state_id, country_id, address, zip, neighborhood, address_number, complement, channel_id, birthdate, "
            "company_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            values);
    return db.lastInsertId();
}

// Saves and reads the row back, so the answer shows what was stored, such as a tax number without
// its punctuation. The answer is built before the commit: should that fail, the commit is not
// reached.
Reply create(Api &api, Call &call)
{
    Db &db = api.db();
    Transaction tx(db);
    const std::int64_t id = save(db, call, std::nullopt);
    Json c = customerJson(db, db.row("SELECT * FROM customers WHERE id = ?", {id}));
    tx.commit();
    return answer(201, std::move(c));
}

Reply update(Api &api, Call &call)
{
    Db &db = api.db();
    const std::int64_t id = call.pathId();
    // The id in the body is optional, but when present it must agree with the path.
    if (auto bodyId = optInt(call.body, "id"); bodyId && *bodyId != id)
        invalid("O id do corpo difere do id do caminho");
    Transaction tx(db);
    // The ownership check sits inside the transaction with the update it protects, because save()
    // filters by id alone.
    if (db.scalar("SELECT COUNT(*) FROM customers WHERE id = ? AND company_id = ?", {id, call.companyId}) == 0)
        notFound("Cliente não encontrado");
    save(db, call, id);
    Json c = customerJson(db, db.row("SELECT * FROM customers WHERE id = ?", {id}));
    tx.commit();
    return answer(200, std::move(c));
}

} // namespace

// The list, create, details and change routes share one base path and are told apart by method and
// by the numeric id that pathId() reads. The handlers refer to api, which has to outlive them.
void registerCustomers(Api &api)
{
    api.on("GET", "/private/v1/contacts/list", Access::Private, [&api](Call &c) { return search(api, c); });
    api.on("GET", R"(/private/v1/contacts/(\d+))", Access::Private, [&api](Call &c) { return show(api, c); });
    api.on("POST", "/private/v1/contacts", Access::Private, [&api](Call &c) { return create(api, c); });
    api.on("PUT", R"(/private/v1/contacts/(\d+))", Access::Private, [&api](Call &c) { return update(api, c); });
}

} // namespace brisqa::sandbox
