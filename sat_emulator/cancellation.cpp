// CancelarUltimaVenda: the checks of a cancellation (the last sale, not cancelled yet, within
// 30 minutes, with cancellation data that names it) and the cancellation CF-e.
#include "cancellation.h"

#include "answers.h"
#include "cfe_compose.h"
#include "device.h"
#include "state.h"
#include "text.h"
#include "xml_document.h"

namespace satemu {

// Every check runs before newCoupon, so a refused request takes no coupon number. The sale's
// total, customer and issue time come from the state; of the cancellation data itself, numeroCaixa
// is the one value carried into the new document.
std::string cancelLastSale(int session, const char *activationCode, const char *keyArg, const char *cancelData)
{
    State state;
    if ((activationCode ? activationCode : "") != state.activationCode())
        return answer(session, {"07001", "0000", "Código ativação inválido.", ""});
    const std::string key = keyArg ? keyArg : "";
    const std::string last = state.get("ultima_chave");
    // Without the test for an empty last key, a device that has sold nothing would accept the bare
    // prefix "CFe" as a match.
    if (last.empty() || key != "CFe" + last || state.get("ultima_cancelada") == "1")
        return answer(session, {"07002", "0000", "Cupom inválido.", ""});

    // The same limits as the sale data, checked before the reader sees a byte.
    const std::string data = cancelData ? cancelData : "";
    if (data.size() > kMaxInputBytes)
        return answer(session, cancelRejection("dados de cancelamento superiores a 1.500KB"));
    if (declaresDocumentType(data))
        return answer(session, cancelRejection(kDoctypeRefused));
    const auto doc = parseXml(data);
    const XmlElement *root = doc.get();
    // The document can be null after parsing, so root is tested first. inf points into doc, which
    // must stay alive while inf is read.
    const XmlElement *inf = root && nameOf(root) == "CFeCanc" ? child(root, "infCFe") : nullptr;
    if (!inf)
        return answer(session, cancelRejection("dados de cancelamento sem CFeCanc/infCFe"));
    if (attr(inf, "chCanc") != key)
        return answer(session, cancelRejection("chave do CF-e a cancelar difere da chave informada"));
    if (textAt(inf, {"ide", "CNPJ"}) != kSoftwareHouseCnpj || textAt(inf, {"ide", "signAC"}) != kSignAc)
        return answer(session, cancelRejection("CNPJ ou assinatura do aplicativo comercial não confere"));
    const std::string box = textAt(inf, {"ide", "numeroCaixa"});
    // The length alone would let "01a" through; the comparison with digitsOf refuses it.
    if (box.size() != 3 || digitsOf(box) != box)
        return answer(session, cancelRejection("numeroCaixa deve ter três dígitos"));
    // Only presence is checked: an empty "dest" passes.
    for (const char *name : {"emit", "dest", "total"})
        if (!child(inf, name))
            return answer(session, cancelRejection(std::string("grupo ") + name + " ausente"));

    const std::time_t now = std::time(nullptr);
    const long long issuedAt = static_cast<long long>(parseNumber(state.get("ultima_emissao", "0")));
    // A sale without a stored issue time counts from 0 and so falls outside the window. A
    // difference of exactly 1800 seconds is still accepted, 1801 is not.
    if (now - issuedAt > kCancelWindowSeconds)
        return answer(session, cancelRejection("cancelamento fora do prazo de 30 minutos"));

    // The dEmi and hEmi directly under infCFe carry the sale's time; those from writeIdeHead carry
    // the cancellation's.
    const LocalTime original = localTime(std::time_t(issuedAt));
    const LocalTime lt = localTime(now);
    // In the key the CNPJ follows the two digits of cUF and the four of year and month, hence
    // offset 6 and length 14.
    const std::string cnpj = last.substr(6, 14);
    const Coupon coupon = newCoupon(state, cnpj, lt);
    const std::string &newKey = coupon.key;
    const std::string total = state.get("ultimo_total", "0.00");
    const std::string customer = state.get("ultimo_destinatario");
    const std::string timeStamp = lt.date + lt.time;
    const std::string qr = qrSignature(newKey, timeStamp, total, customer);

    Writer w;
    const std::string id = "CFe" + newKey;
    w.open("CFeCanc");
    w.open("infCFe", {{"chCanc", key}, {"versao", kLayout}, {"Id", id}});
    w.leaf("dEmi", original.date);
    w.leaf("hEmi", original.time);
    w.open("ide");
    writeIdeHead(w, state, coupon, lt);
    w.leaf("CNPJ", kSoftwareHouseCnpj);
    w.leaf("signAC", kSignAc);
    w.leaf("assinaturaQRCODE", qr);
    w.leaf("numeroCaixa", box);
    w.close("ide");
    writeEmitter(w, state, cnpj, state.get("ultimo_emitente_ie"), nullptr);
    w.open("dest");
    if (!customer.empty())
        w.leaf(state.get("ultimo_destinatario_tipo", "CPF"), customer);
    w.close("dest");
    w.open("total");
    w.leaf("vCFe", total);
    w.close("total");
    w.open("infAdic");
    w.open("obsFisco", {{"xCampo", "xCampo1"}});
    w.leaf("xTexto", "Cancelamento pelo SAT emulador");
    w.close("obsFisco");
    w.close("infAdic");
    w.close("infCFe");
    // Here the text ends with the closed infCFe and holds no signature yet. The argument is the
    // writer's own buffer, which writeSignature reads in full before appending to it.
    writeSignature(w, id, w.text());
    w.close("CFeCanc");

    // The mark and the coupon number taken above go out in the same save. If it fails, the
    // document is withheld from the caller.
    state.set("ultima_cancelada", "1");
    if (!state.save())
        return answer(session, {"07099", "0000", "Erro desconhecido no cancelamento.", "estado do SAT não gravado"});
    return answer(session, "07000", "Cupom cancelado com sucesso + conteúdo CF-eSAT cancelado.",
                  {newKey, w.text(), timeStamp, total, customer, qr});
}

} // namespace satemu
