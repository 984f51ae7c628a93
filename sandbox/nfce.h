// NFC-e issue for companies outside São Paulo: the access key and the authorised document.
#pragma once

#include "db.h"

#include <string>

namespace brisqa::sandbox {

// The modulo-11 check digit of the first 43 digits of an access key.
int accessKeyCheckDigit(const std::string &digits43);

// Issues the NFC-e of a stored sale (or gives back the one already issued) inside the caller's
// transaction; answers "authorization_xml", "invoice_number", "invoice_serie", "emission_at",
// "access_key". Refuses (422) a company in SP, a cancelled sale and a sale without goods.
Json issueNfceFor(Db &db, std::int64_t companyId, std::int64_t saleId);

} // namespace brisqa::sandbox
