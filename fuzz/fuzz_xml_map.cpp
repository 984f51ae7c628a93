// The XML-to-maps reader (the receipt, the fiscal print and the SAT answer read documents
// through it): the bytes as a document in its declared encoding, and as text with attributes.
#include "fuzz_support.h"

#include "services/service_error.h"
#include "services/xml_map_reader.h"

#include <QVariantMap>

BRISQA_FUZZ_INIT

namespace {

// Walks the tree the way its readers do, down every path.
void walk(const QVariant &value, int depth)
{
    brisqa::xmlmap::text(value);
    if (depth > 64)
        return;
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            brisqa::xmlmap::at(value, {it.key()});
            walk(it.value(), depth + 1);
        }
        return;
    }
    for (const QVariant &element : brisqa::xmlmap::many(value)) {
        if (element.typeId() == QMetaType::QVariantMap || element.typeId() == QMetaType::QVariantList)
            walk(element, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = brisqa::fuzz::bytes(data, size);
    // One reading per input, so that each runs twice as often: the bytes in their declared
    // encoding for an even length, the text with attributes for an odd one.
    try {
        if (size % 2 == 0) {
            const QVariantMap map = brisqa::xmlmap::read(bytes);
            // A document has one root.
            BRISQA_FUZZ_CHECK(map.size() == 1);
            walk(map, 0);
        } else {
            walk(brisqa::xmlmap::readWithAttributes(QString::fromUtf8(bytes)), 0);
        }
    } catch (const brisqa::ServiceError &) {
    }
    return 0;
}
