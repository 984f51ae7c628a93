/*
 * Issues the NFC-e of a sale: builds its access key, item lines, payments and QR code into one XML
 * text and stores that with the sale. issueNfceFor works in a fixed order: it refuses or returns
 * early, reads the company's next number, adds up the goods, shares out the payments, then writes
 * both updates. The helpers mostly shape text, and contentOf turns a stored row into the answer.
 * Nothing here opens a Transaction, so the number and the updates form one unit only inside the
 * caller's.
 */
#include "nfce.h"

#include "api.h"
#include "clock.h"
#include "markup.h"
#include "money.h"
#include "services/check_digits.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>

namespace brisqa::sandbox {

namespace {

std::string digitsOnly(const Json &value)
{
    std::string out;
    if (value.is_string())
        for (char c : value.get<std::string>())
            if (c >= '0' && c <= '9')
                out.push_back(c);
    return out;
}

// Pads but never cuts: 7 at width 3 gives 007, while 1000 stays at four digits.
std::string padded(std::int64_t value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
    return buffer;
}


std::string textOr(const Json &v, const std::string &fallback)
{
    return v.is_string() && !v.get<std::string>().empty() ? v.get<std::string>() : fallback;
}

// The value is escaped but the name is not, so names must be fixed text, and ready markup must not
// be passed as a value.
std::string tag(const std::string &name, const std::string &value) { return "<" + name + ">" + escapeMarkup(value) + "</" + name + ">"; }

std::string money(std::int64_t cents) { return centsText(cents); }

std::string quantity(double q)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", q);
    return buffer;
}

// count must not exceed the 16 bytes drawn.
std::string randomDigits(int count)
{
    unsigned char bytes[16];
    RAND_bytes(bytes, sizeof bytes);
    std::string out;
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<char>('0' + bytes[i] % 10));
    return out;
}

std::string sha1Upper(const std::string &text)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), out, &size, EVP_sha1(), nullptr);
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: byte 0x3A gives 3A, and the 20 bytes of SHA-1 give 40 characters.
        hex.push_back(digits[out[i] >> 4]);
        hex.push_back(digits[out[i] & 15]);
    }
    return hex;
}

// Borrowed pointers, to literals or to the per-thread strings in qrAddressFor; the next call for a
// state built there replaces that text.
struct QrAddress {
    const char *qr;
    const char *lookup;
};

QrAddress qrAddressFor(const std::string &uf)
{
    if (uf == "RJ")
        return {"http://www4.fazenda.rj.gov.br/consultaNFCe/QRCode", "www.fazenda.rj.gov.br/nfce/consulta"};
    if (uf == "MG")
        return {"https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml", "http://nfce.fazenda.mg.gov.br/portalnfce"};
    static thread_local std::string qr, lookup;
    std::string lower;
    // Moves each letter by the distance between A and a, so the state must be written in capitals
    // A to Z.
    for (char c : uf)
        lower.push_back(static_cast<char>(c - 'A' + 'a'));
    qr = "https://www.sefaz." + lower + ".gov.br/nfce/qrcode";
    lookup = "https://www.sefaz." + lower + ".gov.br/nfce/consulta";
    return {qr.c_str(), lookup.c_str()};
}

// Expects an issued sale. The const row cannot gain missing keys, so it must come from a query
// that selects these columns. Number and series are stored as text; null there would throw.
Json contentOf(const Json &sale)
{
    Json c = Json::object();
    c["authorization_xml"] = sale["authorization_xml"];
    c["invoice_number"] = std::stoll(sale["invoice_number"].get<std::string>());
    c["invoice_serie"] = std::stoll(sale["invoice_serie"].get<std::string>());
    c["emission_at"] = sale["emission_at"];
    c["access_key"] = sale["access_key"];
    return c;
}

} // namespace

int accessKeyCheckDigit(const std::string &digits43) { return mod11Digit(digits43, kAccessKeyMaxWeight); }

