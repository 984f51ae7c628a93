/*
 * Builds the receipt of a sale as a tree of XmlNode and turns it into text as the last step.
 * saleXml lays the emitter, the customer, the item lines, the totals and the payments under one
 * "infCFe", in that order. Amounts of a line go through Money and the shared lineDiscount, so
 * "vDesc" and "vItem" of one line rest on the same discount.
 */
#include "services/cupom_service.h"

#include "models/money.h"

#include "services/fiscal_xml_parts.h"
#include "services/text_forms.h"

namespace brisqa {

namespace {

using fiscalxml::leaf;
using fiscalxml::q;

// What the line comes to: quantity times unit price, less its whole discount (the sale screen
// sends "subtotal" with the discount already taken off, so it is not subtracted twice).
template<typename T>
QString itemValue(const T &item)
{
    // A component of 2 at 10.00 with no discount of its own and a subtotal of 15.00 gets a
    // lineDiscount of 5.00, so its value is 20.00 less 5.00, or 15.00.
    return (Money::fromDouble(item.amount) * Quantity::fromDouble(item.qty) - fiscalxml::lineDiscount(item)).toDecimalText();
}

template<typename T>
XmlNode det(int number, const T &item)
{
    return XmlNode::parent(
        q("det"),
        {XmlNode::parent(q("prod"),
                         {leaf(q("cProd"), item.itemId), leaf(q("xProd"), item.itemName), leaf(q("qCom"), text::fixed(item.qty, 4)),
                          leaf(q("vUnCom"), text::fixed(item.amount, 2)), leaf(q("indRegra"), q("A")),
                          leaf(q("vDesc"), fiscalxml::lineDiscount(item).toDecimalText()), leaf(q("vOutro"), q("0.00")),
                          leaf(q("vItem"), itemValue(item))})},
        {{q("nItem"), QString::number(number)}});
}

} // namespace

CupomService::CupomService(Company company, Settings settings)
    : m_company(std::move(company)), m_settings(std::move(settings))
{
}

QList<XmlNode> CupomService::items(const Sale &sale) const
{
    QList<XmlNode> out;
    // The size of the list so far gives the next "nItem", counted from 1 across both loops: two
    // plain items and a combo of three components are numbered 1 to 5, and the combo's own line
    // takes no number.
    for (const SaleItem &item : sale.saleItems)
        if (item.itemType != QLatin1String("Combo"))
            out << det(int(out.size()) + 1, item);
    for (const SaleItem &line : sale.saleItems)
        if (line.itemType == QLatin1String("Combo"))
            for (const ItensCombo &c : line.items)
                out << det(int(out.size()) + 1, c);
    return out;
}

XmlNode CupomService::payments(const Sale &sale) const
{
    QList<XmlNode> mps;
    for (const SalePayment &p : sale.salePayments) {
        // A payment without a method name, or with one of a single character, goes as "Outros", so
        // "cMP" is never empty.
        const QString name = p.paymentMethodName.value_or(QString());
        mps << XmlNode::parent(q("MP"), {leaf(q("cMP"), name.size() < 2 ? q("Outros") : name),
                                         leaf(q("vMP"), text::fixed(p.amount, 2))});
    }
    return XmlNode::parent(q("pgto"), mps);
}

QString CupomService::saleXml(const Sale &sale) const
{
    const bool production = fiscalxml::isProduction(m_company);
    const XmlNode emitter = XmlNode::parent(
        q("emit"),
        {leaf(q("CNPJ"), fiscalxml::emitterCnpj(m_company, m_settings)), leaf(q("full_address"), m_company.fullAddress),
         leaf(q("phone"), m_company.phoneNumber), leaf(q("IE"), fiscalxml::emitterIe(m_company, m_settings)),
         production ? leaf(q("company"), m_company.name) : leaf(q("company"), m_settings.satEmitterNameTest),
         leaf(q("cRegTribISSQN"), q("1")), leaf(q("indRatISSQN"), q("N"))});
    QList<XmlNode> inf{emitter, fiscalxml::dest(sale)};
    inf << items(sale);
    // The totals are the sale's own figures, not a sum over the lines above, so changing how a
    // line is valued does not move them.
    inf << XmlNode::parent(q("total"), {leaf(q("vProd"), text::shortestDecimal(sale.subtotal)),
                                        leaf(q("vDesc"), text::shortestDecimal(sale.discount)),
                                        leaf(q("vNF"), text::shortestDecimal(sale.total))})
        << payments(sale);
    const XmlNode root = XmlNode::parent(q("Cupom"), {XmlNode::parent(q("infCFe"), inf, {{q("versaoDadosEnt"), q("0.07")}})});
    return XmlParserService::hashToXmlString(root);
}

} // namespace brisqa
