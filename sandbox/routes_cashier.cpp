// The cash drawer: open, change the start amount, close, reopen; positions, lists, entries.
#include "api.h"
#include "clock.h"
#include "money.h"

#include <optional>
#include <stdexcept>

namespace brisqa::sandbox {

namespace {

// Gives id, name and short name of a user, or null both for a null id, such as closed_by on an
// open cashier, and for a user that is not found.
Json personJson(Db &db, const Json &userId)
{
    if (userId.is_null())
        return nullptr;
    Json u = db.row("SELECT id, name, abbr_name FROM users WHERE id = ?", {userId});
    return u.is_null() ? Json(nullptr) : u;
}

// Fetches a cashier only if it belongs to the caller's company; another company's id is answered
// like an unknown one. Some callers drop the result and use it purely as this check, before
// queries that filter by cashier id alone.
Json ownCashier(Db &db, const Call &call, std::int64_t id)
{
    Json c = db.row("SELECT * FROM cashiers WHERE id = ? AND company_id = ?", {id, call.companyId});
    if (c.is_null())
        notFound("Caixa não encontrado");
    return c;
}

// Finds the company's first payment method with code 01, the same code positionJson counts as
// cash. It gives -1 when there is none, and the caller must turn that into NULL before storing it.
std::int64_t cashMethodId(Db &db, std::int64_t companyId)
{
    return db.scalar("SELECT id FROM payment_methods WHERE company_id = ? AND sefaz_id = '01' ORDER BY position LIMIT 1",
                     {companyId}, -1);
}

// Shared by open and changeStart, which call it before starting a transaction, so a bad amount is
// refused before the database is touched. Zero is allowed: a drawer may start empty.
std::int64_t startCentsOf(const Call &call)
{
    const std::int64_t amount = needCents(call.body, "start_amount");
    if (amount < 0)
        invalid("Valor de abertura não pode ser negativo");
    return amount;
}

Reply check(Api &api, Call &call)
{
    Db &db = api.db();
    auto id = openCashierId(db, call.companyId);
    // Having no open cashier is answered as not found here, whereas close and postEntry treat it
    // as invalid input.
    if (!id)
        notFound("Nenhum caixa aberto");
    Json c = db.row("SELECT id, created_at, start_cents FROM cashiers WHERE id = ?", {*id});
    Json content = Json::object();
    content["id"] = c["id"];
    content["created_at"] = c["created_at"];
    content["start_amount"] = centsText(c["start_cents"]);
    return answer(200, std::move(content));
}

// The test for an open cashier and the insert share one transaction, which upholds the rule that a
// company has at most one open cashier. Reopen keeps to the same rule.
Reply open(Api &api, Call &call)
{
    Db &db = api.db();
    const std::int64_t amount = startCentsOf(call);
    Transaction tx(db);
    if (openCashierId(db, call.companyId))
        invalid("Já existe um caixa aberto");
    // Taken once so that created_at and updated_at of a new cashier are equal.
    const std::string now = localStamp(nowMs());
    db.exec("INSERT INTO cashiers (company_id, opened_by, start_cents, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
            {call.companyId, call.userId, amount, now, now});
    const std::int64_t id = db.lastInsertId();
    tx.commit();
    return answer(201, {{"id", id}});
}

Reply changeStart(Api &api, Call &call)
{
    Db &db = api.db();
    const std::int64_t id = call.pathId();
    const std::int64_t amount = startCentsOf(call);
    Transaction tx(db);
    Json c = ownCashier(db, call, id);
    // positionJson works the closing amount out from start_cents on each call, so a change after
    // closing would alter the figures of a finished drawer.
    if (!c["closed_at"].is_null())
        invalid("Caixa fechado");
    db.exec("UPDATE cashiers SET start_cents = ?, updated_at = ? WHERE id = ?", {amount, localStamp(nowMs()), id});
    tx.commit();
    return answer(200, {{"id", id}});
}

// Takes its values from the query string, not the body. It stores the counted amount and the
// deposit as given, without comparing them with the closing amount that positionJson works out.
Reply close(Api &api, Call &call)
{
    Db &db = api.db();
    auto end = queryCents(call, "end_amount");
    auto deposit = queryCents(call, "deposit");
    // Both must be present, though either may be zero. The test also has to come before the
    // dereferences below.
    if (!end || !deposit)
        invalid("Parâmetros obrigatórios: end_amount e deposit");
    if (*end < 0 || *deposit < 0)
        invalid("Valores não podem ser negativos");
    const std::string note = call.query("note");
    Transaction tx(db);
    auto id = openCashierId(db, call.companyId);
    if (!id)
        invalid("Nenhum caixa aberto");
    const std::string now = localStamp(nowMs());
    // One timestamp serves closed_at and updated_at. A filled closed_at is what marks the cashier
    // as closed for changeStart.
    db.exec("UPDATE cashiers SET closed_by = ?, end_cents = ?, deposit_cents = ?, note = ?, closed_at = ?, updated_at = ? "
            "WHERE id = ?",
            {call.userId, *end, *deposit, note.empty() ? SqlValue(nullptr) : SqlValue(note), now, now, *id});
    tx.commit();
    return answer(200, {{"id", *id}});
}

// Reopens the newest cashier of the company and no other: with 3 and 4 both closed, 4 is reopened.
// The first check guarantees that no second drawer is open at the same time.
Reply reopen(Api &api, Call &call)
{
    Db &db = api.db();
    Transaction tx(db);
    if (openCashierId(db, call.companyId))
        invalid("Já existe um caixa aberto");
    // The highest id is the latest opened. The -1 stands for a company that has never had a
    // cashier.
    const std::int64_t last = db.scalar("SELECT id FROM cashiers WHERE company_id = ? ORDER BY id DESC LIMIT 1",
                                        {call.companyId}, -1);
    if (last < 0)
        invalid("Nenhum caixa para reabrir");
    // A reopened cashier is no longer closed: what its closing recorded goes, the note included.
    db.exec("UPDATE cashiers SET closed_by = NULL, end_cents = NULL, deposit_cents = NULL, note = NULL, closed_at = NULL, "
            "updated_at = ? WHERE id = ?",
            {localStamp(nowMs()), last});
    tx.commit();
    return answer(200, {{"id", last}});
}

Reply list(Api &api, Call &call)
{
    Db &db = api.db();
    std::lock_guard lock(db.mutex());
    Json out = Json::array();
    // The subquery adds up the sales of each cashier, leaving out DELETED ones, and COALESCE gives
    // 0 to a cashier without sales.
    for (const Json &c : db.rows("SELECT c.*, (SELECT COALESCE(SUM(total_cents), 0) FROM sales s WHERE s.cashier_id = c.id "
                                 "AND s.status <> 'DELETED') AS sales_cents FROM cashiers c WHERE company_id = ? "
                                 "ORDER BY id DESC",
                                 {call.companyId})) {
        Json item = Json::object();
        item["id"] = c["id"];
        item["created_at"] = c["created_at"];
        item["opened_by"] = personJson(db, c["opened_by"]);
        item["start_amount"] = centsText(c["start_cents"]);
        item["updated_at"] = c["updated_at"];
        item["closed_by"] = personJson(db, c["closed_by"]);
        item["closed_at"] = c["closed_at"];
        item["total_amount"] = centsText(c["sales_cents"]);
        // Null until the cashier is closed, and null again after a reopening, which clears the
        // stored amount.
        item["end_amount"] = c["end_cents"].is_null() ? Json(nullptr) : Json(centsText(c["end_cents"]));
        out.push_back(item);
    }
    return answer(200, {{"cashier", out}});
}

// Needs a row read through kEntrySelect, because category_name and method_name are aliases from
// its joins and not columns of entries.
Json entryCashierJson(Db &db, const Json &e)
{
    Json out = Json::object();
    out["id"] = e["id"];
    out["sale_id"] = e["sale_id"];
    // A JSON number here, so 1250 cents go out as 12.5, while the cashier amounts in this file
    // pass through centsText.
    out["amount"] = e["amount_cents"].get<std::int64_t>() / 100.0;
    out["category"] = e["category_id"].is_null() ? Json(nullptr) : Json({{"id", e["category_id"]}, {"name", e["category_name"]}});
    out["company_payment_method"] = e["payment_method_id"].is_null()
                                         ? Json(nullptr)
                                         : Json({{"id", e["payment_method_id"]}, {"name", e["method_name"]}});
    out["created_by"] = personJson(db, e["created_by"]);
    out["description"] = e["description"];
    out["operation"] = e["operation"];
    // This flag and can_delete are the texts true and false, not JSON booleans; clients that test
    // them must compare strings.
    out["is_sale"] = e["kind"] == "SALE" ? "true" : "false";
    out["can_delete"] = "false";
    out["created_at"] = e["created_at"];
    return out;
}

// The LEFT JOINs keep entries that have no category or payment method. There is no WHERE, so each
// user adds its own filter, including the one on deleted_at, and the space at the end lets that
// text be appended directly.
const char *const kEntrySelect =
    "SELECT e.*, c.name AS category_name, m.name AS method_name FROM entries e "
    "LEFT JOIN categories c ON c.id = e.category_id LEFT JOIN payment_methods m ON m.id = e.payment_method_id ";

Reply cashierEntries(Api &api, Call &call)
{
    Db &db = api.db();
    std::lock_guard lock(db.mutex());
    // The query below filters by cashier alone, so this check is what keeps another company's
    // entries out.
    ownCashier(db, call, call.pathId());
    Json out = Json::array();
    for (const Json &e : db.rows(std::string(kEntrySelect) + "WHERE e.cashier_id = ? AND e.deleted_at IS NULL ORDER BY e.id",
                                 {call.pathId()}))
        out.push_back(entryCashierJson(db, e));
    return answer(200, std::move(out));
}

Reply cashierSales(Api &api, Call &call)
{
    Db &db = api.db();
    std::lock_guard lock(db.mutex());
    ownCashier(db, call, call.pathId());
    std::vector<std::int64_t> ids;
    // Sales of all statuses are taken, DELETED ones too, so adding up this list can give more than
    // the totals in list and positionJson. Newest come first.
    for (const Json &s : db.rows("SELECT id FROM sales WHERE cashier_id = ? ORDER BY id DESC", {call.pathId()}))
        ids.push_back(s["id"]);
    Json out = Json::array();
    // saleJsons builds the whole list in one call, and the elements are moved out of that
    // temporary list rather than copied.
    for (Json &sale : saleJsons(db, call, ids))
        out.push_back(std::move(sale));
    return answer(200, std::move(out));
}

// Books a manual entry on the open cashier. The category decides its kind, and through that
// whether positionJson adds it to the drawer or takes it out.
Reply postEntry(Api &api, Call &call)
{
    Db &db = api.db();
    const std::int64_t categoryId = needInt(call.body, "category_id");
    const std::string description = optText(call.body, "description").value_or("");
    const std::int64_t amount = needCents(call.body, "amount");
    // Amounts are stored as positive numbers, with the direction carried by kind and operation. A
    // negative expense would raise the closing amount, because positionJson subtracts expenses.
    if (amount <= 0)
        invalid("Valor deve ser maior que zero");
    Transaction tx(db);
    Json category = db.row("SELECT kind FROM categories WHERE id = ? AND company_id = ?", {categoryId, call.companyId});
    if (category.is_null())
        invalid("Categoria não encontrada");
    auto cashier = openCashierId(db, call.companyId);
    if (!cashier)
        invalid("Nenhum caixa aberto");
    // The kind is copied onto the entry, and the sums in positionJson read it there without going
    // back to the category.
    const std::string kind = category["kind"];
    const std::int64_t cash = cashMethodId(db, call.companyId);
    // One instant feeds created_at, created_day and updated_at. Separate readings around midnight
    // could put an entry's day and its time on different dates.
    const std::int64_t now = nowMs();
    // COMPLEMENT is stored as C and any other kind as D. Without a cash method the payment method
    // stays NULL, which the LEFT JOIN in kEntrySelect allows for.
    db.exec("INSERT INTO entries (company_id, cashier_id, category_id, payment_method_id, kind, operation, amount_cents, "
            "description, created_by, created_at, created_day, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {call.companyId, *cashier, categoryId, cash < 0 ? SqlValue(nullptr) : SqlValue(cash), kind,
             std::string(kind == "COMPLEMENT" ? "C" : "D"), amount,
             description.empty() ? SqlValue(nullptr) : SqlValue(description), call.userId, localStamp(now), localDay(now),
             localStamp(now)});
    const std::int64_t id = db.lastInsertId();
    tx.commit();
    return answer(201, {{"id", id}});
}

// Lists a company's entries by the day they were created, across cashiers, with both ends of the
// period included. Entries with deleted_at set are left out.
Reply dayEntries(Api &api, Call &call)
{
    Db &db = api.db();
    const DayPeriod days = queryPeriod(call);
    std::lock_guard lock(db.mutex());
    Json out = Json::array();
    for (const Json &e : db.rows(std::string(kEntrySelect)
                                     + "WHERE e.company_id = ? AND e.created_day BETWEEN ? AND ? AND e.deleted_at IS NULL "
                                       "ORDER BY e.id",
                                 {call.companyId, days.start, days.end})) {
        Json person = personJson(db, e["created_by"]);
        Json item = Json::object();
        item["id"] = e["id"];
        item["unit_id"] = e["company_id"];
        item["category_id"] = e["category_id"];
        item["created_by_id"] = e["created_by"];
        item["cashier_id"] = e["cashier_id"];
        item["payment_metod_id"] = e["payment_method_id"];
        item["relatable_id"] = e["sale_id"];
        // Set together with relatable_id: both are filled for an entry that comes from a sale and
        // both are null otherwise.
        item["relatable_type"] = e["sale_id"].is_null() ? Json(nullptr) : Json("Sale");
        item["amount"] = e["amount_cents"].get<std::int64_t>() / 100.0;
        item["description"] = e["description"];
        item["status"] = "DONE";
        item["operation"] = e["operation"];
        item["created_by_name"] = person.is_null() ? Json(nullptr) : person["name"];
        // A missing person gives an empty object here but a null created_by_name, so the two keys
        // signal the same case differently.
        item["created_by"] = person.is_null() ? Json::object() : person;
        item["created_at"] = e["created_at"];
        item["updated_at"] = e["updated_at"];
        item["due_date"] = e["created_day"];
        item["deleted_at"] = e["deleted_at"];
        out.push_back(item);
    }
    return answer(200, {{"entries", out}});
}

} // namespace

