// The client's context (settings, session store, service client) pointed at one address: what
// the screen benchmarks open their pages on.
#pragma once

#include "services/api_service.h"
#include "services/network_service.h"
#include "services/session_store.h"
#include "services/settings.h"
#include "shell/app_context.h"

namespace brisqa::bench {

struct BenchContext {
    explicit BenchContext(const QString &serviceAddress) : settings(withAddress(serviceAddress)) {}

    static Settings withAddress(const QString &address)
    {
        Settings s = Settings::defaults();
        s.serviceBaseAddress = address;
        return s;
    }

    Settings settings;
    SessionStore store;
    NetworkService network{false};
    ApiService api{store, settings};
    AppContext context{settings, store, api, network};
};

} // namespace brisqa::bench
