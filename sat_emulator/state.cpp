/*
 * Holds the device's settings as a map of strings for the life of one State object. The
 * constructor picks a file in the library's own folder and loads it; the getters then read the map
 * and fall back to fixed defaults, while changes touch the map alone. They reach the disk only
 * through save(), so a State dropped before that leaves the file as it was.
 */
#include "state.h"

#include "device.h"
#include "sat_emulator.h"
#include "text.h"

#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace satemu {

namespace {

// The folder of this library, found from the address of one of its functions; the temporary
// folder when it cannot be told.
std::filesystem::path libraryFolder()
{
#ifdef _WIN32
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&EnviarDadosVenda), &module)) {
        wchar_t buffer[MAX_PATH * 4];
        const DWORD n = GetModuleFileNameW(module, buffer, DWORD(std::size(buffer)));
        // A path too long for the buffer is cut and reported with the full buffer size, hence the
        // strict comparison.
        if (n > 0 && n < std::size(buffer))
            return std::filesystem::path(std::wstring(buffer, n)).parent_path();
    }
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&EnviarDadosVenda), &info) && info.dli_fname)
        return std::filesystem::absolute(info.dli_fname).parent_path();
#endif
    return std::filesystem::temp_directory_path();
}

} // namespace

State::State() : m_path(libraryFolder() / "SAT_EMULADOR.estado") { load(); }

std::string State::activationCode() const { return get("codigo_ativacao", kDefaultActivationCode); }

std::string State::serial() const
{
    const std::string s = digitsOf(get("serie_sat", kDefaultSerial));
    // A stored serial that does not come to exactly nine digits gives way to the default.
    return s.size() == 9 ? s : kDefaultSerial;
}

int State::takeNumber()
{
    int last = int(parseNumber(get("ultimo_ncfe", "0")));
    // A missing or non-numeric counter reads as 0 and yields 1; 999999 also yields 1.
    const int next = last >= 999999 || last < 0 ? 1 : last + 1;
    set("ultimo_ncfe", std::to_string(next));
    return next;
}

bool State::save() const
{
    std::error_code ec;
    const auto tmp = std::filesystem::path(m_path).concat(".tmp");
    {
        // The inner scope closes the stream before the rename, which Windows can refuse for an
        // open file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        for (const auto &[k, v] : m_values)
            out << k << '=' << v << '\n';
        if (!out.flush())
            return false;
    }
    std::filesystem::rename(tmp, m_path, ec);
    return !ec;
}

void State::load()
{
    // A missing file yields no lines, so the map stays empty and the defaults apply.
    std::ifstream in(m_path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first '=' separates, so a value may contain more of them. For a repeated key
        // the last line wins.
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            m_values[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
}

} // namespace satemu
