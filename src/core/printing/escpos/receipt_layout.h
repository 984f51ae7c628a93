#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QVariantMap>

namespace brisqa::escpos {

struct PaperLine;

// The receipt without fiscal value ("RECIBO SEM VALOR FISCAL") of one sale, as one ESC/POS
// block for 80 mm paper. `receipt` is the receipt XML ("Cupom") read into nested maps;
// `printedAt` is the moment on the "Data:" line;
// `laidOut`, when given, receives the lines as laid out (see Document). Throws PrintError when the receipt has no
// item, a money or quantity value is not a number, or a text cannot be encoded. A company
// without address or phone prints those lines empty.
QByteArray receiptDocument(const QVariantMap &receipt, const QDateTime &printedAt,
                          QList<PaperLine> *laidOut = nullptr);

} // namespace brisqa::escpos
