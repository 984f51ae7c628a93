/*
 * Builds a combo component from one JSON object: readSaleLineFields runs first on the shared
 * reader, then the fiscal fields are read by key, and one of the wrong type throws RecordError.
 */
#include "models/itens_combo.h"

#include "models/sale_line_fields.h"

namespace brisqa {

ItensCombo ItensCombo::fromJson(const QJsonValue &value)
{
    const RecordReader r(value, "ItensCombo");
    ItensCombo c;
    readSaleLineFields(r, c);
    c.originId = r.text("origin_id");
    c.csosnId = r.integer("csosn_id");
    c.pisCstId = r.text("pis_cst_id");
    c.cofinsCstId = r.text("cofins_cst_id");
    c.ncmId = r.text("ncm_id");
    c.cfopId = r.text("cfop_id");
    return c;
}

QList<ItensCombo> ItensCombo::listFromJson(const QJsonValue &value)
{
    return readRecordList<ItensCombo>(value, "ItensCombo");
}

} // namespace brisqa
