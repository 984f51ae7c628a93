// Sales: recording (the checks of the cashier, customer and salesman; the rows themselves are
// sale_recording.h's), reading, the day's list, cancellation, and the fiscal reports (CF-e from
// the counter, NFC-e e-mail).
#include "api.h"
#include "clock.h"
#include "money.h"
#include "nfce.h"
#include "sale_recording.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace brisqa::sandbox {

namespace {

// Serves the sale routes: each handler checks its input, works on the company's own rows and
// answers with JSON. The handlers that write do so inside a Transaction and commit before
// answering, while the reading ones hold the database mutex. Sales are rendered in one place,
// saleJsons, which loads the rows of many sales at once and hands lines and payments to small
// builders; saleJson is its single-sale form. saleJsons does not look at the company, so a caller
// must have limited the ids to it beforehand, through ownSale or its own query.
Json saleItemJson(const Json &row, const Json &parentItemId)
{
    Json i = Json::object();
    i["id"] = row["id"];
    i["qty"] = decimalText(row["qty"].get<double>());
    i["item_type"] = row["item_type"];
    i["item_name"] = row["item_name"];
    i["item_id"] = row["item_id"];
    i["price"] = centsText(toCents(row["price"].get<double>()));
    i["subtotal"] = centsText(toCents(row["subtotal"].get<double>()));
    i["discount"] = centsText(toCents(row["discount"].get<double>()));
    i["used_points"] = 0;
    i["discount_reason"] = row["discount_reason"].is_null() ? Json("") : row["discount_reason"];
    i["measurement_id"] = row["unit"];
    i["parent_id"] = parentItemId;
    return i;
}

// The counter's "Idempotency-Key" of a sale post: a UUID text, at most 64 of [A-Za-z0-9-].
// Anything else is refused rather than ignored, so that a counter sending a broken key learns
// of it instead of losing the protection silently.
std::optional<std::string> saleKey(const Call &call)
{
    // A missing header means a post without a key, but a header that is present and empty counts
    // as malformed. Only characters and length are tested, not the UUID shape: "abc-1" passes.
    if (!call.http.has_header("Idempotency-Key"))
        return std::nullopt;
    std::string key = call.http.get_header_value("Idempotency-Key");
    const bool wellFormed = !key.empty() && key.size() <= 64 && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
    if (!wellFormed)
        invalid("Idempotency-Key inválida");
    return key;
}

// The sale answer, or, under the test hook, no answer at all once the sale is stored.
Reply saleAnswer(Api &api, Call &call, Json sale)
{
    if (api.takeSaleAnswerDrop())
        dropConnection(call.http);
    return answer(201, {{"sale", std::move(sale)}});
}

// Replays a known key first, then checks cashier, customer and salesman, and only then records.
// The replay has to come first: a repeated post must still get its sale after the cashier it names
// was closed.
Reply createSale(Api &api, Call &call)
{
    Db &db = api.db();
    const Json &b = call.body;
    const auto key = saleKey(call);
    // The key is looked up and stored inside the transaction, which holds the database for the
    // whole post: of two posts racing with one key, the second finds the first one's sale. A
    // key seen before answers its sale as recorded, whatever the body and the cashier now are.
    Transaction tx(db);
    if (key) {
        const Json known = db.row("SELECT id FROM sales WHERE company_id = ? AND sale_key = ?", {call.companyId, *key});
        if (!known.is_null()) {
            Json sale = saleJson(db, call, known["id"].get<std::int64_t>());
            tx.commit();
            return saleAnswer(api, call, std::move(sale));
        }
    }
    const auto open = openCashierId(db, call.companyId);
    // The body must name the cashier although only the open one is accepted: a counter still
    // working with an earlier cashier is refused instead of having its sale booked on the current
    // one.
    const std::int64_t cashierId = needInt(b, "cashier_id");
    if (!open)
        invalid("Nenhum caixa aberto");
    if (cashierId != *open)
        invalid("O caixa informado não é o caixa aberto");
    // Customer and salesman are optional, but a given id must belong to this company. For the
    // salesman that means a membership, since users are tied to companies through that table.
    const auto customerId = optInt(b, "customer_id");
    if (customerId && db.scalar("SELECT COUNT(*) FROM customers WHERE id = ? AND company_id = ?",
                                {*customerId, call.companyId}) == 0)
        invalid("Cliente não encontrado");
    const auto salesmanId = optInt(b, "salesman_id");
    if (salesmanId && db.scalar("SELECT COUNT(*) FROM memberships WHERE user_id = ? AND company_id = ?",
                                {*salesmanId, call.companyId}) == 0)
        invalid("Vendedor não encontrado");
    const std::int64_t saleId = recordSale(db, {call.companyId, call.userId, nowMs()}, b);
    // Written in the transaction that records the sale, so no other post can find the sale without
    // its key and record it a second time.
    if (key)
        db.exec("UPDATE sales SET sale_key = ? WHERE id = ?", {*key, saleId});
    Json sale = saleJson(db, call, saleId);
    // The commit comes before saleAnswer, which may drop the connection: the sale must already be
    // stored so that a repeat with the same key finds it.
    tx.commit();
    return saleAnswer(api, call, std::move(sale));
}

// Reads a sale of the caller's company. An id of another company gets the same answer as one that
// does not exist, so the reply does not tell that the sale is there. Callers hold the lock or a
// transaction around it, which keeps the row current while they act on it.
Json ownSale(Db &db, const Call &call, std::int64_t saleId)
{
    Json row = db.row("SELECT * FROM sales WHERE id = ? AND company_id = ?", {saleId, call.companyId});
    if (row.is_null())
        notFound("Venda não encontrada");
    return row;
}

Reply showSale(Api &api, Call &call)
{
    // One lock spans the ownership check and the rendering, so the sale cannot change in between.
    // saleJsons locks the same mutex again on this thread, so it has to be a recursive one.
    std::lock_guard lock(api.db().mutex());
    ownSale(api.db(), call, call.pathId());
    return answer(200, saleJson(api.db(), call, call.pathId()));
}

// Counts the matching sales, reads the ids of one page and renders those. Page numbers below 1
// become 1, and the page size is held between 1 and 100, with 100 as default.
Reply listSales(Api &api, Call &call)
{
    Db &db = api.db();
    const DayPeriod days = queryPeriod(call);
    const auto salesman = queryInt(call, "salesman_id");
    const std::int64_t page = std::max<std::int64_t>(1, queryInt(call, "page").value_or(1));
    const std::int64_t perPage = std::clamp<std::int64_t>(queryInt(call, "paginates_per").value_or(100), 1, 100);
    const std::string source = call.query("source");
    // An absent filter switches itself off within the statement: a NULL salesman or an empty
    // source makes its condition true for each row. The text thus stays the same for all filter
    // combinations, and both days of the period are included.
    const std::string where = "company_id = ? AND created_day BETWEEN ? AND ? AND (? IS NULL OR salesman_id = ?) "
                              "AND (? = '' OR source = ?)";
    // One value for each placeholder, in order; salesman and source appear twice because each is
    // tested for absence and then compared. A change to the condition above needs the same change
    // here.
    const std::vector<SqlValue> params{call.companyId, days.start, days.end, salesman ? SqlValue(*salesman) : SqlValue(nullptr),
                                       salesman ? SqlValue(*salesman) : SqlValue(nullptr), source, source};
    // The page is read in a fixed number of queries (see saleJsons), under one lock.
    std::lock_guard lock(db.mutex());
    const std::int64_t count = db.scalar("SELECT COUNT(*) FROM sales WHERE " + where, params);
    // A page past the last one is empty. The offset is checked: an overflowed one would come
    // out negative, which SQLite reads as no offset at all, answering the first page again.
    const auto offset = checkedMul(page - 1, perPage);
    std::vector<std::int64_t> ids;
    // With 45 sales and 20 a page, page 3 has offset 40 and shows 5. With 40 sales, page 3 also
    // has offset 40, which is not below the count, so no page query runs.
    if (offset && *offset < count) {
        // The count and the page share the condition and its values; limit and offset go last
        // because their placeholders end the statement.
        auto pageParams = params;
        pageParams.push_back(perPage);
        pageParams.push_back(*offset);
        for (const Json &row : db.rows("SELECT id FROM sales WHERE " + where + " ORDER BY id DESC LIMIT ? OFFSET ?", pageParams))
            ids.push_back(row["id"]);
    }
    Json list = Json::array();
    // saleJsons answers in the order of the ids, so the descending order of the query is kept.
    for (Json &sale : saleJsons(db, call, ids))
        list.push_back(std::move(sale));
    Json content = Json::object();
    content["sales"] = std::move(list);
    // Counts all sales matching the filters, not those on this page.
    content["total"] = count;
    content["page"] = page;
    content["paginates_per"] = perPage;
    return answer(200, std::move(content));
}

// Cancels a sale that is not yet cancelled and whose cashier is still open. Both conditions are
// read inside the transaction that cancels, so neither can change between check and cancellation.
Reply cancelSale(Api &api, Call &call)
{
    Db &db = api.db();
    const std::int64_t saleId = call.pathId();
    const std::string reason = call.query("reason_for_cancel");
    // Holds for an empty reason as well as for one of blanks alone. The reason is passed on as
    // typed, without trimming.
    if (reason.find_first_not_of(" \t\r\n") == std::string::npos)
        invalid("Informe o motivo do cancelamento");
    Transaction tx(db);
    Json sale = ownSale(db, call, saleId);
    if (sale["status"] == "DELETED")
        invalid("Venda já cancelada");
    if (db.scalar("SELECT COUNT(*) FROM cashiers WHERE id = ? AND closed_at IS NULL", {sale["cashier_id"]}) == 0)
        invalid("A venda pertence a um caixa fechado");
    cancelRecordedSale(db, saleId, reason, call.userId, nowMs());
    tx.commit();
    return answer(200, {{"id", saleId}, {"status", "DELETED"}});
}

// Stores on a sale the fiscal document that the counter issued. The shape of the fields is checked
// before the transaction begins, and what depends on the stored sale and company inside it.
Reply reportCfe(Api &api, Call &call)
{
    Db &db = api.db();
    const Json &b = call.body;
    const std::int64_t saleId = needInt(b, "sale_id");
    const std::string key = needText(b, "access_key", true);
    const std::string xml = needText(b, "authorization_xml", true);
    const Json &number = member(b, "invoice_number");
    const Json &serie = member(b, "invoice_serie");
    // Number and series may come as text or as a whole number; both end up as text below.
    if (!(number.is_string() || number.is_number_integer()) || !(serie.is_string() || serie.is_number_integer()))
        invalid("Campos obrigatórios: invoice_number e invoice_serie");
    const std::string emission = needText(b, "emission_at");
    if (key.size() != 44 || key.find_first_not_of("0123456789") != std::string::npos)
        invalid("Chave de acesso deve ter 44 dígitos");
    // The text "null" is let through as "no time given", and the current local time is stored in
    // its place. Otherwise the parse serves only as a check, and the counter's text is what is
    // stored: "2024-05-01 10:20:30" becomes "2024-05-01T10:20:30", while a text under 19
    // characters stays unchanged.
    auto emittedMs = parseDateTime(emission, 0);
    if (emission != "null" && !emittedMs)
        invalid("Campo inválido: emission_at");
    Transaction tx(db);
    Json sale = ownSale(db, call, saleId);
    if (db.row("SELECT state FROM companies WHERE id = ?", {call.companyId})["state"] != "SP")
        invalid("CF-e só é emitido por empresas de SP");
    if (sale["status"] == "DELETED")
        invalid("Venda cancelada");
    // Reporting the same access key again passes, so a counter that missed the answer can repeat
    // its report; a different key must not replace the document already there.
    if (!sale["access_key"].is_null() && sale["access_key"] != key)
        invalid("A venda já tem outro documento fiscal");
    // Text is kept exactly, so "000123" keeps its zeros, while the number 123 becomes "123".
    const auto text = [](const Json &v) { return v.is_string() ? v.get<std::string>() : std::to_string(v.get<std::int64_t>()); };
    // The counter writes its local wall-clock time without a zone; it is kept as written.
    db.exec("UPDATE sales SET status = 'ISSUED', access_key = ?, authorization_xml = ?, invoice_number = ?, "
            "invoice_serie = ?, emission_at = ? WHERE id = ?",
            {key, xml, text(number), text(serie),
             emittedMs ? SqlValue(emission.size() >= 19 ? emission.substr(0, 10) + "T" + emission.substr(11) : emission)
                       : SqlValue(localStamp(nowMs())),
             saleId});
    tx.commit();
    return answer(200, {{"result", "success"}, {"sale_id", saleId}});
}

// Queues a mail with the fiscal document of a sale. The answer says "sent" once the mail is in the
// queue, not once it is delivered.
Reply emailNfce(Api &api, Call &call)
{
    Db &db = api.db();
    auto saleId = queryInt(call, "sale_id");
    const std::string email = call.query("email");
    if (!saleId)
        invalid("Parâmetro obrigatório: sale_id");
    const auto at = email.find('@');
    // A plain shape test: something before the first @ and something after it, so "a@b" passes
    // while "@b" and "a@" do not. The listed characters are refused because they could break a
    // mail header or add a second recipient.
    if (at == std::string::npos || at == 0 || at + 1 >= email.size() || email.find_first_of(" \r\n<>,;") != std::string::npos)
        invalid("E-mail inválido");
    Transaction tx(db);
    Json sale = ownSale(db, call, *saleId);
    if (sale["authorization_xml"].is_null())
        invalid("A venda não tem documento fiscal emitido");
    // get<std::string>() throws on null, so a sale with an authorization_xml needs its access_key
    // as well; reportCfe writes the two in one statement.
    queueMail(db, call.companyId, email, "Documento fiscal da venda " + std::to_string(*saleId),
              "Segue o documento fiscal da sua compra. Chave de acesso: " + sale["access_key"].get<std::string>() + "\n\n"
                  + sale["authorization_xml"].get<std::string>());
    tx.commit();
    return answer(200, {{"sent", true}});
}

Reply issueNfce(Api &api, Call &call)
{
    Db &db = api.db();
    const std::int64_t saleId = needInt(call.body, "sale_id");
    Transaction tx(db);
    // Called for its check alone: a sale of another company must be turned away before anything is
    // issued for it.
    ownSale(db, call, saleId);
    Json content = issueNfceFor(db, call.companyId, saleId);
    tx.commit();
    return answer(201, std::move(content));
}

} // namespace

