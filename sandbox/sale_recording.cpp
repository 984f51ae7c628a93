/*
 * Turns the JSON of a posted sale into rows and, on request, marks such a sale cancelled.
 * recordSale first reads the lines and payments into structs through readLine and readParcels,
 * then compares the sums and takes the change out of the cash payments. Only after that does it
 * insert the sale, its lines through storeLine, its payments and their cashier entries. Amounts
 * are compared as integer cents and quantities as thousandths, so the equality checks are exact.
 * No function here opens a transaction, so the statements are undone together only inside the
 * caller's.
 */
#include "sale_recording.h"

#include "api.h"
#include "clock.h"
#include "money.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace brisqa::sandbox {

namespace {

// Compared with a payment method's sefaz_id: in recordSale only payments with this code can give
// change.
constexpr const char *kCashSefazCode = "01";

// One checked line, held in integers: 1.5 units at 39.90 is priceCents 3990 and qty 1500, with
// grossCents the price times quantity before the discount. The catalogue row stays with it so that
// storeLine can copy the name and tax fields without a second query. Only a top-level combo line
// has children.
struct ItemLine {
    std::string type;
    std::int64_t itemId;
    Json stored; // the catalogue row
    std::int64_t priceCents, qty /* thousandths */, discountCents, subtotalCents, grossCents;
    std::string discountReason;
    std::vector<ItemLine> children;
};

// Relies on invalid() not returning; callers use the checked values right after it.
[[noreturn]] void badLine(const std::string &why, std::int64_t itemId)
{
    invalid(why + " no item " + std::to_string(itemId));
}

// Calls itself with child set for a combo's components. The recursion is one level deep, since a
// child returns before the combo branch.
ItemLine readLine(Db &db, std::int64_t companyId, const Json &element, bool child)
{
    if (!element.is_object())
        invalid("Campo inválido: sale_items");
    ItemLine line;
    line.type = needText(element, "item_type", true);
    line.itemId = needInt(element, "item_id");
    // The company and the type are part of the lookup, so another company's item, or an id posted
    // with the wrong type, is answered as not found.
    line.stored = db.row("SELECT * FROM items WHERE id = ? AND company_id = ? AND type = ?",
                         {line.itemId, companyId, line.type});
    if (line.stored.is_null() || line.type == "Material")
        invalid("Item não encontrado: " + std::to_string(line.itemId));
    line.priceCents = needAmountCents(element, "price");
    line.qty = needThousandths(element, "qty");
    line.discountCents = optAmountCents(element, "discount").value_or(0);
    line.subtotalCents = needAmountCents(element, "subtotal");
    line.discountReason = optText(element, "discount_reason").value_or("");
    if (line.qty <= 0 || line.priceCents < 0 || line.discountCents < 0 || line.subtotalCents < 0)
        badLine("Quantidade ou valores inválidos", line.itemId);
    // The price is the catalogue's: the counter has no way to sell at another one.
    if (line.priceCents != line.stored["price_cents"].get<std::int64_t>())
        badLine("Preço diferente do cadastro", line.itemId);
    // An empty result and one above kMaxCents are refused alike, so grossCents is within the limit
    // from here on.
    const auto gross = lineGrossCents(line.priceCents, line.qty);
    if (!gross || *gross > kMaxCents)
        badLine("Valor fora do limite", line.itemId);
    line.grossCents = *gross;
    if (child) {
        // A combo's component carries no discount of its own, and its subtotal is its share of
        // the combo's price, which the combo line already counts.
        if (line.discountCents != 0)
            badLine("Desconto inválido", line.itemId);
        // Leaves before the subtotal check below: a component's subtotal is a share of the combo's
        // price and need not equal its own price times quantity.
        return line;
    }
    if (line.discountCents > line.grossCents)
        badLine("Desconto maior que o valor", line.itemId);
    // Two units at 9.90 with 1.00 off give 1980 - 100, so the posted subtotal must be 1880.
    if (line.subtotalCents != line.grossCents - line.discountCents)
        badLine("Subtotal difere de quantidade × preço − desconto", line.itemId);
    if (line.type == "Combo") {
        for (const Json &c : needArray(element, "children_attributes")) {
            ItemLine childLine = readLine(db, companyId, c, true);
            // parent_id may be left out; when posted it must be the combo's item id, not the id of
            // a sale row.
            if (optInt(c, "parent_id").value_or(line.itemId) != line.itemId)
                invalid("Campo inválido: parent_id");
            line.children.push_back(std::move(childLine));
        }
        // The components are the combo's own, in its order, each qty times the combo's.
        const auto components = db.rows("SELECT child_id, qty FROM combo_children WHERE combo_id = ? ORDER BY position",
                                        {line.itemId});
        // Starts false when the counts differ, which keeps the loop from indexing past the shorter
        // list.
        bool same = components.size() == line.children.size();
        for (std::size_t i = 0; same && i < components.size(); ++i) {
            // Both factors are in thousandths, so their product is in millionths and the child's
            // qty is multiplied by 1000 to match. A combo holding 2 of a component, sold 3 times,
            // gives 2000 × 3000 = 6000 × 1000. An overflow leaves qty empty and counts as a
            // difference.
            const auto per = boundedThousandths(components[i]["qty"].get<double>());
            const auto qty = per ? checkedMul(*per, line.qty) : std::nullopt;
            same = components[i]["child_id"].get<std::int64_t>() == line.children[i].itemId && qty
                   && *qty == line.children[i].qty * 1000;
        }
        if (!same)
            badLine("Componentes diferentes do combo", line.itemId);
    }
    return line;
}

// Inserts the line before its children, because they need its row id as their parent_id.
void storeLine(Db &db, std::int64_t saleId, const ItemLine &line, std::optional<std::int64_t> parentRow, int position,
               StockMovement stock)
{
    const Json &s = line.stored;
    // The name, unit and tax fields are copied from the catalogue row, so a later change to the
    // item leaves the sale as it was. Quantities and amounts go back to decimals for the REAL
    // columns: 1500 becomes 1.5.
    db.exec("INSERT INTO sale_items (sale_id, parent_id, item_id, item_type, item_name, qty, price, discount, subtotal, "
            "discount_reason, unit, ncm, cfop, origin_id, csosn, pis, cofins, position) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {saleId, parentRow ? SqlValue(*parentRow) : SqlValue(nullptr), line.itemId, line.type,
             s["name"].get<std::string>(), line.qty / 1000.0, line.priceCents / 100.0, line.discountCents / 100.0,
             line.subtotalCents / 100.0, line.discountReason,
             s["unit"].get<std::string>(), s["ncm"].is_null() ? SqlValue(nullptr) : SqlValue(s["ncm"].get<std::string>()),
             s["cfop"].is_null() ? SqlValue(nullptr) : SqlValue(s["cfop"].get<std::string>()),
             s["origin_id"].get<std::int64_t>(),
             s["csosn"].is_null() ? SqlValue(nullptr) : SqlValue(s["csosn"].get<std::string>()),
             s["pis"].is_null() ? SqlValue(nullptr) : SqlValue(s["pis"].get<std::string>()),
             s["cofins"].is_null() ? SqlValue(nullptr) : SqlValue(s["cofins"].get<std::string>()),
             static_cast<std::int64_t>(position)});
    // Must be read before the children are inserted, as each insert replaces it.
    const std::int64_t rowId = db.lastInsertId();
    // Only Product rows move stock. A combo moves none itself; its products do so when the
    // recursion reaches them.
    if (line.type == "Product" && stock == StockMovement::Apply)
        db.exec("UPDATE items SET available = COALESCE(available, 0) - ? WHERE id = ?", {line.qty / 1000.0, line.itemId});
    int childPosition = 0;
    for (const ItemLine &c : line.children)
        storeLine(db, saleId, c, rowId, childPosition++, stock);
}

