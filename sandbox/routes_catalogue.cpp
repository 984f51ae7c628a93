// Products, services, combos, materials and stock adjustments; payment methods, card flags,
// entry categories, states, cities and channels.
#include "api.h"
#include "clock.h"
#include "money.h"

#include <cmath>

namespace brisqa::sandbox {

namespace {

// Services have no stock: they are always offered.
constexpr std::int64_t kServiceAvailability = 9999;

// Gives a stock figure as a JSON number, or null when the row holds none. Services get the fixed
// figure whatever their stock column says. comboChildren also uses this, so a null has to be
// handled there before any arithmetic.
Json availableOf(const Json &row)
{
    if (row["type"] == "Service")
        return kServiceAvailability;
    return row["available"].is_null() ? Json(nullptr) : Json(row["available"].get<double>());
}

// Maps an items row to the product form of the API. itemJson starts from this same object and then
// removes or replaces keys, so a key added here also shows up in the items list.
Json productJson(const Call &call, const Json &row)
{
    Json p = Json::object();
    p["id"] = row["id"];
    p["available"] = availableOf(row);
    p["name"] = row["name"];
    // Prices are kept as whole cents and leave as text, so no floating-point amount reaches the
    // client.
    p["price"] = centsText(row["price_cents"]);
    p["origin_id"] = row["origin_id"];
    p["photo"] = pictureUrl(call, row["photo"]);
    p["ncm_id"] = row["ncm"];
    p["cfop"] = row["cfop"];
    p["unit_id"] = row["unit"];
    p["csosn_id"] = row["csosn"];
    p["pis_id"] = row["pis"];
    p["cofins_id"] = row["cofins"];
    // The column is read as an integer and turned into a JSON boolean: 0 becomes false, any other
    // value true.
    p["capture_weight_on_scale"] = row["weighed"].get<std::int64_t>() != 0;
    // The barcode is stored as an integer but sent as text; a product without one gets null rather
    // than the text of a zero.
    p["barcode"] = row["barcode"].is_null() ? Json(nullptr) : Json(std::to_string(row["barcode"].get<std::int64_t>()));
    p["minimum_quantity"] = row["minimum_quantity"];
    return p;
}

// Services carry nearly the same data as products under other keys: amount for price, photo_url
// for photo, ncm for ncm_id, measurement_id for unit_id. Here origin_id is sent as text, while
// productJson passes on the stored value, so the two mappings cannot simply be merged.
Json serviceJson(const Call &call, const Json &row)
{
    Json s = Json::object();
    s["id"] = row["id"];
    s["available"] = kServiceAvailability;
    s["name"] = row["name"];
    s["amount"] = centsText(row["price_cents"]);
    s["origin_id"] = std::to_string(row["origin_id"].get<std::int64_t>());
    s["photo_url"] = pictureUrl(call, row["photo"]);
    s["ncm"] = row["ncm"];
    s["cfop"] = row["cfop"];
    s["measurement_id"] = row["unit"];
    s["csosn_id"] = row["csosn"];
    s["pis_id"] = row["pis"];
    s["cofins_id"] = row["cofins"];
    s["courtesy_id"] = row["courtesy_id"];
    return s;
}

// The components of a combo: each child's share of the combo price (in proportion to its own
// price, the last one taking what rounding leaves) and its stock as decimal text.
Json comboChildren(Db &db, const Call &call, const Json &combo, double &available)
{
    // The order by position decides which child comes last, and so which one absorbs the rounding
    // difference below.
    auto children = db.rows("SELECT c.qty, i.* FROM combo_children c JOIN items i ON i.id = c.child_id "
                            "WHERE c.combo_id = ? ORDER BY c.position",
                            {combo["id"]});
    // Sum of the children's own prices times their quantities, the base for the proportional
    // split. With a combo at 2000 cents, one child of 1000 and three units of a child of 500, the
    // total is 2500 and the shares are 800 and 1200.
    double listTotal = 0;
    for (const Json &c : children)
        listTotal += c["price_cents"].get<double>() * c["qty"].get<double>();
    const std::int64_t comboCents = combo["price_cents"];
    std::int64_t given = 0;
    // Starts above any plausible stock so that the first product child lowers it; the check after
    // the loop recognises a value that was never lowered.
    available = 1e9;
    Json list = Json::array();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Json &c = children[i];
        const double qty = c["qty"];
        // Three children of 400 cents in a combo of 1000 give 333, 333 and then 1000 - 666 = 334,
        // so the shares add up to the combo price exactly. When the children's prices sum to zero,
        // the earlier ones get 0 and the last takes the whole price.
        std::int64_t share = i + 1 == children.size()
                                 ? comboCents - given
                                 : (listTotal > 0 ? std::llround(comboCents * c["price_cents"].get<double>() * qty / listTotal)
                                                  : 0);
        given += share;
        Json stock = availableOf(c);
        // The scarcest product limits how many whole combos can be made: a stock of 7 with 2 per
        // combo allows 3. Unknown stock counts as none here, though the child itself still reports
        // null. Children of other types set no limit.
        if (c["type"] == "Product")
            available = std::min(available, stock.is_null() ? 0.0 : std::floor(stock.get<double>() / qty));
        Json item = Json::object();
        item["id"] = c["id"];
        item["type"] = c["type"];
        item["name"] = c["name"];
        item["price"] = centsText(c["price_cents"]);
        item["available"] = stock.is_null() ? Json(nullptr) : Json(decimalText(stock.get<double>()));
        item["photo"] = pictureUrl(call, c["photo"]);
        Json child = Json::object();
        child["id"] = c["id"];
        child["qty"] = qty;
        // The price is the child's own list price for one unit, while the subtotal is its share of
        // the combo price for the full quantity. The two are not expected to multiply out.
        child["price"] = centsText(c["price_cents"]);
        child["subtotal"] = centsText(share);
        child["item"] = item;
        list.push_back(child);
    }
    // No product child lowered the starting value, for instance in a combo made of services alone,
    // so the combo is offered like a service.
    if (available > 1e8)
        available = static_cast<double>(kServiceAvailability);
    return list;
}

// One form for products, services and combos. It takes the product form, drops the two keys this
// list does not carry, and adds the type, the amount and the children. The price is present twice,
// as price and as amount.
Json itemJson(Db &db, const Call &call, const Json &row)
{
    Json i = productJson(call, row);
    i.erase("barcode");
    i.erase("minimum_quantity");
    i["amount"] = centsText(row["price_cents"]);
    i["type"] = row["type"];
    if (row["type"] == "Combo") {
        // Filled in by comboChildren through its reference parameter. It replaces the figure
        // productJson took from the combo's own row, so a combo's availability follows from its
        // children.
        double available = 0;
        i["items"] = comboChildren(db, call, row, available);
        i["available"] = available;
    } else {
        i["items"] = nullptr;
    }
    return i;
}

// LIKE pattern matching the text anywhere, with the pattern characters taken literally.
std::string containsPattern(const std::string &text)
{
    // The backslash is escaped along with the two wildcards, because the query names it as its
    // ESCAPE character. The text 50% becomes %50\%%, which finds names containing a literal 50%.
    std::string out = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "%";
}

Reply products(Api &api, Call &call)
{
    Json list = Json::array();
    for (const Json &row : api.db().rows("SELECT * FROM items WHERE company_id = ? AND type = 'Product' ORDER BY name",
                                         {call.companyId}))
        list.push_back(productJson(call, row));
    return answer(200, std::move(list));
}

// Finds one product of the caller's company by exact barcode. The code is read as an integer,
// matching the way the column is compared and stored.
Reply productByBarcode(Api &api, Call &call)
{
    auto code = queryInt(call, "barcode");
    // The code below dereferences the value, so it relies on invalid() not returning.
    if (!code)
        invalid("Parâmetro obrigatório: barcode");
    Json row = api.db().row("SELECT * FROM items WHERE company_id = ? AND type = 'Product' AND barcode = ?",
                            {call.companyId, *code});
    if (row.is_null())
        notFound("Produto não encontrado");
    return answer(200, productJson(call, row));
}

Reply items(Api &api, Call &call)
{
    Db &db = api.db();
    const std::string search = call.query("search");
    // Held over the list query and the further query each combo makes in itemJson, so that the
    // combos and their children are read in one locked stretch.
    std::lock_guard lock(db.mutex());
    Json list = Json::array();
    // The search text is bound three times: to let every row through when there is no text, to
    // match part of the name, and to match the whole barcode as text. Combos come first, then
    // services, then products, by name within each type. Materials are left out.
    for (const Json &row :
         db.rows("SELECT * FROM items WHERE company_id = ? AND type IN ('Product','Service','Combo') "
                 "AND (? = '' OR name LIKE ? ESCAPE '\\' OR CAST(barcode AS TEXT) = ?) "
                 "ORDER BY CASE type WHEN 'Combo' THEN 0 WHEN 'Service' THEN 1 ELSE 2 END, name",
                 {call.companyId, search, containsPattern(search), search}))
        list.push_back(itemJson(db, call, row));
    return answer(200, std::move(list));
}

Reply services(Api &api, Call &call)
{
    Json list = Json::array();
    for (const Json &row : api.db().rows("SELECT * FROM items WHERE company_id = ? AND type = 'Service' ORDER BY name",
                                         {call.companyId}))
        list.push_back(serviceJson(call, row));
    return answer(200, std::move(list));
}

Reply materials(Api &api, Call &call)
{
    Json list = Json::array();
    for (const Json &row : api.db().rows("SELECT id, name, available, minimum_quantity FROM items "
                                         "WHERE company_id = ? AND type = 'Material' ORDER BY name",
                                         {call.companyId})) {
        Json m = Json::object();
        m["id"] = row["id"];
        m["name"] = row["name"];
        // The stock is a REAL column but goes out as a whole number, rounded to the nearest unit,
        // halves away from zero: 2.5 becomes 3. A missing figure is shown as 0.
        m["available"] = static_cast<std::int64_t>(std::llround(row["available"].is_null() ? 0.0 : row["available"].get<double>()));
        m["minimum_quantity"] = row["minimum_quantity"];
        list.push_back(m);
    }
    return Reply{200, {{"materials", list}}};
}

// Stock figures are kept as REAL: a count beyond a million units is a typing slip (or worse),
// and one beyond 2^53 could not even be held exactly.
constexpr std::int64_t kMaxStockUnits = kMaxThousandths / 1000;

// Checks the whole body before opening the transaction, so a refused request does not touch the
// database. The initial quantity is bound as a double for the stock column, while the answer
// returns the integer that was sent.
Reply createMaterial(Api &api, Call &call)
{
    const Json &m = needObject(call.body, "material");
    const std::string name = needText(m, "name", true);
    const std::int64_t initial = needInt(m, "initial_quantity");
    const std::int64_t minimum = needInt(m, "minimum_quantity");
    if (initial < 0)
        invalid("Quantidade inicial negativa");
    if (initial > kMaxStockUnits || minimum < 0 || minimum > kMaxStockUnits)
        invalid("Quantidade fora do limite");
    Db &db = api.db();
    Transaction tx(db);
    db.exec("INSERT INTO items (company_id, type, name, available, minimum_quantity, unit) "
            "VALUES (?, 'Material', ?, ?, ?, 'UNID')",
            {call.companyId, name, static_cast<double>(initial), minimum});
    // Has to be read before any other insert on this connection, or it would name a different row.
    const std::int64_t id = db.lastInsertId();
    tx.commit();
    return Reply{200, {{"material", {{"id", id}, {"name", name}, {"available", initial}, {"minimum_quantity", minimum}}}}};
}

// Books a stock entry or exit for a product or material. The new stock and the record of the
// adjustment are written in one transaction, so that the figure and its history change together.
Reply adjust(Api &api, Call &call)
{
    const std::int64_t id = call.pathId();
    // The id travels in both path and body; a mismatch is refused rather than letting one of them
    // win.
    if (needInt(call.body, "id") != id)
        invalid("O id do corpo difere do id do caminho");
    const std::string reason = needText(call.body, "reason", true);
    // The direction comes as the text "true" for an entry or "false" for an exit.
    const std::string operation = needText(call.body, "operator");
    if (operation != "true" && operation != "false")
        invalid("Campo inválido: operator");
    // The quantity is a positive count in both directions, since the sign comes from the operator.
    // A negative number would otherwise turn an exit into an entry.
    const std::int64_t quantity = needInt(call.body, "quantity");
    if (quantity <= 0)
        invalid("Quantidade deve ser maior que zero");
    if (quantity > kMaxStockUnits)
        invalid("Quantidade fora do limite");
    const std::string status = optText(call.body, "status").value_or("DONE");
    if (status != "DONE")
        invalid("Campo inválido: status");
    Db &db = api.db();
    // Opened before the stock is read, because the new figure is computed here from the old one
    // and both steps belong to the same transaction.
    Transaction tx(db);
    // This lookup ties the item to the caller's company; the update further down filters by id
    // alone and depends on it. Services and combos are not found here, as they hold no stock of
    // their own to adjust.
    Json item = db.row("SELECT id, available FROM items WHERE id = ? AND company_id = ? AND type IN ('Product','Material')",
                       {id, call.companyId});
    if (item.is_null())
        notFound("Item não encontrado");
    const double available = item["available"].is_null() ? 0.0 : item["available"].get<double>();
    const bool entry = operation == "true";
    // Taking out exactly what is there is allowed and leaves 0: with 10 in stock, an exit of 10
    // passes and one of 11 is refused.
    if (!entry && quantity > available)
        invalid("Quantidade maior que o estoque disponível");
    db.exec("UPDATE items SET available = ? WHERE id = ?", {available + (entry ? quantity : -quantity), id});
    // The history keeps the unsigned quantity and the direction as 1 or 0 in the entry column,
    // along with the user and the local time.
    db.exec("INSERT INTO adjusts (item_id, reason, entry, quantity, status, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {id, reason, static_cast<std::int64_t>(entry), quantity, status, call.userId, localStamp(nowMs())});
    tx.commit();
    return answer(201, {{"id", id}, {"available", available + (entry ? quantity : -quantity)}});
}

// Passes rows on unchanged, so the column names in the SELECT are the keys the client sees.
// Renaming or adding a column in such a query changes the API.
Json simpleList(Db &db, const std::string &sql, const std::vector<SqlValue> &params)
{
    Json list = Json::array();
    for (Json &row : db.rows(sql, params))
        list.push_back(std::move(row));
    return list;
}

} // namespace

// The handlers keep a reference to api, which must therefore outlive them. Routes with a group in
// the pattern supply the id that pathId() reads.
void registerCatalogue(Api &api)
{
    api.on("GET", "/private/v1/products/list", Access::Private, [&api](Call &c) { return products(api, c); });
    api.on("GET", "/private/v1/products/get_product_by_barcode", Access::Private,
           [&api](Call &c) { return productByBarcode(api, c); });
    api.on("GET", "/private/v1/items/list", Access::Private, [&api](Call &c) { return items(api, c); });
    api.on("GET", "/private/v1/services/list", Access::Private, [&api](Call &c) { return services(api, c); });
    api.on("GET", "/materials", Access::Private, [&api](Call &c) { return materials(api, c); });
    api.on("POST", "/materials", Access::Private, [&api](Call &c) { return createMaterial(api, c); });
    api.on("POST", R"(/private/v1/adjusts/(\d+))", Access::Private, [&api](Call &c) { return adjust(api, c); });
    // Answers with an object holding the list, unlike the bare lists of the routes below, and
    // offers expense categories only.
    api.on("GET", "/private/v1/categories/list", Access::Private, [&api](Call &c) {
        return answer(200, {{"categories", simpleList(api.db(),
                                                                  "SELECT id, name FROM categories WHERE company_id = ? "
                                                                  "AND kind = 'EXPENSE' ORDER BY name",
                                                                  {c.companyId})}});
    });
    api.on("GET", "/private/v1/company_payment_methods/list", Access::Private, [&api](Call &c) {
        return answer(200, simpleList(api.db(),
                                                  "SELECT id, name, sefaz_id FROM payment_methods WHERE company_id = ? "
                                                  "ORDER BY position, id",
                                                  {c.companyId}));
    });
    api.on("GET", "/private/v1/payment_method_flags/list", Access::Private, [&api](Call &c) {
        Json list = Json::array();
        for (Json &row : api.db().rows("SELECT id, name, image_url FROM card_flags ORDER BY id")) {
            // The stored picture reference is turned into a URL that depends on the call, which is
            // why this route does not use simpleList.
            row["image_url"] = pictureUrl(c, row["image_url"]);
            list.push_back(std::move(row));
        }
        return answer(200, std::move(list));
    });
    api.on("GET", "/private/v1/states/list", Access::Private, [&api](Call &c) {
        // Without a country_id the states of country 1 are listed. States and cities are shared
        // data with no company filter.
        const std::int64_t country = queryInt(c, "country_id").value_or(1);
        return answer(200, simpleList(api.db(),
                                                  "SELECT id, short_name, full_name FROM states WHERE country_id = ? "
                                                  "ORDER BY full_name",
                                                  {country}));
    });
    api.on("GET", "/private/v1/cities/list", Access::Private, [&api](Call &c) {
        auto state = queryInt(c, "state_id");
        if (!state)
            invalid("Parâmetro obrigatório: state_id");
        return answer(200, simpleList(api.db(), "SELECT id, name FROM cities WHERE state_id = ? ORDER BY name",
                                                  {*state}));
    });
    api.on("GET", "/private/v1/channels/list", Access::Private, [&api](Call &c) {
        return answer(200, simpleList(api.db(), "SELECT id, name FROM channels WHERE company_id = ? ORDER BY id",
                                                  {c.companyId}));
    });
}

} // namespace brisqa::sandbox
