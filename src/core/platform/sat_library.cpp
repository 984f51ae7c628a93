#include "platform/sat_library.h"

namespace brisqa::platform {

namespace {

using SendFn = const char *(*)(int, const char *, const char *);
using CancelFn = const char *(*)(int, const char *, const char *, const char *);

std::string copy(const char *answer)
{
    return answer ? std::string(answer) : std::string();
}

} // namespace

std::string SatLibrary::fileName(const std::string &model)
{
    return "SAT_" + model + fileSuffix();
}

std::string SatLibrary::notFoundMessage(const std::string &path)
{
    return "O arquivo " + path + " não foi encontrado";
}

// The texts handed over are ours and live until the call returns; the answer belongs to the
// library and is copied at once.
std::string SatLibrary::enviarDadosVenda(int session, const std::string &activationCode, const std::string &saleData)
{
    const auto fn = reinterpret_cast<SendFn>(symbol("EnviarDadosVenda"));
    return copy(fn(session, activationCode.c_str(), saleData.c_str()));
}

std::string SatLibrary::cancelarUltimaVenda(int session, const std::string &activationCode, const std::string &key,
                                            const std::string &cancelData)
{
    const auto fn = reinterpret_cast<CancelFn>(symbol("CancelarUltimaVenda"));
    return copy(fn(session, activationCode.c_str(), key.c_str(), cancelData.c_str()));
}

} // namespace brisqa::platform
