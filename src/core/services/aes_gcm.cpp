/*
 * Encrypts and authenticates byte arrays with AES-256-GCM through OpenSSL's EVP calls. Sealing
 * writes nonce, ciphertext and tag into one buffer, and opening cuts the same layout apart by the
 * fixed sizes. Both chain the OpenSSL steps so that the first failing one ends the work.
 */
#include "services/aes_gcm.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace brisqa::aesgcm {

namespace {

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The deleter frees the context on every return path.
Context newContext() { return Context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

const unsigned char *bytes(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }
unsigned char *bytes(QByteArray &a) { return reinterpret_cast<unsigned char *>(a.data()); }

} // namespace

QByteArray seal(const QByteArray &key, const QByteArray &plain, const QByteArray &aad)
{
    if (key.size() != kKeySize)
        return {};
    // GCM adds no padding, so 100 plain bytes give 12 + 100 + 16 = 128.
    QByteArray out(kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    unsigned char *nonce = bytes(out);
    unsigned char *cipher = nonce + kNonceSize;
    // A nonce must not repeat under one key, or GCM loses its protection.
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return {};
    Context ctx = newContext();
    int n = 0;
    int tail = 0;
    // The order matters: the nonce length is set before key and nonce are loaded, the aad (null
    // output) goes in before the text, and the tag exists only after the final step.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), nonce) != 1
        || (!aad.isEmpty() && EVP_EncryptUpdate(ctx.get(), nullptr, &n, bytes(aad), int(aad.size())) != 1)
        || EVP_EncryptUpdate(ctx.get(), cipher, &n, bytes(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), cipher + n, &tail) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + plain.size()) != 1)
        return {};
    return out;
}

std::optional<QByteArray> open(const QByteArray &key, const QByteArray &sealed, const QByteArray &aad)
{
    // The shortest valid input is 28 bytes, which is a sealed empty text.
    if (key.size() != kKeySize || sealed.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const qsizetype length = sealed.size() - kNonceSize - kTagSize;
    const unsigned char *nonce = bytes(sealed);
    const unsigned char *cipher = nonce + kNonceSize;
    QByteArray tag = sealed.right(kTagSize);
    QByteArray plain(length, Qt::Uninitialized);
    Context ctx = newContext();
    int n = 0;
    int tail = 0;
    // The final step compares the tag; until it succeeds the decrypted bytes are unauthenticated.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), nonce) != 1
        || (!aad.isEmpty() && EVP_DecryptUpdate(ctx.get(), nullptr, &n, bytes(aad), int(aad.size())) != 1)
        || EVP_DecryptUpdate(ctx.get(), bytes(plain), &n, cipher, int(length)) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + n, &tail) != 1) {
        // Wipes what was decrypted before the failure.
        plain.fill('\0');
        return std::nullopt;
    }
    return plain;
}

} // namespace brisqa::aesgcm
