/*
 * Composes the XML documents the device issues and works out the money values that the input
 * leaves to it. A sale is written in two parts: items, totals and payments go into a separate
 * Writer first, because the head needs the QR signature and that needs the final total. The head
 * is then written, the finished body appended and the signature added. Amounts are rounded to
 * whole cents per item and summed as integers, so the totals match the printed values. The
 * cancellation shares the coupon, head, emitter and signature parts.
 */
#include "cfe_compose.h"

#include "device.h"
#include "services/check_digits.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace satemu {

namespace {

// The taxes of one item, copied from the input with the values the device computes.
void writeTaxes(Writer &w, const XmlElement *imposto, long long itemCents, long long &icmsCents,
                long long &pisCents, long long &cofinsCents, long long &issBaseCents, long long &issCents)
{
    // The totals passed by reference are added to, not set, so one set of variables runs through
    // all the items of a sale. The caller starts them at zero.
    w.open("imposto");
    for (const XmlElement *group : elements(imposto)) {
        const std::string name = nameOf(group);
        if (name == "vItem12741") {
            w.copy(group);
        } else if (name == "ICMS") {
            w.open("ICMS");
            for (const XmlElement *g : elements(group)) {
                const std::string gname = nameOf(g);
                w.open(gname);
                for (const XmlElement *k : elements(g))
                    w.copy(k);
                // Of the ICMS groups, these two get a computed value; the others are copied as
                // they came. The rate is a percentage: 1000 cents at 18.00 give 180 cents.
                if (gname == "ICMS00" || gname == "ICMSSN900") {
                    const long long v = std::llround(itemCents * parseNumber(textAt(g, {"pICMS"})) / 100.0);
                    icmsCents += v;
                    w.leaf("vICMS", cents(v));
                }
                w.close(gname);
            }
            w.close("ICMS");
        } else if (name == "ISSQN") {
            const long long deduction = toCents(parseNumber(textAt(group, {"vDeducISSQN"})));
            // A deduction larger than the item gives a base of 0 instead of a negative tax. With
            // an item of 10000 cents, a deduction of 2000 and a rate of 5.00, the base is 8000 and
            // the tax 400.
            const long long base = std::max(0LL, itemCents - deduction);
            const long long iss = std::llround(base * parseNumber(textAt(group, {"vAliq"})) / 100.0);
            issBaseCents += base;
            issCents += iss;
            w.open("ISSQN");
            for (const XmlElement *k : elements(group)) {
                // The computed fields are slotted in right behind the input fields they depend on,
                // which keeps the order of elements: vBC after vDeducISSQN, vISSQN after vAliq.
                w.copy(k);
                if (nameOf(k) == "vDeducISSQN")
                    w.leaf("vBC", cents(base));
                if (nameOf(k) == "vAliq")
                    w.leaf("vISSQN", cents(iss));
            }
            w.close("ISSQN");
        } else {
            // PIS, PISST, COFINS, COFINSST: the device adds the value of the contribution.
            const bool pis = name.rfind("PIS", 0) == 0;
            const std::string valueName = pis ? "vPIS" : "vCOFINS";
            const std::string rateName = pis ? "pPIS" : "pCOFINS";
            // The contribution in cents, from a percentage base or from a quantity. Here the rate
            // is a fraction and is not divided by 100 as for ICMS: a vBC of 100.00 at 0.0165 gives
            // 165 cents. By quantity, 2 units at 0.50 give 100 cents. The result -1 means that the
            // group has neither base, which differs from a contribution of zero.
            auto value = [&](const XmlElement *g) {
                if (child(g, "vBC"))
                    return std::llround(toCents(parseNumber(textAt(g, {"vBC"}))) * parseNumber(textAt(g, {rateName.c_str()})));
                if (child(g, "qBCProd"))
                    return std::llround(parseNumber(textAt(g, {"qBCProd"})) * parseNumber(textAt(g, {"vAliqProd"})) * 100.0);
                return -1LL;
            };
            auto &total = pis ? pisCents : cofinsCents;
            w.open(name);
            if (name == "PISST" || name == "COFINSST") {
                for (const XmlElement *k : elements(group))
                    w.copy(k);
                // In these groups the value is written even without a base, so the -1 becomes
                // 0.00.
                const long long v = std::max(0LL, value(group));
                w.leaf(valueName, cents(v));
            } else {
                for (const XmlElement *g : elements(group)) {
                    const std::string gname = nameOf(g);
                    w.open(gname);
                    for (const XmlElement *k : elements(g))
                        w.copy(k);
                    const long long v = value(g);
                    // A group without a base gets no value element at all, while a computed zero
                    // is written as 0.00.
                    if (v >= 0) {
                        total += v;
                        w.leaf(valueName, cents(v));
                    }
                    w.close(gname);
                }
            }
            w.close(name);
        }
    }
    w.close("imposto");
}

} // namespace

