/*
 * Turns the XML of a fiscal document into a flat view of texts, and a view into the bytes of a
 * printed receipt. Reading accepts three root elements, reduces them to two kinds, CFe and NFe,
 * and picks element names by kind. Amounts stay as the XML's text in the view and are formatted
 * only when printed. The two halves fail differently: readFiscalDocument answers with an empty
 * optional, while fiscalDocument lets a PrintError reach its caller.
 */
#include "printing/escpos/fiscal_document.h"

#include "printing/escpos/escpos_document.h"
#include "printing/escpos/layout_rows.h"
#include "printing/escpos/print_error.h"
#include "printing/escpos/receipt_forms.h"
#include "services/xml_map_reader.h"

#include <QHash>

namespace brisqa::escpos {

using xmlmap::at;
using xmlmap::many;
using xmlmap::text;

namespace {

QString field(const QVariant &node, const char *name)
{
    return text(at(node, {QLatin1String(name)}));
}

// Tests for the key and not its value, so an element that is present but empty counts. A node that
// is not a map has no children.
bool has(const QVariant &node, const char *name)
{
    return node.metaType() == QMetaType::fromType<QVariantMap>() && node.toMap().contains(QLatin1String(name));
}

bool isMap(const QVariant &node)
{
    return node.metaType() == QMetaType::fromType<QVariantMap>();
}

// Must keep the exact spelling 0.00: fiscalDocument compares with that text to decide whether the
// surcharge and change rows are printed.
QString orZero(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("0.00") : value;
}

// Splits the key into fours for reading: 1234567890 becomes 1234 5678 90, with a shorter last
// group when the length is not a multiple of four.
QString groupedKey(const QString &key)
{
    QStringList groups;
    for (qsizetype i = 0; i < key.size(); i += 4)
        groups.append(key.mid(i, 4));
    return groups.join(u' ');
}

std::optional<FiscalDocumentView> readView(const QString &xml)
{
    const QVariantMap doc = xmlmap::readWithAttributes(xml);
    FiscalDocumentView v;
    QVariant inf;
    QVariant supplement;
    // The root element decides the kind. An NFe may come bare or wrapped in nfeProc; both lead to
    // the same inner elements, and only an NFe has a supplement, the source of its QR text.
    if (doc.contains(QStringLiteral("CFe"))) {
        v.kind = QStringLiteral("CFe");
        inf = at(doc, {QStringLiteral("CFe"), QStringLiteral("infCFe")});
    } else if (doc.contains(QStringLiteral("nfeProc"))) {
        v.kind = QStringLiteral("NFe");
        inf = at(doc, {QStringLiteral("nfeProc"), QStringLiteral("NFe"), QStringLiteral("infNFe")});
        supplement = at(doc, {QStringLiteral("nfeProc"), QStringLiteral("NFe"), QStringLiteral("infNFeSupl")});
    } else if (doc.contains(QStringLiteral("NFe"))) {
        v.kind = QStringLiteral("NFe");
        inf = at(doc, {QStringLiteral("NFe"), QStringLiteral("infNFe")});
        supplement = at(doc, {QStringLiteral("NFe"), QStringLiteral("infNFeSupl")});
    } else {
        return std::nullopt;
    }
    const bool cfe = v.kind == QStringLiteral("CFe");

    // The Id, at least one item and the ICMSTot totals are the minimum for a receipt; without any
    // of them there is no view.
    if (!has(inf, "@Id"))
        return std::nullopt;
    const QVariantList dets = many(at(inf, {QStringLiteral("det")}));
    if (dets.isEmpty())
        return std::nullopt;
    const QVariant total = at(inf, {QStringLiteral("total")});
    if (!has(total, "ICMSTot"))
        return std::nullopt;
    const QVariant ide = at(inf, {QStringLiteral("ide")});
    if (cfe) {
        const QString signature = field(ide, "assinaturaQRCODE");
        // The QR text is what follows the first 50 characters, so a 60-character value leaves 10.
        // A shorter value refuses the document.
        if (signature.size() < 50)
            return std::nullopt;
        v.qrText = signature.mid(50);
    } else {
        v.qrText = field(supplement, "qrCode");
    }

    // The Id carries the kind as a prefix: NFe3524 becomes 3524. Both removals run for either
    // kind, and the one that does not match changes nothing.
    QString key = field(inf, "@Id");
    key.remove(QStringLiteral("CFe"));
    key.remove(QStringLiteral("NFe"));
    v.accessKey = key;

    const QVariant emitter = at(inf, {QStringLiteral("emit")});
    v.emitterCnpj = field(emitter, "CNPJ");
    v.emitterName = field(emitter, "xNome");
    v.emitterTradeName = field(emitter, "xFant");
    v.street = text(at(emitter, {QStringLiteral("enderEmit"), QStringLiteral("xLgr")}));
    v.number = text(at(emitter, {QStringLiteral("enderEmit"), QStringLiteral("nro")}));

    const QVariant dest = at(inf, {QStringLiteral("dest")});
    // Says only that dest is a map, so it can be true while both customer numbers are empty.
    v.hasCustomer = isMap(dest);
    v.customerCpf = field(dest, "CPF");
    v.customerCnpj = field(dest, "CNPJ");

    v.documentNumber = has(ide, "nCFe") ? field(ide, "nCFe") : field(ide, "nNF");

    for (const QVariant &det : dets) {
        const QVariant prod = at(det, {QStringLiteral("prod")});
        FiscalDocumentView::Item item;
        item.description = field(prod, "xProd");
        item.quantity = field(prod, "qCom");
        item.unitValue = field(prod, "vUnCom");
        item.discount = field(prod, "vDesc");
        item.value = has(prod, "vItem") ? field(prod, "vItem") : item.unitValue;
        v.items.append(item);
    }

    const QVariant icms = at(total, {QStringLiteral("ICMSTot")});
    v.subtotal = field(icms, "vProd");
    // A CFe may keep its discount in DescAcrEntr, outside ICMSTot. Without that element, and for
    // an NFe, the discount comes from ICMSTot.
    v.discount = orZero(cfe && has(total, "DescAcrEntr")
                            ? text(at(total, {QStringLiteral("DescAcrEntr"), QStringLiteral("vDescSubtot")}))
                            : field(icms, "vDesc"));
    v.surcharge = orZero(field(icms, "vOutro"));
    // vCFe sits directly under total, whereas vNF is inside ICMSTot.
    v.total = orZero(has(total, "vCFe") ? field(total, "vCFe") : field(icms, "vNF"));

    const char *paymentsName = cfe ? "pgto" : "pag";
    const QVariant payments = at(inf, {QLatin1String(paymentsName)});
    // Kept apart from the list of entries because the printing treats the two cases differently:
    // no payment element leaves the section out, while an element without entries is an error.
    v.hasPayments = has(inf, paymentsName);
    const char *entryName = cfe ? "MP" : "detPag";
    const char *codeName = cfe ? "cMP" : "tPag";
    const char *amountName = cfe ? "vMP" : "vPag";
    for (const QVariant &entry : many(at(payments, {QLatin1String(entryName)})))
        v.payments.append({paymentDescription(field(entry, codeName)), field(entry, amountName)});
    v.change = orZero(field(payments, "vTroco"));
    return v;
}

} // namespace

// The table is built once, on the first call. Codes are matched as text, so 1 does not find 01,
// and an unlisted code gives an empty description.
QString paymentDescription(const QString &code)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("01"), QStringLiteral("Dinheiro")},
        {QStringLiteral("02"), QStringLiteral("Cheque")},
        {QStringLiteral("03"), QStringLiteral("Cartao de Credito")},
        {QStringLiteral("04"), QStringLiteral("Cartao de Debito")},
        {QStringLiteral("05"), QStringLiteral("Credito Loja")},
        {QStringLiteral("10"), QStringLiteral("Vale Alimentacao")},
        {QStringLiteral("11"), QStringLiteral("Vale Refeicao")},
        {QStringLiteral("12"), QStringLiteral("Vale Presente")},
        {QStringLiteral("13"), QStringLiteral("Vale Combustivel")},
        {QStringLiteral("14"), QStringLiteral("Duplicata Mercantil")},
        {QStringLiteral("15"), QStringLiteral("Boleto Bancario")},
        {QStringLiteral("16"), QStringLiteral("Depósito Bancário")},
        {QStringLiteral("17"), QStringLiteral("PIX")},
        {QStringLiteral("18"), QStringLiteral("Transferência bancária, Carteira Digital")},
        {QStringLiteral("19"), QStringLiteral("Cashback, Cartão Fidelidade")},
        {QStringLiteral("90"), QStringLiteral("Sem Pagamento")},
        {QStringLiteral("99"), QStringLiteral("Outros")},
    };
    return table.value(code);
}

