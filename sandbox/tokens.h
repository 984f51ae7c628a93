// Secrets of the sandbox: password hashes, session tokens and their digests.
#pragma once

#include <string>

namespace brisqa::sandbox {

// Salted slow hash of a password, self-describing ("pbkdf2-sha256$iterations$salt$hash").
std::string hashPassword(const std::string &password);
bool verifyPassword(const std::string &password, const std::string &stored);
// A fresh random token (64 hexadecimal characters) and the digest under which it is stored.
std::string newToken();
std::string sha256Hex(const std::string &text);
// Constant-time comparison of two texts.
bool sameText(const std::string &a, const std::string &b);

} // namespace brisqa::sandbox
