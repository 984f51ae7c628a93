#pragma once

#include "services/api_service.h"
#include "services/session_store.h"
#include "services/settings.h"
#include "support/recording_http_server.h"

#include <memory>

namespace brisqa::test {

// A service client wired to a recording server on loopback, over an in-memory session store.
//
//   ApiRig rig;
//   rig.server.enqueue(ScriptedAnswer::json(200, R"({"content": []})"));
//   const auto out = outcomeOf(rig.api->getProducts());
struct ApiRig {
    explicit ApiRig(int timeoutSeconds = 10)
    {
        settings = Settings::defaults();
        settings.serviceBaseAddress = server.baseAddress();
        settings.requestTimeoutSeconds = timeoutSeconds;
        api = std::make_unique<ApiService>(store, settings);
    }

    RecordingHttpServer server;
    SessionStore store;
    Settings settings;
    std::unique_ptr<ApiService> api;
};

} // namespace brisqa::test
