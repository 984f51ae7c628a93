#include "platform/update_installer.h"
#include "platform/windows/wide_text.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace brisqa::platform {

namespace {

// The SHA-256 of what is left to read through `file`, in lowercase hex; empty on failure.
std::string fileDigestHex(HANDLE file)
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
        return {};
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) != 0) {
        BCryptCloseAlgorithmProvider(algorithm, 0);
        return {};
    }
    bool ok = true;
    unsigned char buffer[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, DWORD(sizeof buffer), &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (BCryptHashData(hash, buffer, got, 0) != 0) {
            ok = false;
            break;
        }
    }
    unsigned char digest[32];
    ok = ok && BCryptFinishHash(hash, digest, ULONG(sizeof digest), 0) == 0;
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!ok)
        return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += hex[b >> 4];
        out += hex[b & 0xF];
    }
    return out;
}

// The installer to start at exit, and the handle that keeps it from changing until then: it
// is opened for reading with only reading shared, so nobody can write, replace or delete the
// file while it is held, and starting the program (which reads and executes it) still works.
std::mutex pendingMutex;
std::wstring pendingInstaller;
HANDLE pendingHandle = INVALID_HANDLE_VALUE;

void releasePendingHandle()
{
    if (pendingHandle != INVALID_HANDLE_VALUE)
        CloseHandle(pendingHandle);
    pendingHandle = INVALID_HANDLE_VALUE;
}

// Runs at exit: starts the verified installer detached, so it can replace the program's
// files once the program is gone.
void launchPending()
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    if (!pendingInstaller.empty()) {
        std::wstring commandLine = L"\"" + pendingInstaller + L"\" /SILENT";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(pendingInstaller.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                           DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &si, &pi)) {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
        pendingInstaller.clear();
    }
    releasePendingHandle();
}

class WindowsUpdateInstaller final : public UpdateInstaller
{
public:
    std::string osName() const override { return "windows"; }
    bool handOver(const std::string &verifiedPath, const std::string &, const std::string &sha256Hex) override
    {
        const std::wstring path = widen(verifiedPath);
        if (path.empty() || sha256Hex.empty())
            return false;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        // Hashed through the handle that now bars writers: what matches here is what starts.
        if (fileDigestHex(file) != sha256Hex) {
            CloseHandle(file);
            return false;
        }
        static const bool registered = (std::atexit(launchPending) == 0);
        if (!registered) {
            CloseHandle(file);
            return false;
        }
        std::lock_guard<std::mutex> lock(pendingMutex);
        releasePendingHandle();
        pendingInstaller = path;
        pendingHandle = file;
        return true;
    }
};

} // namespace

std::unique_ptr<UpdateInstaller> makeUpdateInstaller()
{
    return std::make_unique<WindowsUpdateInstaller>();
}

} // namespace brisqa::platform
