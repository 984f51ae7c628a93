#pragma once

#include "models/company.h"
#include "models/sale.h"
#include "services/settings.h"
#include "services/xml_parser_service.h"

#include <QDateTime>
#include <QString>

namespace brisqa {

// What the program reads from a CF-e the SAT issued.
struct CfeInfo {
    QString xml;           // the CF-e text
    QString invoiceNumber; // "nCFe"
    QString invoiceSerie;  // "numeroCaixa"
    QDateTime emissionAt;  // when it was read
};

// The CF-e texts sent to the SAT: the sale data (layout 0.07) and the cancellation, composed
// from a sale and the company, with the test-environment values unless the company is in
// production ("env_id" 1).
class NfcService
{
public:
    NfcService(Company company, Settings settings);

    // The sale data sent to EnviarDadosVenda.
    QString saleXml(const Sale &sale) const;
    // One "det" per fiscal item: the products, then the components of every combo; nItem 1..n.
    QList<XmlNode> items(const Sale &sale) const;
    // "pgto" with one "MP" per payment.
    XmlNode payments(const Sale &sale) const;

    // The cancellation data for the CF-e of this access key (44 digits, without "CFe").
    QString cancelXml(const QString &accessKey) const;

    // Reads the Base64 CF-e of a SAT answer. Throws ParseError when it is not an XML CF-e.
    static CfeInfo getInfo(const QString &base64);
    // The Base64 CF-e as text (UTF-8).
    static QString decodeCfe(const QString &base64);

private:
    bool production() const;
    XmlNode ide() const;
    XmlNode emitter() const;

    Company m_company;
    Settings m_settings;
};

} // namespace brisqa
