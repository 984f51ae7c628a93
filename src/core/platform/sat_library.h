#pragma once

// Loading the SAT library of the device's manufacturer and calling its two C functions.
// Plain C++ (no Qt): the Windows implementation is built against Win32 alone. Texts are UTF-8.

#include <memory>
#include <stdexcept>
#include <string>

namespace brisqa::platform {

// A library that cannot be loaded, or a function missing from it.
class SatLibraryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class SatLibrary
{
public:
    virtual ~SatLibrary() = default;

    // EnviarDadosVenda(numeroSessao, codigoDeAtivacao, dadosVenda). The answer is copied out of
    // the library's memory; a null answer gives an empty text. Throws SatLibraryError when the
    // library has no such function.
    std::string enviarDadosVenda(int session, const std::string &activationCode, const std::string &saleData);
    // CancelarUltimaVenda(numeroSessao, codigoDeAtivacao, chave, dadosCancelamento).
    std::string cancelarUltimaVenda(int session, const std::string &activationCode, const std::string &key,
                                    const std::string &cancelData);

    // The file name ending of a library on this platform (".so", ".dll").
    static const char *fileSuffix();
    // The library file of a device model: "SAT_" + model + fileSuffix().
    static std::string fileName(const std::string &model);
    // What the user is told when the library at this path cannot be loaded:
    // "O arquivo " + path + " não foi encontrado".
    static std::string notFoundMessage(const std::string &path);
    // Loads the library at this full path (UTF-8). Throws SatLibraryError when it cannot.
    static std::unique_ptr<SatLibrary> load(const std::string &path);

protected:
    // The address of an exported function; throws SatLibraryError when there is none.
    virtual void *symbol(const char *name) = 0;
};

} // namespace brisqa::platform