Json issueNfceFor(Db &db, std::int64_t companyId, std::int64_t saleId)
{
    // The left joins keep the company when its state or city has no match; the codes are then null
    // and fallbacks further down stand in.
    Json company = db.row("SELECT c.*, s.ibge_code AS uf_code, ci.ibge_code AS city_code, ci.name AS city_name "
                          "FROM companies c LEFT JOIN states s ON s.short_name = c.state "
                          "LEFT JOIN cities ci ON ci.id = c.city_id WHERE c.id = ?",
                          {companyId});
    if (company["state"] == "SP")
        invalid("Empresas de SP emitem CF-e pelo SAT");
    // Matching the company as well makes another company's sale look missing. The code after this
    // relies on notFound not returning.
    Json sale = db.row("SELECT * FROM sales WHERE id = ? AND company_id = ?", {saleId, companyId});
    if (sale.is_null())
        notFound("Venda não encontrada");
    if (sale["status"] == "DELETED")
        invalid("Venda cancelada");
    // A repeated call gives the stored document back and uses up no new number. The cancelled
    // check comes first, so a cancelled sale is refused even when it has a document.
    if (!sale["access_key"].is_null() && !sale["authorization_xml"].is_null())
        return contentOf(sale);

    // Goods only: services are outside the NFC-e. Combo lines are given by their components.
    auto goods = db.rows("SELECT s.* FROM sale_items s LEFT JOIN sale_items p ON p.id = s.parent_id "
                         "WHERE s.sale_id = ? AND s.item_type = 'Product' ORDER BY COALESCE(p.position, s.position), "
                         "s.parent_id IS NOT NULL, s.position",
                         {saleId});
    if (goods.empty())
        invalid("A venda não tem produtos para a NFC-e");

    // Only read here; the counter moves at the end, so an exception while building leaves it
    // unchanged.
    const std::int64_t number = company["nfce_next_number"];
    const std::int64_t serie = company["nfce_serie"];
    const std::int64_t env = company["env_id"];
    // Read once, so that the emission time, the key's month and the protocol number come from the
    // same instant.
    const std::int64_t nowMillis = nowMs();
    const std::string emission = localStamp(nowMillis);
    // Cuts characters 19 to 22, so 2024-05-01T12:30:15.250-03:00 becomes
    // 2024-05-01T12:30:15-03:00. This relies on localStamp's fixed width.
    const std::string emittedAt = emission.substr(0, 19) + emission.substr(23); // no milliseconds in the document
    const std::string cnpj = digitsOnly(company["federal_tax_id"]);
    const std::string cNF = randomDigits(8);
    // The parts are 2 + 2 + 2 + 14 + 2 + 3 + 9 + 1 + 8 = 43 digits; May 2024 gives 2405. A series
    // above 999 or a number above 999999999 would lengthen the key. The 0 in front of cnpj lets
    // std::stoll read an empty one.
    std::string key = padded(company["uf_code"].is_null() ? 33 : company["uf_code"].get<std::int64_t>(), 2)
                      + emission.substr(2, 2) + emission.substr(5, 2) + padded(std::stoll("0" + cnpj), 14) + "65"
                      + padded(serie, 3) + padded(number, 9) + "1" + cNF;
    const int dv = accessKeyCheckDigit(key);
    key += std::to_string(dv);

    std::int64_t goodsCents = 0, discountCents = 0;
    std::string det;
    int n = 0;
    for (const Json &g : goods) {
        // A combo component is sold at its share of the combo (its subtotal), not its list price.
        const bool component = !g["parent_id"].is_null();
        const double qty = g["qty"];
        // A component with subtotal 10.00 and qty 3 shows unit price 3.3333, while its gross comes
        // from the subtotal and stays at 1000 cents. Its qty must not be 0.
        const double price = component ? g["subtotal"].get<double>() / qty : g["price"].get<double>();
        const std::int64_t gross = component ? toCents(g["subtotal"].get<double>()) : toCents(qty * price);
        const std::int64_t discount = component ? 0 : toCents(g["discount"].get<double>());
        goodsCents += gross;
        discountCents += discount;
        const std::string unit = textOr(g["unit"], "UN");
        // Lines count from 1. Tax fields that are missing or empty get the fallback given to
        // textOr, and vDesc appears only when there is a discount.
        det += "<det nItem=\"" + std::to_string(++n) + "\"><prod>" + tag("cProd", std::to_string(g["item_id"].get<std::int64_t>()))
               + "<cEAN>SEM GTIN</cEAN>" + tag("xProd", g["item_name"]) + tag("NCM", textOr(g["ncm"], "00000000"))
               + tag("CFOP", textOr(g["cfop"], "5102")) + tag("uCom", unit) + tag("qCom", quantity(qty))
               + tag("vUnCom", quantity(price)) + tag("vProd", money(gross)) + "<cEANTrib>SEM GTIN</cEANTrib>"
               + tag("uTrib", unit) + tag("qTrib", quantity(qty)) + tag("vUnTrib", quantity(price))
               + (discount > 0 ? tag("vDesc", money(discount)) : "") + "<indTot>1</indTot></prod><imposto><ICMS><ICMSSN102>"
               + tag("orig", std::to_string(g["origin_id"].is_null() ? 0 : g["origin_id"].get<std::int64_t>()))
               + tag("CSOSN", textOr(g["csosn"], "102")) + "</ICMSSN102></ICMS><PIS><PISOutr>" + tag("CST", textOr(g["pis"], "49"))
               + "<vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS><COFINS><COFINSOutr>"
               + tag("CST", textOr(g["cofins"], "49"))
               + "<vBC>0.00</vBC><pCOFINS>0.0000</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSOutr></COFINS></imposto></det>";
    }
    const std::int64_t totalCents = goodsCents - discountCents;

    // The payments of the sale, in proportion to the goods' share of the sale.
    auto payments = db.rows("SELECT p.amount_cents, m.sefaz_id FROM sale_payments p JOIN payment_methods m "
                            "ON m.id = p.payment_method_id WHERE p.sale_id = ? ORDER BY p.position",
                            {saleId});
    const std::int64_t saleCents = sale["total_cents"];
    std::string pag = "<pag>";
    std::int64_t given = 0;
    for (std::size_t i = 0; i < payments.size(); ++i) {
        // Shares are cut to whole cents and the last payment takes the rest, so they add up to
        // totalCents. With a sale of 10000, goods of 7500 and payments of 3333 and 6667, 3333 *
        // 7500 / 10000 gives 2499 and the last gets 7500 - 2499 = 5001. Dividing first would give
        // 0. A sale total of 0 is kept out of the division.
        const std::int64_t cents = i + 1 == payments.size() ? totalCents - given
                                   : saleCents > 0 ? payments[i]["amount_cents"].get<std::int64_t>() * totalCents / saleCents
                                                   : 0;
        given += cents;
        const std::string code = payments[i]["sefaz_id"];
        pag += "<detPag>" + tag("tPag", code) + tag("vPag", money(cents));
        if (code == "03" || code == "04")
            pag += "<card><tpIntegra>2</tpIntegra></card>";
        pag += "</detPag>";
    }
    pag += "</pag>";

    // Stays empty, leaving the whole element out, without a customer or when the document has
    // neither 11 nor 14 digits.
    std::string dest;
    if (!sale["customer_id"].is_null()) {
        Json customer = db.row("SELECT short_name, federal_tax_id FROM customers WHERE id = ?", {sale["customer_id"]});
        const std::string doc = customer.is_null() ? "" : digitsOnly(customer["federal_tax_id"]);
        if (doc.size() == 11 || doc.size() == 14)
            dest = "<dest>" + tag(doc.size() == 11 ? "CPF" : "CNPJ", doc) + tag("xNome", customer["short_name"])
                   + "<indIEDest>9</indIEDest></dest>";
    }

    const std::string cscId = std::to_string(company["csc_id"].is_null() ? 1 : company["csc_id"].get<std::int64_t>());
    const std::string qrData = key + "|2|" + std::to_string(env) + "|" + cscId;
    // The token enters the hash but not the address, which carries the same qrData followed by the
    // hash. Both must be built from one text, or the hash would not match what the address shows.
    const std::string hash = sha1Upper(qrData + textOr(company["csc_token"], ""));
    const QrAddress address = qrAddressFor(company["state"]);
    const std::string qrCode = std::string(address.qr) + "?p=" + qrData + "|" + hash;

    // The NF-e schema fixes the order of elements, so a new one has to go in at its place. dest,
    // det and pag are ready markup and are added unescaped. The protocol number has 15 digits: 3,
    // the state's two and the last twelve of the milliseconds, so 1714577415250 in state 33 gives
    // 333714577415250.
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00">)"
                      R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe Id="NFe)" + key + R"(" versao="4.00"><ide>)"
                      + tag("cUF", key.substr(0, 2)) + tag("cNF", cNF) + "<natOp>VENDA</natOp><mod>65</mod>"
                      + tag("serie", std::to_string(serie)) + tag("nNF", std::to_string(number)) + tag("dhEmi", emittedAt)
                      + "<tpNF>1</tpNF><idDest>1</idDest>"
                      + tag("cMunFG", std::to_string(company["city_code"].is_null() ? 0 : company["city_code"].get<std::int64_t>()))
                      + "<tpImp>4</tpImp><tpEmis>1</tpEmis>" + tag("cDV", std::to_string(dv)) + tag("tpAmb", std::to_string(env))
                      + "<finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi>"
                      + "<verProc>brisqa-sandbox 1.0</verProc></ide><emit>" + tag("CNPJ", cnpj) + tag("xNome", company["name"])
                      + tag("xFant", company["name"]) + "<enderEmit>" + tag("xLgr", textOr(company["street"], "-"))
                      + tag("nro", textOr(company["street_number"], "S/N")) + tag("xBairro", textOr(company["district"], "-"))
                      + tag("cMun", std::to_string(company["city_code"].is_null() ? 0 : company["city_code"].get<std::int64_t>()))
                      + tag("xMun", textOr(company["city_name"], "-")) + tag("UF", company["state"])
                      + tag("CEP", digitsOnly(company["zip"])) + "<cPais>1058</cPais><xPais>BRASIL</xPais>"
                      + tag("fone", digitsOnly(company["phone_number"])) + "</enderEmit>"
                      + tag("IE", digitsOnly(company["state_tax_id"])) + "<CRT>1</CRT></emit>" + dest + det
                      + "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
                        "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>"
                      + tag("vProd", money(goodsCents)) + "<vFrete>0.00</vFrete><vSeg>0.00</vSeg>" + tag("vDesc", money(discountCents))
                      + "<vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS>"
                        "<vOutro>0.00</vOutro>"
                      + tag("vNF", money(totalCents)) + "</ICMSTot></total><transp><modFrete>9</modFrete></transp>" + pag
                      + "<infAdic><infCpl>Venda " + std::to_string(saleId) + "</infCpl></infAdic></infNFe>"
                      + "<infNFeSupl><qrCode><![CDATA[" + qrCode + "]]></qrCode>" + tag("urlChave", address.lookup)
                      + "</infNFeSupl></NFe><protNFe versao=\"4.00\"><infProt>" + tag("tpAmb", std::to_string(env))
                      + "<verAplic>brisqa-sandbox</verAplic>" + tag("chNFe", key) + tag("dhRecbto", emittedAt)
                      + tag("nProt", "3" + key.substr(0, 2) + padded(nowMillis % 1000000000000LL, 12))
                      + "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>";

    db.exec("UPDATE companies SET nfce_next_number = nfce_next_number + 1 WHERE id = ?", {companyId});
    // The stored emission time keeps its milliseconds, which the document lacks. Number and series
    // go in as text, which contentOf expects.
    db.exec("UPDATE sales SET status = 'ISSUED', access_key = ?, authorization_xml = ?, invoice_number = ?, "
            "invoice_serie = ?, emission_at = ? WHERE id = ?",
            {key, xml, std::to_string(number), std::to_string(serie), emission, saleId});
    // Read back so that a first call and a repeated one answer from the same stored row.
    return contentOf(db.row("SELECT * FROM sales WHERE id = ?", {saleId}));
}

} // namespace brisqa::sandbox
