// SAT_EMULADOR: a SAT library for development and tests. It speaks the C interface of the
// SEFAZ-SP SAT library (EnviarDadosVenda, CancelarUltimaVenda), checks its inputs the way a
// device in the test environment does, numbers coupons and answers with a real-shaped
// authorised CF-e. The signature values it writes are realistic in form only: nothing here is
// cryptographic. Plain C++, no Qt; the XML reader behind xml_document.h is libxml2 on Unix and
// XmlLite in the Windows DLL.
//
// Here: the exported functions and the sale's course. Beside it: the sale's checks
// (sale_checks.*), the CF-e (cfe_compose.*), the cancellation (cancellation.*), the answers
// (answers.*), the state file (state.*), and the device's fixed values (device.h).

#include "sat_emulator.h"

#include "answers.h"
#include "cancellation.h"
#include "cfe_compose.h"
#include "sale_checks.h"
#include "state.h"
#include "text.h"

#include <ctime>
#include <mutex>
#include <string>

namespace {

using namespace satemu;

std::mutex g_lock;

// Checks the sale data, composes the CF-e and keeps what a cancellation needs in the state.
std::string emitSale(int session, const char *activationCode, const char *saleData)
{
    State state;
    const std::string data = saleData ? saleData : "";
    const CheckedSale sale = checkSaleData(state, activationCode, data);
    if (sale.rejection)
        return answer(session, *sale.rejection);
    const XmlElement *inf = sale.inf;

    const std::time_t now = std::time(nullptr);
    const Issued issued = composeSale(inf, state, now);
    if (const auto rejection = checkIssuedTotal(inf, issued))
        return answer(session, *rejection);

    const XmlElement *dest = child(inf, "dest");
    state.set("ultima_chave", issued.key);
    state.set("ultima_emissao", std::to_string(static_cast<long long>(now)));
    state.set("ultimo_total", issued.total);
    state.set("ultimo_emitente_ie", textAt(inf, {"emit", "IE"}));
    state.set("ultimo_destinatario", customerOf(dest));
    state.set("ultimo_destinatario_tipo", textAt(dest, {"CNPJ"}).empty() ? "CPF" : "CNPJ");
    state.set("ultima_cancelada", "0");
    if (!state.save())
        return answer(session, {"06099", "0000", "Erro desconhecido na emissão.", "estado do SAT não gravado"});
    return answer(session, "06000", "Emitido com sucesso + conteúdo notas.", issued);
}

} // namespace

// The answer text stays valid until the next call of the same function on the same thread.
extern "C" SAT_EMULADOR_EXPORT const char *EnviarDadosVenda(int numeroSessao, const char *codigoDeAtivacao,
                                                            const char *dadosVenda)
{
    static thread_local std::string out;
    std::lock_guard<std::mutex> guard(g_lock);
    try {
        out = emitSale(numeroSessao, codigoDeAtivacao, dadosVenda);
    } catch (...) {
        out = satemu::answer(numeroSessao, {"06099", "0000", "Erro desconhecido na emissão.", ""});
    }
    return out.c_str();
}

extern "C" SAT_EMULADOR_EXPORT const char *CancelarUltimaVenda(int numeroSessao, const char *codigoDeAtivacao,
                                                               const char *chave, const char *dadosCancelamento)
{
    static thread_local std::string out;
    std::lock_guard<std::mutex> guard(g_lock);
    try {
        out = satemu::cancelLastSale(numeroSessao, codigoDeAtivacao, chave, dadosCancelamento);
    } catch (...) {
        out = satemu::answer(numeroSessao, {"07099", "0000", "Erro desconhecido no cancelamento.", ""});
    }
    return out.c_str();
}
