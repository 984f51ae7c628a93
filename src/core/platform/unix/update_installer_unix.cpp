#include "platform/update_installer.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace brisqa::platform {

namespace {

// The SHA-256 of a file in lowercase hex; empty when it cannot be read.
std::string fileSha256Hex(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return {};
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        if (in.gcount() > 0 && EVP_DigestUpdate(ctx.get(), buffer, size_t(in.gcount())) != 1)
            return {};
    }
    if (in.bad())
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xF];
    }
    return out;
}

// Packages are installed by the system's package manager, not by the program: the verified
// package is kept where the updater put it and one diagnostic line says so, once the file on
// disk is known to still be the one verified.
class UnixUpdateInstaller final : public UpdateInstaller
{
public:
    std::string osName() const override { return "linux"; }
    bool handOver(const std::string &verifiedPath, const std::string &version, const std::string &sha256Hex) override
    {
        if (sha256Hex.empty() || fileSha256Hex(verifiedPath) != sha256Hex) {
            std::fprintf(stderr, "Update %s refused: the kept package changed after it was verified\n", version.c_str());
            return false;
        }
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
