// Recording a sale and cancelling it: the rows a sale is made of (its lines with the combo
// components under their combo, its payments and the cashier entries they bring) and the totals
// checked against each other. The sale routes record what the counter posts through it, and the
// demo data records its past sales through it too.
#pragma once

#include "db.h"

#include <cstdint>
#include <string>

namespace brisqa::sandbox {

// Whether recording or cancelling a sale moves the products' stock. The demo's stock figures are
// counted after its past sales, so those leave the stock as it is.
enum class StockMovement { Apply, AlreadyCounted };

// Who records a sale, for which company, and when (epoch milliseconds).
struct SaleAuthor {
    std::int64_t companyId = 0;
    std::int64_t userId = 0;
    std::int64_t atMs = 0;
};

// Records the sale of a POST /private/v1/pos body inside the caller's transaction and answers
// its id. The caller has checked the cashier, the customer and the salesman; the amounts, lines
// and payments are checked here (422 with the reason), all of them before anything is written:
// every amount within kMaxCents, each line at its catalogue price with a subtotal of quantity ×
// price − discount to the cent, a combo's components its own, the sale's subtotal the lines'
// sum and its total subtotal − discount. The payments cover the total; change comes out of the
// cash payments, and a shortfall is refused.
std::int64_t recordSale(Db &db, const SaleAuthor &author, const Json &body,
                        StockMovement stock = StockMovement::Apply);

// Marks a recorded sale cancelled, with its reason and who cancelled it when, and takes its
// cashier entries off the drawer; with StockMovement::Apply its products go back to stock.
void cancelRecordedSale(Db &db, std::int64_t saleId, const std::string &reason, std::int64_t userId,
                        std::int64_t atMs, StockMovement stock = StockMovement::Apply);

} // namespace brisqa::sandbox