// Works out the state of one cashier, open or closed, from its sales, payments and entries on each
// call. It takes the database lock itself, so all the figures come from one consistent reading,
// and a caller should not already hold that lock.
Json positionJson(Db &db, const Call &call, std::int64_t cashierId)
{
    std::lock_guard lock(db.mutex());
    Json c = ownCashier(db, call, cashierId);
    const std::string live = "s.cashier_id = ? AND s.status <> 'DELETED'";
    const std::int64_t sales = db.scalar("SELECT COALESCE(SUM(total_cents), 0) FROM sales s WHERE " + live, {cashierId});
    // Gives the positive total of one kind, or 0 without entries. The sign is applied later, when
    // the closing amount is summed.
    auto sumOf = [&](const char *kind) {
        return db.scalar("SELECT COALESCE(SUM(amount_cents), 0) FROM entries WHERE cashier_id = ? AND kind = ? "
                         "AND deleted_at IS NULL",
                         {cashierId, std::string(kind)});
    };
    const std::int64_t outgoing = sumOf("EXPENSE"), pickup = sumOf("PICKUP"), complement = sumOf("COMPLEMENT");
    Json payments = Json::array();
    std::int64_t cash = 0;
    // Starts from the payments made, so a method nobody used on this cashier is absent from the
    // list. Payments of DELETED sales are left out, as in the sales total.
    for (const Json &m : db.rows("SELECT m.id, m.name, m.sefaz_id, SUM(p.amount_cents) AS cents FROM sale_payments p "
                                 "JOIN sales s ON s.id = p.sale_id JOIN payment_methods m ON m.id = p.payment_method_id "
                                 "WHERE " + live + " GROUP BY m.id ORDER BY m.position, m.id",
                                 {cashierId})) {
        // Added up and not assigned, since a company may have several methods with code 01. Other
        // methods appear in payments but do not enter the drawer's closing amount.
        if (m["sefaz_id"] == "01")
            cash += m["cents"].get<std::int64_t>();
        payments.push_back({{"id", m["id"]}, {"name", m["name"]}, {"total", centsText(m["cents"])}});
    }
    const std::int64_t start = c["start_cents"];
    Json out = Json::object();
    out["id"] = c["id"];
    out["opened_by"] = personJson(db, c["opened_by"]);
    out["closed_by"] = personJson(db, c["closed_by"]);
    out["start_amount"] = centsText(start);
    out["outgoing"] = centsText(outgoing);
    out["pickup"] = centsText(pickup);
    out["complement"] = centsText(complement);
    out["total"] = centsText(sales);
    out["end_amount"] = c["end_cents"].is_null() ? Json(nullptr) : Json(centsText(c["end_cents"]));
    // What the drawer should hold: the start amount and the cash received, with top-ups in and
    // withdrawals and expenses out.
    // Every figure is bounded where it comes in, but a day of them is still summed with a check:
    // a drawer that cannot be summed is a fault to report, not a number to make up.
    std::optional<std::int64_t> closing = start;
    // In cents, a start of 10000 with cash 25000, complement 5000, pickup 20000 and expenses 3000
    // runs through 35000, 40000 and 20000 to 17000. Once one addition fails the value stays empty
    // for the remaining steps.
    for (const std::int64_t in : {cash, complement, -pickup, -outgoing})
        closing = closing ? checkedAdd(*closing, in) : std::nullopt;
    // Has to come before the dereference below, as an empty closing means the sum did not fit.
    if (!closing)
        throw std::overflow_error("cashier closing amount out of range");
    out["closing"] = centsText(*closing);
    out["deposit"] = c["deposit_cents"].is_null() ? Json(nullptr) : Json(centsText(c["deposit_cents"]));
    out["note"] = c["note"];
    out["payments"] = payments;
    out["created_at"] = c["created_at"];
    out["updated_at"] = c["updated_at"];
    out["closed_at"] = c["closed_at"];
    return out;
}

