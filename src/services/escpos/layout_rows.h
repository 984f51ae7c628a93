#pragma once

#include "services/escpos/escpos_document.h"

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

// A label on the left half and its value on the right half.
inline void pair(Document &d, const QString &label, const QString &value, bool isBold = false)
{
    d.row({{label, 6, Style{Justify::Left, isBold, 1}}, {value, 6, Style{Justify::Right, isBold, 1}}});
}

} // namespace brisqa::escpos::rows
