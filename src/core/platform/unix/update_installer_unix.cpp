#include "platform/update_installer.h"

#include <cstdio>

namespace brisqa::platform {

namespace {

// Packages are installed by the system's package manager, not by the program: the verified
// package is kept where the updater put it and one diagnostic line says so.
class UnixUpdateInstaller final : public UpdateInstaller
{
public:
    std::string osName() const override { return "linux"; }
    bool handOver(const std::string &verifiedPath, const std::string &version) override
    {
        std::fprintf(stderr, "Update %s verified and ready: %s\n", version.c_str(), verifiedPath.c_str());
        return true;
    }
};

} // namespace

std::unique_ptr<UpdateInstaller> makeUpdateInstaller()
{
    return std::make_unique<UnixUpdateInstaller>();
}

} // namespace brisqa::platform
