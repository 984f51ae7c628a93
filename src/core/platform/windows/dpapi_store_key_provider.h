#pragma once

// Plain C++ against Win32: no Qt here.

#include "platform/store_key_provider.h"

#include <string>

namespace brisqa::platform {

// The store key protected with the Windows data protection of the signed-in user
// (CryptProtectData in the user's scope); the protected blob lives in a file beside the store.
class DpapiStoreKeyProvider final : public StoreKeyProvider
{
public:
    explicit DpapiStoreKeyProvider(std::wstring blobPath);

    void fetchKey(std::function<void(StoreKey)> done) override;

private:
    std::wstring m_blobPath;
};

} // namespace brisqa::platform