namespace {

// A list of ids as one bound parameter, read by the statements through json_each(?): the text
// of the statement stays the same whatever the number of ids.
std::string idList(const std::vector<std::int64_t> &ids)
{
    // The ids 3 and 7 give "[3,7]". No ids give "[]", for which json_each yields no rows, so the
    // statements stay valid and match nothing.
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i)
            text += ',';
        text += std::to_string(ids[i]);
    }
    return text + "]";
}

// Collects the distinct ids of a column in ascending order, leaving out nulls: 5, null, 2, 5 gives
// 2, 5. A customer with many sales on a page is thus asked for once.
std::vector<std::int64_t> idsIn(const std::vector<Json> &rows, const char *column)
{
    std::vector<std::int64_t> ids;
    for (const Json &r : rows)
        if (r[column].is_number_integer())
            ids.push_back(r[column].get<std::int64_t>());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Rows keyed by their "id" column, or by another integer column holding several rows each.
std::unordered_map<std::int64_t, Json> byId(std::vector<Json> rows)
{
    std::unordered_map<std::int64_t, Json> map;
    for (Json &r : rows)
        map.emplace(r["id"].get<std::int64_t>(), std::move(r));
    return map;
}

// Rows keep their order within a group, so the ORDER BY of the query decides the order in which
// lines and payments are shown.
std::unordered_map<std::int64_t, std::vector<Json>> groupedBy(std::vector<Json> rows, const char *column)
{
    std::unordered_map<std::int64_t, std::vector<Json>> groups;
    for (Json &r : rows)
        groups[r[column].get<std::int64_t>()].push_back(std::move(r));
    return groups;
}

// Builds the lines of one sale as a two-level tree: rows without a parent become items, and each
// gathers the rows that point to it. The rows given must all be of one sale.
Json saleLinesJson(const std::vector<Json> &rows)
{
    Json items = Json::array();
    for (const Json &r : rows) {
        if (!r["parent_id"].is_null())
            continue;
        Json item = saleItemJson(r, nullptr);
        item["ncm_id"] = r["ncm"];
        item["cfop"] = r["cfop"];
        item["origin_id"] = r["origin_id"];
        item["csosn_id"] = r["csosn"];
        item["pis_id"] = r["pis"];
        item["cofins_id"] = r["cofins"];
        Json children = Json::array();
        for (const Json &c : rows) {
            if (c["parent_id"] != r["id"])
                continue;
            // Children are matched by the parent's row id, but the parent_id they show is the
            // parent's item_id.
            Json child = saleItemJson(c, r["item_id"]);
            // A child's tax fields differ from those of a top line in name (pis_cst_id, cfop_id)
            // and in type: origin_id is text here. The two blocks cannot simply be merged without
            // changing the answer.
            child["origin_id"] = std::to_string(c["origin_id"].get<std::int64_t>());
            // Turns the text code into a number: "102" is read as "0102" and gives 102. The
            // leading zero lets an empty code give 0, where std::stoll would otherwise throw.
            child["csosn_id"] = c["csosn"].is_null() ? Json(nullptr) : Json(std::stoll("0" + c["csosn"].get<std::string>()));
            child["pis_cst_id"] = c["pis"];
            child["cofins_cst_id"] = c["cofins"];
            child["ncm_id"] = c["ncm"];
            child["cfop_id"] = c["cfop"];
            children.push_back(child);
        }
        item["items"] = children;
        items.push_back(item);
    }
    return items;
}

Json salePaymentsJson(const std::vector<Json> &rows)
{
    Json payments = Json::array();
    for (const Json &p : rows) {
        Json pay = Json::object();
        pay["id"] = p["id"];
        pay["parcels"] = p["parcels"];
        pay["amount"] = centsText(p["amount_cents"]);
        pay["company_payment_method_id"] = p["payment_method_id"];
        pay["payment_method_name"] = p["name"];
        // A missing nsu is shown as empty text, whereas a missing card flag stays null.
        pay["nsu"] = p["nsu"].is_null() ? Json("") : p["nsu"];
        pay["payment_method_sefaz_id"] = p["sefaz_id"];
        pay["payment_method_flag_id"] = p["flag_id"];
        pay["payment_method_flag_name"] = p["flag_name"];
        payments.push_back(pay);
    }
    return payments;
}

} // namespace

