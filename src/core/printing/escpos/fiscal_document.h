#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QList>
#include <QString>

#include <optional>

namespace brisqa::escpos {

struct PaperLine;

// What the fiscal print reads from an issued CF-e or NFC-e. Every value is the text as
// written in the XML; an absent value is empty unless said.
struct FiscalDocumentView
{
    struct Item
    {
        QString description; // "xProd"
        QString quantity;    // "qCom"
        QString unitValue;   // "vUnCom"
        QString discount;    // "vDesc", empty when missing
        QString value;       // "vItem", or "vUnCom" when the item has no "vItem"
    };
    struct Payment
    {
        QString description; // from the payment code, empty for an unknown code
        QString amount;
    };

    QString kind; // "CFe" or "NFe"
    QString emitterCnpj, emitterName, emitterTradeName, street, number;
    bool hasCustomer = false;
    QString customerCpf, customerCnpj;
    QString documentNumber; // "nCFe", else "nNF"
    QList<Item> items;
    QString subtotal;
    QString discount = QStringLiteral("0.00");
    QString surcharge = QStringLiteral("0.00");
    QString total = QStringLiteral("0.00");
    bool hasPayments = false; // the document has "pgto" / "pag"
    QList<Payment> payments;
    QString change = QStringLiteral("0.00");
    QString accessKey; // the 44 digits
    QString qrText;
};

// The description printed for a payment code ("01" Dinheiro, "17" PIX, …); empty when unknown.
QString paymentDescription(const QString &code);

// Reads an issued CF-e (root "CFe") or NFC-e (root "nfeProc" or "NFe"). No view when the text
// is not well-formed, the root is another one, "infCFe"/"infNFe" has no "Id", there is no
// "det", "total" has no "ICMSTot", or a CF-e's "assinaturaQRCODE" is missing or shorter than
// 50 characters. Never throws.
std::optional<FiscalDocumentView> readFiscalDocument(const QString &xml) noexcept;

// The printed form of the view (DANFE of the NFC-e, extract of the CF-e) as one ESC/POS block
// for 80 mm paper; `printedAt` is the moment on the "Data:" line;
// `laidOut`, when given, receives the lines as laid out (see Document). Throws PrintError when a
// money or quantity value is not a number, the payment block has no payment, or a text cannot
// be encoded.
QByteArray fiscalDocument(const FiscalDocumentView &view, const QDateTime &printedAt,
                          QList<PaperLine> *laidOut = nullptr);

} // namespace brisqa::escpos
