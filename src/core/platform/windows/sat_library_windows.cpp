/*
 * Loads a DLL and looks up its exported functions by name, turning each failure into a
 * SatLibraryError with the Windows error number. The returned object owns the module and frees it
 * when destroyed, so function addresses must not outlive it.
 */
#include "platform/sat_library.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <string>

namespace brisqa::platform {

namespace {

std::string lastErrorText(const char *what)
{
    return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

class Win32SatLibrary final : public SatLibrary
{
public:
    explicit Win32SatLibrary(HMODULE module) : m_module(module) {}
    ~Win32SatLibrary() override { FreeLibrary(m_module); }

private:
    void *symbol(const char *name) override
    {
        FARPROC fn = GetProcAddress(m_module, name);
        if (!fn)
            throw SatLibraryError(lastErrorText((std::string("GetProcAddress ") + name).c_str()));
        return reinterpret_cast<void *>(fn);
    }

    HMODULE m_module;
};

} // namespace

const char *SatLibrary::fileSuffix()
{
    return ".dll";
}

std::unique_ptr<SatLibrary> SatLibrary::load(const std::string &path)
{
    // The library's own dependencies are looked up in its folder first; no error dialog.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The path should be absolute, as the behaviour of this flag is undefined for a relative one.
    HMODULE module = LoadLibraryExW(widen(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // The error mode belongs to the whole process, so it is restored whether or not the load
    // worked.
    SetErrorMode(previous);
    if (!module)
        throw SatLibraryError(lastErrorText("LoadLibraryExW"));
    return std::make_unique<Win32SatLibrary>(module);
}

} // namespace brisqa::platform
