/*
 * Chooses the tax ids and builds the nodes that go into the fiscal XML. The company's environment
 * decides between its own ids and the test ones from the settings. The company's and the
 * customer's ids are reduced to digits first, while the settings' values go out as they are
 * written.
 */
#include "services/fiscal_xml_parts.h"

namespace brisqa::fiscalxml {

bool isProduction(const Company &company)
{
    return company.envId == 1;
}

QString digitsOf(const QString &text)
{
    // Only ASCII 0 to 9 are kept, so "12.345-6" becomes "123456" and text without digits becomes
    // empty.
    QString out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

QString softwareHouseCnpj(const Company &company, const Settings &settings)
{
    return isProduction(company) ? settings.satSoftwareHouseCnpjProduction : settings.satSoftwareHouseCnpjTest;
}

QString emitterCnpj(const Company &company, const Settings &settings)
{
    return isProduction(company) ? digitsOf(company.federalTaxId.value_or(QString())) : settings.satEmitterCnpjTest;
}

QString emitterIe(const Company &company, const Settings &settings)
{
    return isProduction(company) ? digitsOf(company.stateTaxId.value_or(QString())) : settings.satEmitterIeTest;
}

XmlNode leaf(const QString &name, const std::optional<QString> &value)
{
    return value ? XmlNode::leaf(name, *value) : XmlNode::parent(name);
}

XmlNode leaf(const QString &name, const std::optional<qint64> &value)
{
    return value ? XmlNode::leaf(name, QString::number(*value)) : XmlNode::parent(name);
}

XmlNode leaf(const QString &name, const QString &value)
{
    return XmlNode::leaf(name, value);
}

XmlNode dest(const Sale &sale)
{
    // A missing tax id becomes empty text and ends in the empty "CPF" below, which also leaves out
    // the customer's name. Punctuation does not matter: a CPF written with dots and a dash has 14
    // characters but 11 digits, so it still goes as "CPF".
    const QString taxId = sale.customerTaxId.value_or(QString());
    const QString digits = digitsOf(taxId);
    // Chosen by the number of digits, so an unformatted CNPJ goes as "CNPJ" too.
    if (taxId.size() < 11 || (digits.size() != 11 && digits.size() != 14))
        return XmlNode::parent(QStringLiteral("dest"), {XmlNode::parent(QStringLiteral("CPF"))});
    return XmlNode::parent(QStringLiteral("dest"),
                           {XmlNode::leaf(digits.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), digits),
                            XmlNode::leaf(QStringLiteral("xNome"), sale.customerName.toUpper())});
}

} // namespace brisqa::fiscalxml
