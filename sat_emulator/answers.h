#pragma once

// The pipe-separated answers of the library: a rejection (code, message and the reason in
// mensagemSEFAZ), or the document that was issued with the fields that describe it.

#include <string>

namespace satemu {

struct Rejection {
    std::string code;   // EEEEE
    std::string reject; // CCCC
    std::string message;
    std::string detail; // goes in mensagemSEFAZ
};

// A rejection of the sale data (EnviarDadosVenda) or of the cancellation data
// (CancelarUltimaVenda): a content validation error with its reason.
Rejection saleRejection(const std::string &detail);
// The reason given for input that declares a document type.
inline constexpr const char *kDoctypeRefused = "documento com DOCTYPE não é aceito";
Rejection cancelRejection(const std::string &detail);

// A CF-e the device issued (a sale's or a cancellation's), with the fields of its answer.
struct Issued {
    std::string key; // 44 digits
    std::string cfe;
    std::string timeStamp;
    std::string total;
    std::string customer;
    std::string qrSignature;
};

std::string answer(int session, const Rejection &r);
// session|code|0000|message|||CF-e in base64|time stamp|CFe + key|total|customer|QR signature
std::string answer(int session, const char *code, const char *message, const Issued &issued);

} // namespace satemu