// The handlers hold a reference to api, so it must outlive the routes. The numbered paths accept
// digits only, which keeps fixed words such as list and reopen from being taken for a cashier id.
void registerCashier(Api &api)
{
    api.on("GET", "/private/v1/cashiers/check_cashier", Access::Private, [&api](Call &c) { return check(api, c); });
    api.on("GET", "/private/v1/cashiers/reopen", Access::Private, [&api](Call &c) { return reopen(api, c); });
    api.on("GET", "/private/v1/cashiers/list", Access::Private, [&api](Call &c) { return list(api, c); });
    api.on("POST", "/private/v1/cashiers/entries", Access::Private, [&api](Call &c) { return postEntry(api, c); });
    api.on("POST", "/private/v1/cashiers", Access::Private, [&api](Call &c) { return open(api, c); });
    // DELETE closes the open cashier; the row stays and can be reopened.
    api.on("DELETE", "/private/v1/cashiers", Access::Private, [&api](Call &c) { return close(api, c); });
    api.on("PUT", R"(/private/v1/cashiers/(\d+))", Access::Private, [&api](Call &c) { return changeStart(api, c); });
    // positionJson gives back plain data and no Reply, so the route wraps it here. No lock is
    // taken around the call because the function takes its own.
    api.on("GET", R"(/private/v1/cashiers/(\d+))", Access::Private,
           [&api](Call &c) { return answer(200, positionJson(api.db(), c, c.pathId())); });
    api.on("GET", R"(/private/v1/cashiers/(\d+)/entries)", Access::Private, [&api](Call &c) { return cashierEntries(api, c); });
    api.on("GET", R"(/private/v1/cashiers/(\d+)/sales)", Access::Private, [&api](Call &c) { return cashierSales(api, c); });
    api.on("GET", "/private/v1/entries/list", Access::Private, [&api](Call &c) { return dayEntries(api, c); });
}

} // namespace brisqa::sandbox