// The id must be the Id attribute of the signed element, as the Reference points to it. It goes
// through raw, which does not escape, so it must not contain markup. The digest and the signature
// value are drawn from the same content, told apart by the prefix put before it.
void writeSignature(Writer &w, const std::string &id, const std::string &content)
{
    w.raw("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
          "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod>"
          "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"></SignatureMethod>"
          "<Reference URI=\"#" + id + "\"><Transforms>"
          "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>"
          "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform>"
          "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"></DigestMethod>"
          "<DigestValue>" + base64(pseudoSignature("digest" + content, 32)) + "</DigestValue></Reference></SignedInfo>"
          "<SignatureValue>" + base64(pseudoSignature("signature" + content, 256)) + "</SignatureValue>"
          "<KeyInfo><X509Data><X509Certificate>" + base64(pseudoSignature("certificate", 1200)) +
          "</X509Certificate></X509Data></KeyInfo></Signature>");
}

// A sale passes its "emit" group; a cancellation passes null and so leaves out IM and the tax
// regime fields. The name and address come from the state, with test values for what it does not
// hold, while CNPJ and IE are the caller's.
void writeEmitter(Writer &w, const State &state, const std::string &cnpj, const std::string &ie,
                  const XmlElement *inputEmit)
{
    w.open("emit");
    w.leaf("CNPJ", cnpj);
    w.leaf("xNome", state.get("emitente_nome", "EMITENTE DE TESTE DO SAT EMULADOR"));
    w.open("enderEmit");
    w.leaf("xLgr", state.get("emitente_logradouro", "RUA DE TESTE"));
    w.leaf("nro", state.get("emitente_numero", "100"));
    w.leaf("xBairro", state.get("emitente_bairro", "CENTRO"));
    w.leaf("xMun", state.get("emitente_municipio", "SAO PAULO"));
    w.leaf("CEP", state.get("emitente_cep", "01001000"));
    w.close("enderEmit");
    w.leaf("IE", ie);
    if (inputEmit) {
        w.optionalLeaf(inputEmit, "IM");
        w.leaf("cRegTrib", state.get("emitente_regime", "1"));
        w.optionalLeaf(inputEmit, "cRegTribISSQN");
        w.leaf("indRatISSQN", textAt(inputEmit, {"indRatISSQN"}));
    }
    w.close("emit");
}

// The CNPJ wins if the group has both. A null group gives an empty text, which ends up as an empty
// customer field in the QR signature and in the answer.
std::string customerOf(const XmlElement *dest)
{
    if (!dest)
        return {};
    const std::string cnpj = textAt(dest, {"CNPJ"});
    return cnpj.empty() ? textAt(dest, {"CPF"}) : cnpj;
}

// Sale and cancellation both sign through here, so the order of the four fields is the same for
// either. The total is the text as printed, such as "9.00", not a number of cents.
std::string qrSignature(const std::string &key, const std::string &timeStamp, const std::string &total,
                        const std::string &customer)
{
    return base64(pseudoSignature(key + '|' + timeStamp + '|' + total + '|' + customer, 256));
}

