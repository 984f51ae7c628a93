// installer_handoff.exe <installer> <sha256 hex>: the Windows update installer step. Checks the
// platform name, that a missing file and a file with another digest are refused, then hands the
// given installer over and checks that nobody can write to it while it waits; the installer
// starts when this program exits (the test watches for what it leaves behind).
#include "platform/update_installer.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: installer_handoff <installer> <sha256 hex>\n");
        return 4;
    }
    const std::string digest = argv[2];
    std::string otherDigest = digest;
    otherDigest[0] = otherDigest[0] == '0' ? '1' : '0';

    const auto installer = brisqa::platform::makeUpdateInstaller();
    const bool windows = installer->osName() == "windows";
    const bool missingRefused = !installer->handOver("C:\\no-such-folder\\no-installer.exe", "9.9.9", digest);
    const bool changedRefused = !installer->handOver(argv[1], "9.9.9", otherDigest);
    const bool handedOver = installer->handOver(argv[1], "9.9.9", digest);
    HANDLE writer = CreateFileW(brisqa::platform::widen(argv[1]).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool writeBarred = writer == INVALID_HANDLE_VALUE;
    if (!writeBarred)
        CloseHandle(writer);
    std::printf("os=%s missing refused=%d changed refused=%d handed over=%d write barred=%d\n", installer->osName().c_str(),
                missingRefused, changedRefused, handedOver, writeBarred);
    std::fflush(stdout);
    return windows && missingRefused && changedRefused && handedOver && writeBarred ? 0 : 1;
}