std::optional<FiscalDocumentView> readFiscalDocument(const QString &xml) noexcept
{
    // Whatever the reading throws becomes an empty result. The function is noexcept, so an
    // exception that got past this catch would end the program.
    try {
        return readView(xml);
    } catch (...) {
        return std::nullopt;
    }
}

// Lays the receipt out from top to bottom in the order of the calls. An exception on the way
// discards the local Document, so no partial bytes are returned. The date row shows the printedAt
// argument, not a date from the XML.
QByteArray fiscalDocument(const FiscalDocumentView &v, const QDateTime &printedAt, QList<PaperLine> *laidOut)
{
    const bool cfe = v.kind == QStringLiteral("CFe");
    Document d(laidOut);
    // Raw bytes do not change the style Document remembers, so each textLine below still names its
    // own justification.
    d.raw(rows::centre);
    // The trade name is optional; the registered name takes its place when it is empty.
    d.textLine(v.emitterTradeName.isEmpty() ? v.emitterName : v.emitterTradeName, bold(Justify::Centre));
    d.textLine(v.emitterCnpj, plain(Justify::Centre));
    d.textLine(v.street + QStringLiteral(", ") + v.number, plain(Justify::Centre));
    d.raw(rows::left);
    d.ruleLine();
    d.raw(rows::centre);
    d.textLine(cfe ? QStringLiteral("Nota Fiscal Eletronica - SAT ") : QStringLiteral("Nota Fiscal Eletronica - NFC-E "),
               bold(Justify::Centre));
    d.raw(rows::left);
    d.textLine(rows::customerLine(v.customerCpf, v.customerCnpj));
    d.textLine(QStringLiteral("Nota: ") + v.documentNumber);
    d.textLine(QStringLiteral("Data: ") + forms::dateLine(printedAt));
    d.ruleLine();

    rows::itemHeader(d, Justify::Right);
    for (const FiscalDocumentView::Item &item : v.items) {
        // Item discounts do not go through orZero when read, so an empty one is replaced here.
        rows::item(d, item.description, forms::quantity(item.quantity), forms::money(item.unitValue), Justify::Right,
                   item.discount.isEmpty() ? QStringLiteral("R$ 00,00") : forms::money(item.discount),
                   forms::money(item.value));
    }
    d.ruleLine();

    // Counts item entries, not units: one entry of 3 and one of 1 print as 2.
    rows::pair(d, QStringLiteral("QTD DE ITENS"), forms::quantity(static_cast<double>(v.items.size())));
    rows::pair(d, QStringLiteral("SUBTOTAL"), forms::money(v.subtotal), true);
    rows::pair(d, QStringLiteral("DESCONTO"), forms::money(v.discount));
    // Compares text, not numbers; a missing surcharge was given this same text by orZero. The
    // change row below works alike.
    if (v.surcharge != QStringLiteral("0.00"))
        rows::pair(d, QStringLiteral("ACRESCIMO"), forms::money(v.surcharge));
    if (v.change != QStringLiteral("0.00"))
        rows::pair(d, QStringLiteral("TROCO"), forms::money(v.change));
    rows::pair(d, QStringLiteral("TOTAL"), forms::money(v.total), true);
    d.ruleLine();

    if (v.hasPayments) {
        // Reached when the payment element exists but gave no entries. Throwing here stops a
        // receipt with a heading and no payments under it.
        if (v.payments.isEmpty())
            throw PrintError(QStringLiteral("Documento sem formas de pagamento"));
        rows::pair(d, QStringLiteral("FORMAS DE PAGAMENTO"), QStringLiteral("VALOR PAGO"), true);
        for (const FiscalDocumentView::Payment &p : v.payments)
            rows::pair(d, p.description, forms::money(p.amount));
        d.ruleLine();
    }

    d.raw(rows::centre);
    d.textLine(QStringLiteral("CHAVE DE ACESSO DA NOTA FISCAL"), plain(Justify::Centre));
    d.textLine(groupedKey(v.accessKey), bold(Justify::Centre));
    d.raw(rows::centre);
    d.qrCode(v.qrText);
    d.raw(rows::left);
    d.cut();
    // Leaves the printer at its defaults, which the next Document assumes when it decides which
    // style changes to send.
    d.reset();
    return d.bytes();
}

} // namespace brisqa::escpos
