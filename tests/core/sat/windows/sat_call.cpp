// sat_call.exe: the SAT library of a model loaded by the Windows loader (LoadLibraryExW,
// GetProcAddress) and one of its two functions called, as the client does.
//   sat_call <dlls folder> <model> send <session> <activation code> <sale data file>
//   sat_call <dlls folder> <model> cancel <session> <activation code> <key> <cancellation data file>
// Prints the library's answer as it came (exit 0); the client's text "O arquivo <path> não foi
// encontrado" when the library cannot be loaded (exit 2); the lookup error when the function is
// missing (exit 3); usage errors exit 4.
#include "platform/sat_library.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <io.h>
#include <iterator>
#include <string>

using brisqa::platform::SatLibrary;
using brisqa::platform::SatLibraryError;

namespace {

bool readFile(const char *path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int print(const std::string &text, int code)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    _setmode(_fileno(stdout), _O_BINARY); // the answer's bytes, no line-end translation
    const std::string call = argc > 3 ? argv[3] : "";
    std::string data;
    if (!((call == "send" && argc == 7) || (call == "cancel" && argc == 8)) || !readFile(argv[argc - 1], data)) {
        std::fprintf(stderr, "usage: sat_call <dlls> <model> send <session> <code> <file> | cancel <session> <code> <key> <file>\n");
        return 4;
    }
    const std::string path = std::string(argv[1]) + "\\" + SatLibrary::fileName(argv[2]);
    std::unique_ptr<SatLibrary> library;
    try {
        library = SatLibrary::load(path);
    } catch (const SatLibraryError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return print(SatLibrary::notFoundMessage(path), 2);
    }
    const int session = std::atoi(argv[4]);
    try {
        return print(call == "send" ? library->enviarDadosVenda(session, argv[5], data)
                                    : library->cancelarUltimaVenda(session, argv[5], argv[6], data),
                     0);
    } catch (const SatLibraryError &e) {
        return print(e.what(), 3);
    }
}
