#pragma once

#include <string>

namespace satemu {

// The answer of CancelarUltimaVenda (without the lock and the catch-all of the exported function).
std::string cancelLastSale(int session, const char *activationCode, const char *key, const char *cancelData);

} // namespace satemu
