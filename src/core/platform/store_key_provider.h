#pragma once

// Plain C++ on purpose: each platform implements this without Qt where it has to.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brisqa::platform {

inline constexpr std::size_t kStoreKeySize = 32; // AES-256

// The key of the session store file, or why there is none.
struct StoreKey {
    std::vector<unsigned char> bytes; // kStoreKeySize bytes when ok()
    std::string error;                // a reason fit for the diagnostic output, never key material
    // Keys that an earlier run may have written the store under (a key file left from a run
    // without keyring): the store tries them, in order, before it gives up on its file.
    std::vector<std::vector<unsigned char>> others;

    bool ok() const { return bytes.size() == kStoreKeySize; }
};

// Keeps the one key of the session store for this user: creates it on first use and hands the
// same key back on every later run.
class StoreKeyProvider
{
public:
    virtual ~StoreKeyProvider() = default;

    // Calls done exactly once with the key or the reason it could not be had; it may be called
    // before fetchKey returns. Nothing is called after the provider is destroyed.
    virtual void fetchKey(std::function<void(StoreKey)> done) = 0;

    // Told once after fetchKey which of the keys handed out reads the store (the main key when
    // there was no store yet or none read it): the provider keeps that one for later runs and
    // drops what it no longer needs. done is called exactly once, possibly before returning.
    virtual void confirmKey(const std::vector<unsigned char> &key, std::function<void()> done)
    {
        (void)key;
        done();
    }
};

// This platform's provider. appDataDir (UTF-8) is the per-user application-data folder, where a
// platform keeps whatever file it needs beside the store.
std::unique_ptr<StoreKeyProvider> createStoreKeyProvider(const std::string &appDataDir);

} // namespace brisqa::platform
