#pragma once

#include "services/settings.h"

#include <QDateTime>

#include <functional>

namespace brisqa {

class ApiService;
class Navigator;
class NetworkService;
class SessionStore;

// What every page and controller of the client works with, made once at start and handed
// down by reference. It outlives every page.
struct AppContext {
    Settings settings;
    SessionStore &store;
    ApiService &api;
    NetworkService &network;
    Navigator *navigator = nullptr;                      // set by BrisqaPDV
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); }; // the clock
};

} // namespace brisqa
