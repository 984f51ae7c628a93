// The SAT library's pipe-separated answer, as the sale and the cancellation read it: its named
// fields, and the CF-e it carries in base 64 read for the invoice data.
#include "fuzz_support.h"

#include "services/nfc_service.h"
#include "services/sat_service.h"
#include "services/service_error.h"

BRISQA_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const brisqa::SatAnswer answer = brisqa::SatAnswer::parse(QString::fromUtf8(brisqa::fuzz::bytes(data, size)));
    BRISQA_FUZZ_CHECK(answer.fields.size() >= 1 && answer.fields.size() <= brisqa::SatAnswer::names().size());
    for (const QString &name : brisqa::SatAnswer::names())
        answer.value(name);
    const std::optional<QString> file = answer.arquivoCFeBase64();
    if (file && file->size() > 10) {
        try {
            brisqa::NfcService::getInfo(*file);
        } catch (const brisqa::ServiceError &) {
        }
    }
    return 0;
}