// Renders the sales asked for, one entry for each id and in the same order, with null for an id
// not found. Each table is queried once for the whole list and the rows are joined in memory, so a
// page of 100 sales takes as many queries here as a single one.
std::vector<Json> saleJsons(Db &db, const Call &call, const std::vector<std::int64_t> &saleIds)
{
    // Stands for the rows of a sale that has no lines or payments. It lives on as a static, so the
    // choices below can refer to it without copying a vector.
    static const std::vector<Json> none;
    // Held over all the queries, so that sales, lines and payments come from one state of the
    // database.
    std::lock_guard lock(db.mutex());
    const std::string ids = idList(saleIds);
    const std::vector<Json> saleRows = db.rows("SELECT * FROM sales WHERE id IN (SELECT value FROM json_each(?))", {ids});
    // "parent_id IS NOT NULL" is 0 for top lines and 1 for children, so within a sale the top
    // lines come first, each kind by position.
    auto lines = groupedBy(db.rows("SELECT * FROM sale_items WHERE sale_id IN (SELECT value FROM json_each(?)) "
                                   "ORDER BY sale_id, parent_id IS NOT NULL, position, id",
                                   {ids}),
                           "sale_id");
    // The card flag is joined with LEFT JOIN because a payment may have none; a plain join would
    // drop that payment from the sale.
    auto payments = groupedBy(db.rows("SELECT p.*, m.name, m.sefaz_id, f.name AS flag_name FROM sale_payments p "
                                      "JOIN payment_methods m ON m.id = p.payment_method_id "
                                      "LEFT JOIN card_flags f ON f.id = p.flag_id "
                                      "WHERE p.sale_id IN (SELECT value FROM json_each(?)) ORDER BY p.sale_id, p.position, p.id",
                                      {ids}),
                              "sale_id");
    // The row goes into the answer as it is read, so a column added to this list also appears in
    // the sale's "customer".
    const auto customers = byId(db.rows("SELECT id, short_name, full_name, federal_tax_id, email FROM customers "
                                        "WHERE id IN (SELECT value FROM json_each(?))",
                                        {idList(idsIn(saleRows, "customer_id"))}));
    // Salesman, creator and canceller are all users, so one query fetches them. An id may occur
    // here more than once, which does not matter to IN.
    std::vector<std::int64_t> people = idsIn(saleRows, "salesman_id");
    for (const char *column : {"created_by_id", "deleted_by"}) {
        const auto more = idsIn(saleRows, column);
        people.insert(people.end(), more.begin(), more.end());
    }
    // Whole user rows are read, the password hash among them, so a row must not be put into the
    // answer directly: the code below takes single fields or goes through userJson.
    const auto users = byId(db.rows("SELECT * FROM users WHERE id IN (SELECT value FROM json_each(?))", {idList(people)}));
    const auto sales = byId(saleRows);

    std::vector<Json> out;
    out.reserve(saleIds.size());
    for (const std::int64_t saleId : saleIds) {
        const auto found = sales.find(saleId);
        if (found == sales.end()) {
            out.emplace_back(nullptr);
            continue;
        }
        const Json &s = found->second;
        // Gives the user's row, or nullptr when the id is null or no such user was found. The
        // pointer leads into the users map, which is const and outlives the loop.
        const auto user = [&](const Json &id) -> const Json * {
            if (!id.is_number_integer())
                return nullptr;
            const auto u = users.find(id.get<std::int64_t>());
            return u == users.end() ? nullptr : &u->second;
        };
        const auto linesOf = lines.find(saleId);
        const auto paymentsOf = payments.find(saleId);

        Json sale = Json::object();
        sale["id"] = s["id"];
        sale["created_by_id"] = s["created_by_id"];
        sale["created_at"] = s["created_at"];
        sale["emission_at"] = s["emission_at"];
        sale["status"] = s["status"];
        // The sale's totals go out as numbers, 1990 cents as 19.9, while the amounts of lines and
        // payments go out as text from centsText.
        sale["total"] = s["total_cents"].get<std::int64_t>() / 100.0;
        sale["subtotal"] = s["subtotal_cents"].get<std::int64_t>() / 100.0;
        sale["discount"] = s["discount_cents"].get<std::int64_t>() / 100.0;
        sale["sale_items"] = saleLinesJson(linesOf == lines.end() ? none : linesOf->second);
        sale["sale_payments"] = salePaymentsJson(paymentsOf == payments.end() ? none : paymentsOf->second);
        Json customer = nullptr;
        if (s["customer_id"].is_number_integer()) {
            const auto c = customers.find(s["customer_id"].get<std::int64_t>());
            if (c != customers.end())
                customer = c->second;
        }
        sale["customer"] = customer;
        const Json *salesmanRow = user(s["salesman_id"]);
        const Json salesman = salesmanRow ? userJson(call, *salesmanRow) : Json(nullptr);
        const Json *creator = user(s["created_by_id"]);
        // professional_name is the salesman, charged_name the user who recorded the sale; they may
        // be different people, and either may be null.
        sale["professional_name"] = salesman.is_null() ? Json(nullptr) : salesman["name"];
        sale["charged_name"] = creator ? (*creator)["name"] : Json(nullptr);
        sale["access_key"] = s["access_key"];
        sale["authorization_xml"] = s["authorization_xml"];
        sale["invoice_number"] = s["invoice_number"];
        sale["invoice_serie"] = s["invoice_serie"];
        sale["reason_for_cancel"] = s["reason_for_cancel"];
        sale["cancel_xml"] = s["cancel_xml"];
        sale["deleted_at"] = s["deleted_at"];
        const Json *deleter = user(s["deleted_by"]);
        sale["deleted_by"] = deleter ? Json{{"id", (*deleter)["id"]}, {"name", (*deleter)["name"]}} : Json(nullptr);
        sale["cashier"] = {{"id", s["cashier_id"]}};
        sale["salesman"] = salesman;
        sale["source"] = s["source"];
        out.push_back(std::move(sale));
    }
    return out;
}

