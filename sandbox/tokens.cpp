/*
 * Hashes and checks passwords, and makes random tokens and digests, with OpenSSL doing the
 * cryptography and lowercase hexadecimal as the output form. hashPassword and verifyPassword share
 * one derivation and one text layout of four fields split by "$", so a change to either must be
 * matched in the other.
 */
#include "tokens.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace brisqa::sandbox {

namespace {

constexpr int kIterations = 120000;

std::string hex(const unsigned char *data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
    }
    return out;
}

std::string randomHex(std::size_t bytes)
{
    std::vector<unsigned char> buffer(bytes);
    // RAND_bytes reports success only with 1; any other result must not reach a salt or token.
    if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    return hex(buffer.data(), bytes);
}

std::string pbkdf2(const std::string &password, const std::string &salt, int iterations)
{
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), sizeof out, out)
        != 1)
        throw std::runtime_error("password hash failed");
    return hex(out, sizeof out);
}

} // namespace

std::string hashPassword(const std::string &password)
{
    // A fresh salt per call makes two hashes of the same password differ, so they can be checked
    // only through verifyPassword.
    const std::string salt = randomHex(16);
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + salt + "$" + pbkdf2(password, salt, kIterations);
}

bool verifyPassword(const std::string &password, const std::string &stored)
{
    const auto a = stored.find('$');
    const auto b = stored.find('$', a + 1);
    const auto c = stored.find('$', b + 1);
    // From here on the three separators exist, so the field lengths computed below cannot
    // underflow.
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos
        || stored.substr(0, a) != "pbkdf2-sha256")
        return false;
    int iterations = 0;
    const std::string count = stored.substr(a + 1, b - a - 1);
    auto [ptr, ec] = std::from_chars(count.data(), count.data() + count.size(), iterations);
    // Refuses a count that is unreadable, too large for an int or under 1000, before any
    // derivation runs.
    if (ec != std::errc() || iterations < 1000)
        return false;
    // The salt lies between the second and third "$"; everything after the third is compared as
    // the hash.
    return sameText(pbkdf2(password, stored.substr(b + 1, c - b - 1), iterations), stored.substr(c + 1));
}

std::string newToken() { return randomHex(32); }

std::string sha256Hex(const std::string &text)
{
    // Sized for the largest digest OpenSSL supports; only the first size bytes are written out.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), out, &size, EVP_sha256(), nullptr);
    return hex(out, size);
}

bool sameText(const std::string &a, const std::string &b)
{
    // The time taken depends on the length, not on where the texts first differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace brisqa::sandbox
