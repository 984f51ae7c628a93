#include "platform/update_installer.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace brisqa::platform {

namespace {

std::mutex pendingMutex;
std::wstring pendingInstaller;

// Runs at exit: starts the verified installer detached, so it can replace the program's
// files once the program is gone.
void launchPending()
{
    std::wstring path;
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        path.swap(pendingInstaller);
    }
    if (path.empty())
        return;
    std::wstring commandLine = L"\"" + path + L"\" /SILENT";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

class WindowsUpdateInstaller final : public UpdateInstaller
{
public:
    std::string osName() const override { return "windows"; }
    bool handOver(const std::string &verifiedPath, const std::string &) override
    {
        const std::wstring path = widen(verifiedPath);
        if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return false;
        static const bool registered = (std::atexit(launchPending) == 0);
        if (!registered)
            return false;
        std::lock_guard<std::mutex> lock(pendingMutex);
        pendingInstaller = path;
        return true;
    }
};

} // namespace

std::unique_ptr<UpdateInstaller> makeUpdateInstaller()
{
    return std::make_unique<WindowsUpdateInstaller>();
}

} // namespace brisqa::platform
