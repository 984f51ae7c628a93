#pragma once

#include "models/json_read.h"

namespace brisqa {

// The keys of the fields below, for the key list of each record.
#define STOCK_FIELD_KEYS "id", "available", "name", "origin_id", "photo", "ncm_id", "cfop", \
    "unit_id", "csosn_id", "pis_id", "cofins_id", "capture_weight_on_scale"

// The fields that a stock product and a catalogue entry share, with the same reading rules.
// `T` is Product or Item; the price is read by each record itself.
template<typename T>
void readStockFields(const RecordReader &r, T &out)
{
    out.id = r.integer("id");
    out.available = r.number("available");
    out.name = r.text("name");
    out.originId = r.integer("origin_id");
    out.photo = r.text("photo");
    out.ncmId = r.text("ncm_id");
    out.cfop = r.text("cfop");
    out.unitId = r.text("unit_id");
    out.csosnId = r.text("csosn_id");
    out.pisId = r.text("pis_id");
    out.cofinsId = r.text("cofins_id");
    out.captureWeightOnScale = r.boolean("capture_weight_on_scale");
}

} // namespace brisqa
