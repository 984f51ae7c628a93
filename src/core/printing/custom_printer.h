#pragma once

#include "printing/escpos/fiscal_document.h"

#include <QCoroTask>

namespace brisqa {

// The paper form of an issued fiscal document (extract of the CF-e, DANFE of the NFC-e) on
// 80 mm paper. The layout itself lives in printing/escpos/fiscal_document.
class CustomPrinter
{
public:
    static constexpr int paperMillimetres = 80;

    // The ESC/POS bytes of the fiscal document view, dated now.
    QCoro::Task<QByteArray> bufferDanfe(escpos::FiscalDocumentView view) const;
};

} // namespace brisqa
