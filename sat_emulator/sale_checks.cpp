/*
 * Checks a sale in two stages, around the composing of its CF-e. checkSaleData goes from cheap to
 * costly: activation code, size and document type before anything is parsed, then the structure,
 * the software house link and the schema, and last the rules on item numbers and payments.
 * checkIssuedTotal needs the total that the device computes, so it runs on the composed document.
 */
#include "sale_checks.h"

#include "device.h"
#include "text.h"

namespace satemu {

CheckedSale checkSaleData(const State &state, const char *activationCode, const std::string &data)
{
    CheckedSale sale;
    // Moves the local sale out, so it must not be used after a call; each use therefore returns at
    // once.
    auto reject = [&sale](Rejection r) {
        sale.rejection = std::move(r);
        return std::move(sale);
    };
    if ((activationCode ? activationCode : "") != state.activationCode())
        return reject({"06001", "0000", "Código de ativação inválido.", ""});
    if (data.size() > kMaxInputBytes)
        return reject({"06005", "0000", "Tamanho do CF-e-SAT superior a 1.500KB.", ""});
    if (declaresDocumentType(data))
        return reject(saleRejection(kDoctypeRefused));

    // The document is kept in the result because inf points into it: inf can be used only while
    // that document lives.
    sale.doc = parseXml(data);
    const XmlElement *root = sale.doc.get();
    if (!root)
        return reject(saleRejection("dados de venda não são um XML bem formado"));
    const XmlElement *inf = nameOf(root) == "CFe" ? child(root, "infCFe") : nullptr;
    if (!inf)
        return reject(saleRejection("raiz CFe/infCFe ausente"));
    if (attr(inf, "versaoDadosEnt") != kLayout)
        return reject(saleRejection("versão do leiaute dos dados de entrada não suportada: '" +
                                    attr(inf, "versaoDadosEnt") + "'"));
    if (textAt(inf, {"ide", "CNPJ"}) != kSoftwareHouseCnpj || textAt(inf, {"ide", "signAC"}) != kSignAc)
        return reject({"06004", "0000", "Vinculação do AC não confere.", ""});
    if (const std::string error = saleSchemaError(data, *root); !error.empty())
        return reject(saleRejection(error));

    const auto dets = elements(inf, "det");
    // The numbers are compared as text from "1" upward, so a gap, a repeat or "01" is refused.
    for (std::size_t i = 0; i < dets.size(); ++i)
        if (attr(dets[i], "nItem") != std::to_string(i + 1))
            return reject(saleRejection("numeração dos itens (nItem) fora de sequência"));
    for (const XmlElement *mp : elements(child(inf, "pgto"), "MP"))
        if (parseNumber(textAt(mp, {"vMP"})) <= 0)
            return reject(saleRejection("valor do meio de pagamento deve ser maior que zero"));
    sale.inf = inf;
    return sale;
}

// Sums in cents, so paying the exact total passes. No value means that the sale is accepted.
std::optional<Rejection> checkIssuedTotal(const XmlElement *inf, const Issued &issued)
{
    long long paid = 0;
    for (const XmlElement *mp : elements(child(inf, "pgto"), "MP"))
        paid += toCents(parseNumber(textAt(mp, {"vMP"})));
    if (paid < toCents(parseNumber(issued.total)))
        return saleRejection("total dos pagamentos menor que o valor do CF-e");
    if (toCents(parseNumber(issued.total)) <= 0)
        return saleRejection("valor total do CF-e deve ser maior que zero");
    return std::nullopt;
}

} // namespace satemu
