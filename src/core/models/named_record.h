#pragma once

#include "models/json_read.h"

namespace brisqa {

// The records that are only an id and a name (City, Channel, Categorie, Payment) and the
// ones that start with them.
template<typename T>
T readNamedRecord(const RecordReader &r)
{
    T out;
    out.id = r.integer("id");
    out.name = r.text("name");
    return out;
}

} // namespace brisqa
