/*
 * Turns the outcome of a device call into its pipe-separated answer, a rejection or an issued
 * document, each led by the session number.
 */
#include "answers.h"

#include "text.h"

namespace satemu {

namespace {

// A field of the pipe-separated answer never carries the separator or a line break.
std::string field(std::string s)
{
    // Replacing character for character keeps the field positions: "a|b" becomes "a/b" and a line
    // break becomes a blank.
    for (char &c : s)
        if (c == '|' || c == '\n' || c == '\r')
            c = c == '|' ? '/' : ' ';
    return s;
}

} // namespace

Rejection saleRejection(const std::string &detail)
{
    return {"06010", "1999", "Erro de validação do conteúdo.", "Rejeição: " + detail};
}

Rejection cancelRejection(const std::string &detail)
{
    return {"07007", "1999", "Erro de validação do conteúdo.", "Rejeição: " + detail};
}

std::string answer(int session, const Rejection &r)
{
    // The empty field after the message makes the reason the sixth field; an issued document comes
    // seventh.
    return std::to_string(session) + '|' + r.code + '|' + r.reject + '|' + r.message + "||" + field(r.detail);
}

std::string answer(int session, const char *code, const char *message, const Issued &issued)
{
    return std::to_string(session) + '|' + code + "|0000|" + message + "|||" + base64(issued.cfe) + '|' +
           issued.timeStamp + "|CFe" + issued.key + '|' + issued.total + '|' + issued.customer + '|' +
           issued.qrSignature;
}

} // namespace satemu