Coupon newCoupon(State &state, const std::string &cnpj, const LocalTime &lt)
{
    // Seeded once, at the first call, and then shared by later ones. The generator has no lock of
    // its own, so calls must not overlap.
    static std::mt19937 random{std::random_device{}()};
    Coupon c;
    c.number = padLeft(std::to_string(state.takeNumber()), 6);
    c.code = padLeft(std::to_string(std::uniform_int_distribution<int>(0, 999999)(random)), 6);
    // The parts add up to 43 digits: 2 + 4 + 14 + 2 + 9 + 6 + 6. The check digit is computed over
    // all of them and makes 44. cancelLastSale cuts the CNPJ out of this key by position, so a
    // change of the layout must be made there too.
    c.key = "35" + lt.yearMonth + cnpj + "59" + state.serial() + c.number + c.code;
    // The access key: cUF AAMM CNPJ model serial nCFe cNF and the modulo-11 check digit.
    c.key += char('0' + brisqa::mod11Digit(c.key, brisqa::kAccessKeyMaxWeight));
    return c;
}

// Needs a coupon whose key is complete, since cDV is the key's last digit. Pass the same time that
// newCoupon got, or the month in the key may differ from dEmi.
void writeIdeHead(Writer &w, const State &state, const Coupon &c, const LocalTime &lt)
{
    w.leaf("cUF", "35");
    w.leaf("cNF", c.code);
    w.leaf("mod", "59");
    w.leaf("nserieSAT", state.serial());
    w.leaf("nCFe", c.number);
    w.leaf("dEmi", lt.date);
    w.leaf("hEmi", lt.time);
    w.leaf("cDV", std::string(1, c.key.back()));
}

