// The ESC/POS reader of the receipt preview: printer bytes read back into paper.
#include "fuzz_support.h"

#include "printing/escpos/escpos_reader.h"
#include "printing/escpos/paper.h"

BRISQA_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    brisqa::escpos::readPaper(brisqa::fuzz::bytes(data, size));
    return 0;
}
