// The sandbox back end: storage, demo data and the HTTP(S) server, usable in-process by tests
// and the benchmark, and by the brisqa-sandbox executable.
#pragma once

#include "db.h"
#include "wire.h"

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace brisqa::sandbox {

class Api;

struct Options {
    std::string host = "127.0.0.1";
    int port = 8088;              // 0: any free port
    std::string dbPath;           // the SQLite file
    bool reset = false;           // recreate the demo data
    std::string tlsCert, tlsKey;  // both set: HTTPS
    // Sizes, deadlines and workers of the connections (the body limit among them).
    WireLimits wire;
    // How long a session token acts after its sign-in.
    std::int64_t tokenLifetimeMs = 12LL * 3600 * 1000;
    // Test hook, off unless asked for: the next N sale posts are answered by closing the
    // connection once the sale is stored (a counter that never sees its answer).
    int dropSaleAnswers = 0;
};

class Sandbox {
public:
    explicit Sandbox(const Options &options);
    ~Sandbox();

    // Binds the listening socket; returns the port, or -1 when it cannot bind.
    int bind();
    // Serves until stop(); returns false when serving failed.
    bool serve();
    void stop();
    bool running() const;
    // Serves one request given as the bytes a client would send (request line, headers, body)
    // without a socket, through the same routes; the bytes of the answer. The connection guard
    // of the wire limits is not involved (it reads sockets); the body limit still holds.
    std::string answerBytes(const std::string &request);
    Db &db() { return *m_db; }

private:
    Options m_options;
    std::unique_ptr<Db> m_db;
    std::unique_ptr<httplib::Server> m_server;
    std::unique_ptr<Api> m_api;
};

} // namespace brisqa::sandbox