// front() is there even for an unknown sale, since saleJsons returns one entry for each id; in
// that case the result is null.
Json saleJson(Db &db, const Call &call, std::int64_t saleId)
{
    return std::move(saleJsons(db, call, {saleId}).front());
}

// The handlers keep a reference to api, so it must outlive them. "list" is not made of digits, so
// the list route and the single-sale route cannot match the same path.
void registerSales(Api &api)
{
    api.on("POST", "/private/v1/pos", Access::Private, [&api](Call &c) { return createSale(api, c); });
    api.on("PUT", "/private/v1/pos/cfe_issue", Access::Private, [&api](Call &c) { return reportCfe(api, c); });
    api.on("DELETE", R"(/private/v1/pos/(\d+))", Access::Private, [&api](Call &c) { return cancelSale(api, c); });
    api.on("GET", "/private/v1/sales/list", Access::Private, [&api](Call &c) { return listSales(api, c); });
    api.on("GET", R"(/private/v1/sales/(\d+))", Access::Private, [&api](Call &c) { return showSale(api, c); });
    api.on("POST", "/private/v1/nfces", Access::Private, [&api](Call &c) { return issueNfce(api, c); });
    api.on("GET", "/private/v1/nfces/print", Access::Private, [&api](Call &c) { return emailNfce(api, c); });
}

} // namespace brisqa::sandbox