struct PaymentLine {
    std::int64_t methodId;
    std::string sefaz;
    std::int64_t cents;
    std::int64_t parcels;
    std::optional<std::string> nsu;
    std::optional<std::int64_t> flagId;
};

// Accepts an integer, a numeric text or nothing; absent and blank both mean 0.
std::int64_t readParcels(const Json &p)
{
    const Json &v = member(p, "parcels");
    if (v.is_null())
        return 0;
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    if (!v.is_string())
        invalid("Campo inválido: parcels");
    std::string text = v.get<std::string>();
    // For a text of spaces alone find_first_not_of gives npos and everything is erased; below,
    // npos + 1 wraps to 0, which is harmless on the empty text.
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.empty())
        return 0;
    auto n = parseDecimal(text);
    if (!n || *n != std::floor(*n) || *n < 0 || *n > 99)
        invalid("Campo inválido: parcels");
    return static_cast<std::int64_t>(*n);
}

} // namespace

std::int64_t recordSale(Db &db, const SaleAuthor &author, const Json &body, StockMovement stock)
{
    const Json &b = body;
    const std::int64_t cashierId = needInt(b, "cashier_id");
    const auto customerId = optInt(b, "customer_id");
    const auto salesmanId = optInt(b, "salesman_id");
    const std::int64_t total = needCents(b, "total");
    const std::int64_t subtotal = needCents(b, "subtotal");
    const std::int64_t discount = needCents(b, "discount");
    if (total < 0 || subtotal < 0 || discount < 0)
        invalid("Valores negativos não são permitidos");
    if (subtotal - discount != total)
        invalid("Total difere de subtotal menos desconto");

    std::vector<ItemLine> lines;
    for (const Json &e : needArray(b, "sale_items"))
        lines.push_back(readLine(db, author.companyId, e, false));
    if (lines.empty())
        invalid("A venda não tem itens");
    // The sale's subtotal is the sum of quantity × price of its lines, and its discount holds
    // their discounts plus any discount on the whole sale; nothing else may lower the total.
    std::optional<std::int64_t> gross = 0, lineDiscounts = 0;
    // Only top-level lines are added, since a combo's price already covers its components. Lines
    // of 5000 and 3000, the first with 500 off, need a subtotal of 8000 and a discount of at least
    // 500; a discount of 1000 means 500 more off the whole sale. A sum that overflows turns empty
    // and stays so until the check below.
    for (const ItemLine &l : lines) {
        gross = gross ? checkedAdd(*gross, l.grossCents) : std::nullopt;
        lineDiscounts = lineDiscounts ? checkedAdd(*lineDiscounts, l.discountCents) : std::nullopt;
    }
    if (!gross || !lineDiscounts || *gross != subtotal)
        invalid("Subtotal difere da soma dos itens");
    if (discount < *lineDiscounts)
        invalid("Desconto menor que a soma dos descontos dos itens");

    std::vector<PaymentLine> payments;
    std::optional<std::int64_t> paid = 0;
    for (const Json &p : needArray(b, "sale_payments")) {
        if (!p.is_object())
            invalid("Campo inválido: sale_payments");
        PaymentLine line;
        line.methodId = needInt(p, "company_payment_method_id");
        Json method = db.row("SELECT sefaz_id FROM payment_methods WHERE id = ? AND company_id = ?",
                             {line.methodId, author.companyId});
        if (method.is_null())
            invalid("Forma de pagamento não encontrada");
        line.sefaz = method["sefaz_id"];
        line.cents = needCents(p, "amount");
        // A minimum of one cent also keeps the change step below from computing a negative amount
        // to take.
        if (line.cents <= 0)
            invalid("Valor de pagamento deve ser maior que zero");
        line.parcels = readParcels(p);
        line.nsu = optText(p, "nsu");
        line.flagId = optInt(p, "payment_method_flag_id");
        if (line.flagId && db.scalar("SELECT COUNT(*) FROM card_flags WHERE id = ?", {*line.flagId}) == 0)
            invalid("Bandeira não encontrada");
        paid = paid ? checkedAdd(*paid, line.cents) : std::nullopt;
        payments.push_back(std::move(line));
    }
    if (payments.empty())
        invalid("A venda não tem pagamentos");
    if (!paid)
        invalid("Valor fora do limite: sale_payments");
    // What was received covers the total exactly, or more in cash: the change comes out of the
    // cash payments. A shortfall is not a discount the counter forgot to mention: the discount
    // on the whole sale is part of "discount", and the total already has it taken off.
    if (*paid < total)
        invalid("Pagamentos menores que o total da venda");
    std::int64_t change = *paid - total;
    // Goes from the last payment back. For a total of 900 paid with cash 1000 and cash 2000, the
    // change is 2100: the last payment gives 1999, the first 101, and 899 + 1 are stored. Leaving
    // one cent keeps each stored payment above zero.
    for (auto it = payments.rbegin(); it != payments.rend() && change > 0; ++it) {
        if (it->sefaz != kCashSefazCode)
            continue;
        const std::int64_t taken = std::min(change, it->cents - 1);
        it->cents -= taken;
        change -= taken;
    }
    if (change > 0)
        invalid("Pagamento maior que o total só é possível em dinheiro");

    // The sale comes first because the lines, payments and entries all refer to its id. The time
    // is the author's, not the clock's, which lets past sales be recorded.
    db.exec("INSERT INTO sales (company_id, cashier_id, customer_id, salesman_id, created_by_id, total_cents, "
            "subtotal_cents, discount_cents, status, source, created_at, created_day) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'DONE', 'PDV', ?, ?)",
            {author.companyId, cashierId, customerId ? SqlValue(*customerId) : SqlValue(nullptr),
             salesmanId ? SqlValue(*salesmanId) : SqlValue(nullptr), author.userId, total, subtotal, discount,
             localStamp(author.atMs), localDay(author.atMs)});
    const std::int64_t saleId = db.lastInsertId();
    int position = 0;
    for (const ItemLine &l : lines)
        storeLine(db, saleId, l, std::nullopt, position++, stock);
    position = 0;
    for (const PaymentLine &p : payments) {
        db.exec("INSERT INTO sale_payments (sale_id, payment_method_id, amount_cents, parcels, nsu, flag_id, position) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {saleId, p.methodId, p.cents, p.parcels, p.nsu ? SqlValue(*p.nsu) : SqlValue(nullptr),
                 p.flagId ? SqlValue(*p.flagId) : SqlValue(nullptr), static_cast<std::int64_t>(position++)});
        // Each payment brings one entry of the same amount, after change, so the drawer shows what
        // stayed in it. The sale_id is how cancelRecordedSale finds these entries again.
        db.exec("INSERT INTO entries (company_id, cashier_id, payment_method_id, sale_id, kind, operation, amount_cents, "
                "description, created_by, created_at, created_day, updated_at) "
                "VALUES (?, ?, ?, ?, 'SALE', 'C', ?, ?, ?, ?, ?, ?)",
                {author.companyId, cashierId, p.methodId, saleId, p.cents, "Venda " + std::to_string(saleId), author.userId,
                 localStamp(author.atMs), localDay(author.atMs), localStamp(author.atMs)});
    }
    return saleId;
}

// Keeps the rows and only marks them. The sale's current status is not looked at, so with
// StockMovement::Apply each call adds the quantities back: call it once per sale.
void cancelRecordedSale(Db &db, std::int64_t saleId, const std::string &reason, std::int64_t userId,
                        std::int64_t atMs, StockMovement stock)
{
    db.exec("UPDATE sales SET status = 'DELETED', reason_for_cancel = ?, deleted_at = ?, deleted_by = ? WHERE id = ?",
            {reason, localStamp(atMs), userId, saleId});
    db.exec("UPDATE entries SET deleted_at = ?, updated_at = ? WHERE sale_id = ?", {localStamp(atMs), localStamp(atMs), saleId});
    if (stock != StockMovement::Apply)
        return;
    // What left the stock comes back.
    db.exec("UPDATE items SET available = COALESCE(available, 0) + "
            "(SELECT SUM(s.qty) FROM sale_items s WHERE s.sale_id = ? AND s.item_id = items.id AND s.item_type = 'Product') "
            "WHERE id IN (SELECT item_id FROM sale_items WHERE sale_id = ? AND item_type = 'Product')",
            {saleId, saleId});
}

} // namespace brisqa::sandbox
