#pragma once

#include <QByteArray>

#include <optional>

namespace brisqa::aesgcm {

inline constexpr int kKeySize = 32;
inline constexpr int kNonceSize = 12;
inline constexpr int kTagSize = 16;

// AES-256-GCM with a fresh random nonce: nonce, then ciphertext, then tag. aad is authenticated
// but not encrypted. Empty on failure (a key of the wrong size, no random source).
QByteArray seal(const QByteArray &key, const QByteArray &plain, const QByteArray &aad);

// The plain text of what seal wrote, or nothing when the key, the aad or any byte differs.
std::optional<QByteArray> open(const QByteArray &key, const QByteArray &sealed, const QByteArray &aad);

} // namespace brisqa::aesgcm
