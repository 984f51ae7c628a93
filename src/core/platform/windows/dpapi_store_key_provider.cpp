/*
 * Keeps one random key in a file, encrypted for the signed-in Windows user. fetchKey reads and
 * decrypts that file; when either step yields no key it makes a new one, which overwrites the
 * file. The callback runs once, before fetchKey returns, with either the key or an error text.
 */
#include "platform/windows/dpapi_store_key_provider.h"
#include "platform/windows/wide_text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <bcrypt.h>
#include <dpapi.h>

#include <string>
#include <vector>

namespace brisqa::platform {

namespace {

// Mixed into the protection so that another program of the same user cannot simply ask
// CryptUnprotectData for a blob it finds on disk.
constexpr char kEntropy[] = "Brisqa PDV session store key";

std::string lastErrorText(const char *what)
{
    return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

// Returns false for a file that is missing, empty, cut short while reading, or 64 KiB and larger;
// the upper limit bounds the allocation. After a failed read, out may already have been resized.
bool readFile(const std::wstring &path, std::vector<unsigned char> &out)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart > 0 && size.QuadPart < 64 * 1024;
    if (ok) {
        out.resize(size_t(size.QuadPart));
        DWORD got = 0;
        ok = ReadFile(h, out.data(), DWORD(out.size()), &got, nullptr) && got == out.size();
    }
    CloseHandle(h);
    return ok;
}

// Writes through a temporary file and an atomic replace: the old blob stays whole until the
// new one is on disk.
std::string writeFile(const std::wstring &path, const unsigned char *data, DWORD size)
{
    const std::wstring temp = path + L".tmp";
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return lastErrorText("CreateFileW");
    DWORD written = 0;
    const bool ok = WriteFile(h, data, size, &written, nullptr) && written == size && FlushFileBuffers(h);
    // The error text is built before CloseHandle, which could change the last error.
    std::string error = ok ? std::string() : lastErrorText("WriteFile");
    // Has to come before the move: the file was opened without sharing, so it cannot be renamed
    // while this handle is open.
    CloseHandle(h);
    if (ok && !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = lastErrorText("MoveFileExW");
    if (!error.empty())
        DeleteFileW(temp.c_str());
    return error;
}

// Protecting and unprotecting must pass the same bytes, or existing blobs no longer open. The
// count leaves out the terminating zero, and the blob points at the constant, so it must not be
// freed.
DATA_BLOB entropyBlob()
{
    DATA_BLOB e;
    e.pbData = reinterpret_cast<BYTE *>(const_cast<char *>(kEntropy));
    e.cbData = DWORD(sizeof(kEntropy) - 1);
    return e;
}

StoreKey failure(std::string why)
{
    StoreKey k;
    k.error = std::move(why);
    return k;
}

// Forbidding UI makes the call fail instead of showing a prompt. A blob that decrypts to another
// length than kStoreKeySize gives an error and no bytes.
StoreKey unprotect(std::vector<unsigned char> &blob)
{
    DATA_BLOB in{DWORD(blob.size()), blob.data()};
    DATA_BLOB entropy = entropyBlob();
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return failure(lastErrorText("CryptUnprotectData"));
    StoreKey key;
    if (out.cbData == kStoreKeySize)
        key.bytes.assign(out.pbData, out.pbData + out.cbData);
    else
        key.error = "the protected key has the wrong size";
    // The system's buffer holds the plain key and LocalFree does not clear it, so it is wiped
    // first.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return key;
}

// Hands out the key only once its blob is on disk, since an unsaved key could not be recovered by
// the next run. When protecting or writing fails, the key bytes are wiped and the error is
// returned instead.
StoreKey createAndProtect(const std::wstring &path)
{
    StoreKey key;
    key.bytes.resize(kStoreKeySize);
    if (BCryptGenRandom(nullptr, key.bytes.data(), ULONG(key.bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
        return failure("BCryptGenRandom failed");
    DATA_BLOB in{DWORD(key.bytes.size()), key.bytes.data()};
    DATA_BLOB entropy = entropyBlob();
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"Brisqa PDV", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        SecureZeroMemory(key.bytes.data(), key.bytes.size());
        return failure(lastErrorText("CryptProtectData"));
    }
    std::string error = writeFile(path, out.pbData, out.cbData);
    LocalFree(out.pbData);
    if (!error.empty()) {
        SecureZeroMemory(key.bytes.data(), key.bytes.size());
        return failure(std::move(error));
    }
    return key;
}

} // namespace

DpapiStoreKeyProvider::DpapiStoreKeyProvider(std::wstring blobPath)
    : m_blobPath(std::move(blobPath))
{
}

void DpapiStoreKeyProvider::fetchKey(std::function<void(StoreKey)> done)
{
    std::vector<unsigned char> blob;
    if (readFile(m_blobPath, blob)) {
        StoreKey key = unprotect(blob);
        if (key.ok()) {
            done(std::move(key));
            return;
        }
        // A blob this user cannot open (another account's, or damaged) is no key: a new one
        // replaces it, and the store it protected reads as undecryptable.
    }
    // Also the path of a first run, when there is no file yet.
    done(createAndProtect(m_blobPath));
}

std::unique_ptr<StoreKeyProvider> createStoreKeyProvider(const std::string &appDataDir)
{
    std::wstring dir = widen(appDataDir);
    CreateDirectoryW(dir.c_str(), nullptr); // the store creates it too; an existing folder is fine
    if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/')
        dir += L'\\';
    return std::make_unique<DpapiStoreKeyProvider>(dir + L"session.key");
}

} // namespace brisqa::platform