// Takes a coupon number but does not save the state; that is left to the caller. The total can be
// judged only on the result, which is what checkIssuedTotal does.
Issued composeSale(const XmlElement *inf, State &state, std::time_t now)
{
    const LocalTime lt = localTime(now);
    const XmlElement *ide = child(inf, "ide");
    const XmlElement *emit = child(inf, "emit");
    const XmlElement *dest = child(inf, "dest");
    const std::string cnpj = textAt(emit, {"CNPJ"});
    const Coupon coupon = newCoupon(state, cnpj, lt);
    const std::string &key = coupon.key;

    long long itemsCents = 0, grossCents = 0, discountCents = 0, otherCents = 0;
    long long icmsCents = 0, pisCents = 0, cofinsCents = 0, issBaseCents = 0, issCents = 0;
    bool anyIcms = false, anyIss = false;
    Writer body;
    for (const XmlElement *det : elements(inf, "det")) {
        const XmlElement *prod = child(det, "prod");
        // Each item is rounded to cents once, before any sum: 1.5 units at 2.50 give 375 cents.
        // With a discount of 25 and other charges of 10, the item is worth 360.
        const long long gross = std::llround(parseNumber(textAt(prod, {"qCom"})) * parseNumber(textAt(prod, {"vUnCom"})) * 100.0);
        const long long discount = toCents(parseNumber(textAt(prod, {"vDesc"})));
        const long long other = toCents(parseNumber(textAt(prod, {"vOutro"})));
        const long long item = gross - discount + other;
        grossCents += gross;
        discountCents += discount;
        otherCents += other;
        itemsCents += item;
        body.open("det", {{"nItem", attr(det, "nItem")}});
        body.open("prod");
        for (const XmlElement *k : elements(prod)) {
            const std::string n = nameOf(k);
            // The computed values go in front of fixed neighbours: vProd before indRegra, vItem
            // before obsFiscoDet. Without an obsFiscoDet, vItem closes the group after the loop.
            if (n == "indRegra")
                body.leaf("vProd", cents(gross));
            if (n == "obsFiscoDet")
                body.leaf("vItem", cents(item));
            body.copy(k);
        }
        if (!child(prod, "obsFiscoDet"))
            body.leaf("vItem", cents(item));
        body.close("prod");
        const XmlElement *imposto = child(det, "imposto");
        // What counts is that the group is present, not its amount: an item with zero ICMS still
        // brings the ICMSTot block into the totals.
        anyIcms = anyIcms || child(imposto, "ICMS");
        anyIss = anyIss || child(imposto, "ISSQN");
        writeTaxes(body, imposto, item, icmsCents, pisCents, cofinsCents, issBaseCents, issCents);
        if (const XmlElement *extra = child(det, "infAdProd"))
            body.copy(extra);
        body.close("det");
    }

    const XmlElement *total = child(inf, "total");
    const long long subtotalDiscount = toCents(parseNumber(textAt(total, {"DescAcrEntr", "vDescSubtot"})));
    const long long subtotalIncrease = toCents(parseNumber(textAt(total, {"DescAcrEntr", "vAcresSubtot"})));
    // The item discounts and charges are already inside itemsCents; only those on the subtotal are
    // applied here. Items of 1000 cents with a subtotal discount of 100 give 900.
    const long long cfeCents = itemsCents - subtotalDiscount + subtotalIncrease;

    body.open("total");
    if (anyIcms) {
        body.open("ICMSTot");
        body.leaf("vICMS", cents(icmsCents));
        body.leaf("vProd", cents(grossCents));
        body.leaf("vDesc", cents(discountCents));
        body.leaf("vPIS", cents(pisCents));
        body.leaf("vCOFINS", cents(cofinsCents));
        body.leaf("vPISST", "0.00");
        body.leaf("vCOFINSST", "0.00");
        body.leaf("vOutro", cents(otherCents));
        body.close("ICMSTot");
    }
    body.leaf("vCFe", cents(cfeCents));
    if (anyIss) {
        body.open("ISSQNtot");
        body.leaf("vBC", cents(issBaseCents));
        body.leaf("vISS", cents(issCents));
        body.leaf("vPIS", "0.00");
        body.leaf("vCOFINS", "0.00");
        body.leaf("vPISST", "0.00");
        body.leaf("vCOFINSST", "0.00");
        body.close("ISSQNtot");
    }
    if (const XmlElement *d = child(total, "DescAcrEntr"))
        body.copy(d);
    body.optionalLeaf(total, "vCFeLei12741");
    body.close("total");

    long long paidCents = 0;
    body.open("pgto");
    for (const XmlElement *mp : elements(child(inf, "pgto"), "MP")) {
        paidCents += toCents(parseNumber(textAt(mp, {"vMP"})));
        body.copy(mp);
    }
    // Paying 2000 cents for 1500 gives 5.00 change. An underpaid sale shows 0.00 here and is
    // refused by checkIssuedTotal.
    body.leaf("vTroco", cents(std::max(0LL, paidCents - cfeCents)));
    body.close("pgto");
    body.open("infAdic");
    body.optionalLeaf(child(inf, "infAdic"), "infCpl");
    body.open("obsFisco", {{"xCampo", "xCampo1"}});
    body.leaf("xTexto", "Documento emitido pelo SAT emulador");
    body.close("obsFisco");
    body.close("infAdic");

    const std::string customer = customerOf(dest);
    const std::string timeStamp = lt.date + lt.time;
    const std::string qr = qrSignature(key, timeStamp, cents(cfeCents), customer);

    Writer w;
    w.open("CFe");
    const std::string id = "CFe" + key;
    w.open("infCFe", {{"Id", id}, {"versao", kLayout}, {"versaoDadosEnt", kLayout}, {"versaoSB", kSoftwareVersion}});
    w.open("ide");
    writeIdeHead(w, state, coupon, lt);
    w.leaf("tpAmb", "2");
    w.leaf("CNPJ", textAt(ide, {"CNPJ"}));
    w.leaf("signAC", textAt(ide, {"signAC"}));
    w.leaf("assinaturaQRCODE", qr);
    w.leaf("numeroCaixa", textAt(ide, {"numeroCaixa"}));
    w.close("ide");
    writeEmitter(w, state, cnpj, textAt(emit, {"IE"}), emit);
    // copy reads through its argument without a null test, so "dest" has to be present, even if
    // empty; "entrega" may be absent.
    w.copy(dest);
    if (const XmlElement *delivery = child(inf, "entrega"))
        w.copy(delivery);
    // The body is finished XML, already escaped by its own writer; leaf would escape its tags a
    // second time.
    w.raw(body.text());
    w.close("infCFe");
    writeSignature(w, id, body.text());
    w.close("CFe");

    return {key, w.text(), timeStamp, cents(cfeCents), customer, qr};
}

} // namespace satemu
