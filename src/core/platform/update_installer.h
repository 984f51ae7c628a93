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
    // Takes over a verified installer (a file path, UTF-8) whose SHA-256 was `sha256Hex`
    // (lowercase hex). The file is hashed again as it is taken and kept from changing until it
    // starts, so the file started is the file verified. Returns false when it cannot, or when
    // the file no longer has that digest.
    virtual bool handOver(const std::string &verifiedPath, const std::string &version, const std::string &sha256Hex) = 0;
};

// The implementation of the platform the program was built for.
std::unique_ptr<UpdateInstaller> makeUpdateInstaller();

} // namespace brisqa::platform
