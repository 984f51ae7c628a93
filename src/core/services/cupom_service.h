#pragma once

#include "models/company.h"
#include "models/sale.h"
#include "services/settings.h"
#include "services/xml_parser_service.h"

namespace brisqa {

// The receipt XML (root "Cupom"): a look-alike of the CF-e from which the receipt without
// fiscal value is printed. It is never sent to the SAT.
class CupomService
{
public:
    CupomService(Company company, Settings settings);

    QString saleXml(const Sale &sale) const;
    // One "det" per line: every line that is not a combo, then the components of every combo.
    QList<XmlNode> items(const Sale &sale) const;
    // "pgto" with one "MP" per payment, named by the payment method.
    XmlNode payments(const Sale &sale) const;

private:
    Company m_company;
    Settings m_settings;
};

using cupomService = CupomService;

} // namespace brisqa
