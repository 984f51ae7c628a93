// installer_handoff.exe <installer>: the Windows update installer step. Checks the platform
// name and that a missing file is refused, then hands the given installer over; the installer
// starts when this program exits (the test watches for what it leaves behind).
#include "platform/update_installer.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: installer_handoff <installer>\n");
        return 4;
    }
    const auto installer = brisqa::platform::makeUpdateInstaller();
    const bool windows = installer->osName() == "windows";
    const bool missingRefused = !installer->handOver("C:\\no-such-folder\\no-installer.exe", "9.9.9");
    const bool handedOver = installer->handOver(argv[1], "9.9.9");
    std::printf("os=%s missing refused=%d handed over=%d\n", installer->osName().c_str(), missingRefused, handedOver);
    std::fflush(stdout);
    return windows && missingRefused && handedOver ? 0 : 1;
}
