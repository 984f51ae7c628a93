#pragma once

#include "printing/escpos/receipt_layout.h"

#include <QCoroTask>

namespace brisqa {

// The paper receipt without fiscal value ("RECIBO SEM VALOR FISCAL") on 80 mm paper. The layout
// itself lives in printing/escpos/receipt_layout.
class CupomPrinter
{
public:
    static constexpr int paperMillimetres = 80;

    // The ESC/POS bytes of the receipt map (the receipt XML read into nested maps), dated now.
    QCoro::Task<QByteArray> bufferDanfe(QVariantMap receipt) const;
};

} // namespace brisqa
