// The session store file, read under a fixed test key. The first byte picks the layer:
// even, the rest is the whole file (header, nonce, cipher text, tag); odd, the rest is the
// decrypted payload, sealed under the key first so that the reading gets past the tag.
#include "fuzz_support.h"

#include "services/session_store.h"

#include <QCborMap>

BRISQA_FUZZ_INIT

namespace {

const QByteArray kKey(32, '\x5a');
const QByteArray kOtherKey(32, '\x3c');

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest = brisqa::fuzz::bytes(data + 1, size - 1);
    const bool payload = data[0] & 1;
    const QByteArray file = payload ? brisqa::SessionStore::sealFile(rest, kKey) : rest;
    BRISQA_FUZZ_CHECK(!file.isEmpty() || !payload);
    const brisqa::SessionStore::FileReading reading =
        brisqa::SessionStore::readFileBytes(file, {kOtherKey, kKey});
    if (payload)
        BRISQA_FUZZ_CHECK(reading.keyIndex == 1 || !reading.problem.isEmpty());
    if (reading.problem.isEmpty()) {
        // What was read is what the next save writes: it reads back to the same values.
        QCborMap map;
        for (auto it = reading.values.cbegin(); it != reading.values.cend(); ++it) {
            map.insert(it.key(), it.value().toCborValue());
            it.value().toJsonValue();
        }
        const brisqa::SessionStore::FileReading again =
            brisqa::SessionStore::readFileBytes(brisqa::SessionStore::sealFile(map.toCborValue().toCbor(), kKey), {kKey});
        BRISQA_FUZZ_CHECK(again.problem.isEmpty());
        BRISQA_FUZZ_CHECK(again.values.size() == reading.values.size());
    }
    return 0;
}
