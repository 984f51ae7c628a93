/*
 * Builds the cancellation XML for a fiscal receipt, and reads number and series back out of a
 * base64 one. The company's environment decides which credentials go into the ide block; the XML
 * writer then turns the node tree into text.
 */
#include "services/nfc_service.h"

#include "services/service_error.h"
#include "services/xml_map_reader.h"

namespace brisqa {

NfcService::NfcService(Company company, Settings settings)
    : m_company(std::move(company)), m_settings(std::move(settings))
{
}

bool NfcService::production() const
{
    return m_company.envId == 1;
}

XmlNode NfcService::ide() const
{
    // Both credentials follow this one flag, so a production CNPJ is never paired with the test
    // signature. In production a missing signature still gives a signAC element, with empty text.
    const bool p = production();
    return XmlNode::parent(
        QStringLiteral("ide"),
        {XmlNode::leaf(QStringLiteral("CNPJ"), p ? m_settings.satSoftwareHouseCnpjProduction : m_settings.satSoftwareHouseCnpjTest),
         XmlNode::leaf(QStringLiteral("signAC"), p ? m_company.satSignAc.value_or(QString()) : m_settings.satSignAcTest),
         XmlNode::leaf(QStringLiteral("numeroCaixa"), QStringLiteral("001"))});
}

QString NfcService::cancelXml(const QString &accessKey) const
{
    // The CFe prefix is added here, so accessKey has to come without it: 3524 gives
    // chCanc="CFe3524". The emit, dest and total elements are written empty.
    const XmlNode root = XmlNode::parent(
        QStringLiteral("CFeCanc"),
        {XmlNode::parent(QStringLiteral("infCFe"),
                         {ide(), XmlNode::parent(QStringLiteral("emit")), XmlNode::parent(QStringLiteral("dest")),
                          XmlNode::parent(QStringLiteral("total"))},
                         {{QStringLiteral("chCanc"), QStringLiteral("CFe") + accessKey}})});
    return XmlParserService::hashToXmlString(root);
}

QString NfcService::decodeCfe(const QString &base64)
{
    return QString::fromUtf8(QByteArray::fromBase64(base64.toLatin1()));
}

CfeInfo NfcService::getInfo(const QString &base64)
{
    CfeInfo info;
    info.xml = decodeCfe(base64);
    const QVariantMap map = xmlmap::read(info.xml);
    const QVariant ide = xmlmap::at(map, {QStringLiteral("CFe"), QStringLiteral("infCFe"), QStringLiteral("ide")});
    // Checked before the fields are read, so a receipt without the ide block ends in ParseError
    // and not in a CfeInfo with blanks.
    if (ide.isNull())
        throw ParseError(QStringLiteral("CF-e sem CFe/infCFe/ide"));
    info.invoiceNumber = xmlmap::text(xmlmap::at(ide, {QStringLiteral("nCFe")}));
    info.invoiceSerie = xmlmap::text(xmlmap::at(ide, {QStringLiteral("numeroCaixa")}));
    info.emissionAt = QDateTime::currentDateTime();
    return info;
}

} // namespace brisqa
