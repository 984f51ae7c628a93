/*
 * Lays out one sale's nested receipt map, top to bottom, as ESC/POS bytes: company, customer and
 * date, items, totals, payments and closing notice. Nodes are looked up first, then a single
 * Document collects the output in print order, with number and id texts passing through the forms
 * functions. An exception from any of these steps abandons the whole receipt, so no partial bytes
 * are returned.
 */
#include "printing/escpos/receipt_layout.h"

#include "printing/escpos/escpos_document.h"
#include "printing/escpos/layout_rows.h"
#include "printing/escpos/print_error.h"
#include "printing/escpos/receipt_forms.h"
#include "services/xml_map_reader.h"

namespace brisqa::escpos {

using xmlmap::at;
using xmlmap::many;
using xmlmap::text;

QByteArray receiptDocument(const QVariantMap &receipt, const QDateTime &printedAt, QList<PaperLine> *laidOut)
{
    const QVariant inf = at(receipt, {QStringLiteral("Cupom"), QStringLiteral("infCFe")});
    const QVariant emitter = at(inf, {QStringLiteral("emit")});
    const QVariant dest = at(inf, {QStringLiteral("dest")});
    const QVariant total = at(inf, {QStringLiteral("total")});
    const QVariant pgto = at(inf, {QStringLiteral("pgto")});
    const QVariantList dets = many(at(inf, {QStringLiteral("det")}));
    if (dets.isEmpty())
        throw PrintError(QStringLiteral("Cupom sem itens"));

    auto field = [](const QVariant &node, const char *name) { return text(at(node, {QLatin1String(name)})); };

    Document d(laidOut);
    // The printer keeps an ESC a justification until the next one, so each centred block is
    // followed by rows::left before left-aligned text.
    d.raw(rows::centre);
    d.textLine(field(emitter, "company"), bold(Justify::Centre));
    d.textLine(forms::cnpj(field(emitter, "CNPJ")), plain(Justify::Centre));
    d.textLine(field(emitter, "full_address"), plain(Justify::Centre));
    d.textLine(forms::phone(field(emitter, "phone")), plain(Justify::Centre));
    d.raw(rows::left);
    d.ruleLine();
    d.raw(rows::centre);
    d.textLine(QStringLiteral("RECIBO SEM VALOR FISCAL"), bold(Justify::Centre));
    d.raw(rows::left);
    d.textLine(rows::customerLine(field(dest, "CPF"), field(dest, "CNPJ")));
    d.textLine(QStringLiteral("Data: ") + forms::dateLine(printedAt));
    d.ruleLine();

    rows::itemHeader(d, Justify::Centre);
    // One quantity or money text that is not a number throws here and ends the receipt, whatever
    // rows came before.
    for (const QVariant &det : dets) {
        const QVariant prod = at(det, {QStringLiteral("prod")});
        rows::item(d, field(prod, "xProd"), forms::quantity(field(prod, "qCom")), forms::money(field(prod, "vUnCom")),
                   Justify::Centre, forms::money(field(prod, "vDesc")), forms::money(field(prod, "vItem")));
    }
    d.ruleLine();

    // Counts item rows, not units: two rows of quantity 3 print "2".
    rows::pair(d, QStringLiteral("QTD DE ITENS"), forms::quantity(static_cast<double>(dets.size())));
    rows::pair(d, QStringLiteral("SUBTOTAL"), forms::money(field(total, "vProd")), true);
    rows::pair(d, QStringLiteral("DESCONTO"), forms::money(field(total, "vDesc")));
    rows::pair(d, QStringLiteral("TOTAL"), forms::money(field(total, "vNF")), true);
    d.ruleLine();

    // Without a payment node the heading, its rows and the closing rule are all left out.
    if (!pgto.isNull()) {
        rows::pair(d, QStringLiteral("FORMAS DE PAGAMENTO"), QStringLiteral("VALOR PAGO"), true);
        for (const QVariant &mp : many(at(pgto, {QStringLiteral("MP")})))
            rows::pair(d, field(mp, "cMP"), forms::money(field(mp, "vMP")));
        d.ruleLine();
    }

    // A single cell of 12 fills the row, the same sum as the item cells: 3 + 1 + 3 + 2 + 3.
    d.row({{QStringLiteral("SIMPLES CONFERENCIA"), 12, bold(Justify::Centre, 2)}});
    d.row({{QStringLiteral("SEM VALOR FISCAL"), 12, bold(Justify::Centre, 2)}});
    d.raw(rows::centre);
    d.cut();
    d.reset();
    return d.bytes();
}

} // namespace brisqa::escpos
