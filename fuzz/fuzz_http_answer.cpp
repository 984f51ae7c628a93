// The HTTP/1.1 answer reader of the service client: the bytes a server sends, read as they
// arrive (a prefix, the connection still open) and whole (the connection closed).
#include "fuzz_support.h"

#include "services/http_client.h"
#include "services/service_error.h"

BRISQA_FUZZ_INIT

namespace {

constexpr qint64 kLimit = 64 * 1024;

struct Reading {
    std::optional<brisqa::HttpAnswer> answer;
    bool failed = false;
};

Reading readFrom(const QByteArray &bytes, bool closed)
{
    Reading reading;
    try {
        reading.answer = brisqa::readHttpAnswer(bytes, closed, kLimit);
    } catch (const brisqa::ServiceError &) {
        reading.failed = true;
    }
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray all = brisqa::fuzz::bytes(data, size);
    const Reading whole = readFrom(all, true);
    // Closed, the reader always has a verdict: an answer or a failure.
    BRISQA_FUZZ_CHECK(whole.failed || whole.answer);
    if (whole.answer) {
        BRISQA_FUZZ_CHECK(whole.answer->status >= 200 && whole.answer->status <= 999);
        BRISQA_FUZZ_CHECK(whole.answer->body.size() <= kLimit);
        whole.answer->header("Content-Type");
    }
    // Half of the bytes, more to come: an answer found there is the answer of all the bytes.
    const Reading half = readFrom(all.left(all.size() / 2), false);
    if (half.failed)
        BRISQA_FUZZ_CHECK(whole.failed);
    if (half.answer) {
        BRISQA_FUZZ_CHECK(whole.answer);
        BRISQA_FUZZ_CHECK(half.answer->status == whole.answer->status);
        BRISQA_FUZZ_CHECK(half.answer->headers == whole.answer->headers);
        BRISQA_FUZZ_CHECK(half.answer->body == whole.answer->body);
    }
    return 0;
}
