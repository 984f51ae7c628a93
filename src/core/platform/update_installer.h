#pragma once

#include <memory>
#include <string>

namespace brisqa::platform {

// The platform step of the updater: what happens to an installer whose signature has been
// verified. Plain C++ so the Windows side needs nothing but Win32.
class UpdateInstaller
{
public:
    virtual ~UpdateInstaller() = default;
    // The operating system name the update feed uses for this platform ("windows", "linux").
    virtual std::string osName() const = 0;
    // Takes over a verified installer (a file path, UTF-8). Returns false when it cannot.
    virtual bool handOver(const std::string &verifiedPath, const std::string &version) = 0;
};

// The implementation of the platform the program was built for.
std::unique_ptr<UpdateInstaller> makeUpdateInstaller();

} // namespace brisqa::platform
