/*
 * Lays out the receipt map as printer bytes, dated with the current time.
 */
#include "printing/nota_sem_valor.h"

namespace brisqa {

QCoro::Task<QByteArray> CupomPrinter::bufferDanfe(QVariantMap receipt) const
{
    co_return escpos::receiptDocument(receipt, QDateTime::currentDateTime());
}

} // namespace brisqa
