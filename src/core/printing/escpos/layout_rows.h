#pragma once

#include "printing/escpos/escpos_document.h"

// Pieces both paper layouts print the same way.
namespace brisqa::escpos::rows {

inline const QByteArray centre = QByteArrayLiteral("\x1B\x61\x31"); // ESC a 1
inline const QByteArray left = QByteArrayLiteral("\x1B\x61\x30");   // ESC a 0

// "CPF do consumidor: …", else "CNPJ do consumidor: …", else "Nenhum CPF/CNPJ informado.".
inline QString customerLine(const QString &cpf, const QString &cnpj)
{
    if (!cpf.isEmpty())
        return QStringLiteral("CPF do consumidor: ") + cpf;
    if (!cnpj.isEmpty())
        return QStringLiteral("CNPJ do consumidor: ") + cnpj;
    return QStringLiteral("Nenhum CPF/CNPJ informado.");
}

// DESCRICAO / QTD / VLUN / DESC / VLTOT over the item rows; the layouts differ only in where
// VLUN sits.
inline void itemHeader(Document &d, Justify unitValue)
{
    d.row({{QStringLiteral("DESCRICAO"), 3, bold(Justify::Left)},
           {QStringLiteral("QTD"), 1, bold(Justify::Centre)},
           {QStringLiteral("VLUN"), 3, bold(unitValue)},
           {QStringLiteral("DESC"), 2, bold(Justify::Centre)},
           {QStringLiteral("VLTOT"), 3, bold(Justify::Right)}});
}

// One item: description, quantity, unit value, discount and item value, as printed texts.
inline void item(Document &d, const QString &description, const QString &quantity, const QString &unitValue,
                 Justify unitJustify, const QString &discount, const QString &value)
{
    d.row({{description, 3, plain(Justify::Left)},
           {quantity, 1, plain(Justify::Centre)},
           {unitValue, 3, plain(unitJustify)},
           {discount, 2, plain(Justify::Centre)},
           {value, 3, plain(Justify::Right)}});
}

// A label on the left half and its value on the right half.
inline void pair(Document &d, const QString &label, const QString &value, bool isBold = false)
{
    d.row({{label, 6, Style{Justify::Left, isBold, 1}}, {value, 6, Style{Justify::Right, isBold, 1}}});
}

} // namespace brisqa::escpos::rows
