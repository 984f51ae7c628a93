/*
 * Builds the XML trees for a CF-e sale and its cancellation and reads back the Base64 CF-e that
 * comes in answer. saleXml() joins the parts made by ide(), emitter(), items() and payments(),
 * while cancelXml() reuses ide() alone, so both texts identify the sender in the same way. Company
 * and settings are held by value and the methods change neither, so calls can come in any order.
 * The reading side is static and needs no company.
 */
#include "services/nfc_service.h"

#include "services/fiscal_xml_parts.h"
#include "services/service_error.h"
#include "services/text_forms.h"
#include "services/xml_map_reader.h"

namespace brisqa {

NfcService::NfcService(Company company, Settings settings)
    : m_company(std::move(company)), m_settings(std::move(settings))
{
}

namespace {

using fiscalxml::leaf;
using fiscalxml::q;

// One "det" of the sale data; `T` is SaleItem or ItensCombo, whose fiscal codes differ in
// name and kind and come in through the last five arguments.
template<typename T>
XmlNode det(int number, const T &item, const std::optional<QString> &cfop, const std::optional<QString> &origin,
            const std::optional<QString> &csosn, const std::optional<QString> &pis, const std::optional<QString> &cofins)
{
    // The template reads the members that both item types share; the quantity is formatted with 4
    // decimals, unlike the unit price with 2. The discount is computed per line by lineDiscount()
    // and passed on as decimal text.
    const XmlNode prod = XmlNode::parent(
        q("prod"),
        {leaf(q("cProd"), item.itemId), leaf(q("xProd"), item.itemName), leaf(q("NCM"), item.ncmId), leaf(q("CFOP"), cfop),
         leaf(q("uCom"), item.measurementId), leaf(q("qCom"), text::fixed(item.qty, 4)),
         leaf(q("vUnCom"), text::fixed(item.amount, 2)), leaf(q("indRegra"), q("A")),
         leaf(q("vDesc"), fiscalxml::lineDiscount(item).toDecimalText()), leaf(q("vOutro"), q("0.00"))});
    // Only the classification codes vary here: the tax groups carry no rate or amount, and
    // vItem12741 is a constant zero.
    const XmlNode imposto = XmlNode::parent(
        q("imposto"),
        {leaf(q("vItem12741"), q("0.00")),
         XmlNode::parent(q("ICMS"), {XmlNode::parent(q("ICMSSN102"), {leaf(q("Orig"), origin), leaf(q("CSOSN"), csosn)})}),
         XmlNode::parent(q("PIS"), {XmlNode::parent(q("PISNT"), {leaf(q("CST"), pis)})}),
         XmlNode::parent(q("COFINS"), {XmlNode::parent(q("COFINSNT"), {leaf(q("CST"), cofins)})})});
    return XmlNode::parent(q("det"), {prod, imposto}, {{q("nItem"), QString::number(number)}});
}

// Bridges the codes that one item type keeps as numbers, such as SaleItem's originId and
// ItensCombo's csosnId, to the optional text det() takes. An absent code stays absent instead of
// turning into "0".
std::optional<QString> textOf(const std::optional<qint64> &v)
{
    return v ? std::optional<QString>(QString::number(*v)) : std::nullopt;
}

} // namespace

bool NfcService::production() const
{
    return fiscalxml::isProduction(m_company);
}

XmlNode NfcService::ide() const
{
    // In production the signature comes from the company, and a missing one becomes an empty
    // string; it does not fall back on the test signature.
    return XmlNode::parent(
        q("ide"),
        {leaf(q("CNPJ"), fiscalxml::softwareHouseCnpj(m_company, m_settings)),
         leaf(q("signAC"), production() ? m_company.satSignAc.value_or(QString()) : m_settings.satSignAcTest),
         leaf(q("numeroCaixa"), q("001"))});
}

XmlNode NfcService::emitter() const
{
    return XmlNode::parent(q("emit"),
                           {leaf(q("CNPJ"), fiscalxml::emitterCnpj(m_company, m_settings)),
                            leaf(q("IE"), fiscalxml::emitterIe(m_company, m_settings)), leaf(q("cRegTribISSQN"), q("1")),
                            leaf(q("indRatISSQN"), q("N"))});
}

QList<XmlNode> NfcService::items(const Sale &sale) const
{
    QList<XmlNode> out;
    // The number is taken from the list's size, so it continues across both loops without gaps.
    // For lines product A, combo (X, Y), product B the result is A=1, B=2, X=3, Y=4.
    for (const SaleItem &item : sale.saleItems)
        if (item.itemType == QLatin1String("Product"))
            out << det(int(out.size()) + 1, item, item.cfop, textOf(item.originId), item.csosnId, item.pisId, item.cofinsId);
    // The combo line itself gets no "det", only its components do. Lines of any other item type
    // are left out.
    for (const SaleItem &line : sale.saleItems)
        if (line.itemType == QLatin1String("Combo"))
            for (const ItensCombo &c : line.items)
                out << det(int(out.size()) + 1, c, c.cfopId, c.originId, textOf(c.csosnId), c.pisCstId, c.cofinsCstId);
    return out;
}

XmlNode NfcService::payments(const Sale &sale) const
{
    QList<XmlNode> mps;
    for (const SalePayment &p : sale.salePayments) {
        // Works on a copy, as the code may need a leading zero: "1" becomes "01", while "10" is
        // left alone. A payment without a code keeps it absent.
        std::optional<QString> code = p.sefazID;
        if (code && code->size() < 2)
            code->prepend(QLatin1Char('0'));
        mps << XmlNode::parent(q("MP"), {leaf(q("cMP"), code), leaf(q("vMP"), text::fixed(p.amount, 2))});
    }
    return XmlNode::parent(q("pgto"), mps);
}

QString NfcService::saleXml(const Sale &sale) const
{
    // The order of this list is the order of the children under infCFe: ide, emit, dest, the det
    // nodes, total, pgto. Keep it when adding a part.
    QList<XmlNode> inf{ide(), emitter(), fiscalxml::dest(sale)};
    inf << items(sale);
    inf << XmlNode::parent(q("total"), {leaf(q("vCFeLei12741"), q("0.00"))}) << payments(sale);
    const XmlNode root = XmlNode::parent(q("CFe"), {XmlNode::parent(q("infCFe"), inf, {{q("versaoDadosEnt"), q("0.07")}})});
    return XmlParserService::hashToXmlString(root);
}

QString NfcService::cancelXml(const QString &accessKey) const
{
    // The "CFe" prefix is added here, so a key that already has it would carry it twice. The emit,
    // dest and total nodes are present but empty.
    const XmlNode root = XmlNode::parent(
        QStringLiteral("CFeCanc"),
        {XmlNode::parent(QStringLiteral("infCFe"),
                         {ide(), XmlNode::parent(q("emit")), XmlNode::parent(q("dest")), XmlNode::parent(q("total"))},
                         {{QStringLiteral("chCanc"), QStringLiteral("CFe") + accessKey}})});
    return XmlParserService::hashToXmlString(root);
}

QString NfcService::decodeCfe(const QString &base64)
{
    // Qt's default decoding skips characters outside the Base64 alphabet instead of failing, so
    // bad input yields odd text here and has to be caught by the caller, as getInfo() does.
    return QString::fromUtf8(QByteArray::fromBase64(base64.toLatin1()));
}

CfeInfo NfcService::getInfo(const QString &base64)
{
    CfeInfo info;
    info.xml = decodeCfe(base64);
    const QVariantMap map = xmlmap::read(info.xml);
    const QVariant ide = xmlmap::at(map, {QStringLiteral("CFe"), QStringLiteral("infCFe"), QStringLiteral("ide")});
    // The one structural check: text that is not a CF-e has no such node. The two fields read
    // below are not checked for presence.
    if (ide.isNull())
        throw ParseError(QStringLiteral("CF-e sem CFe/infCFe/ide"));
    info.invoiceNumber = xmlmap::text(xmlmap::at(ide, {QStringLiteral("nCFe")}));
    info.invoiceSerie = xmlmap::text(xmlmap::at(ide, {QStringLiteral("numeroCaixa")}));
    // Taken from the local clock, not from the CF-e's own content.
    info.emissionAt = QDateTime::currentDateTime();
    return info;
}

} // namespace brisqa
