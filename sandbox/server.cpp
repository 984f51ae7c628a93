/*
 * Runs an HTTP or HTTPS API over one database. The constructor migrates and, if needed, seeds the
 * data, then builds the server and registers the routes on it. After that, bind() has to come
 * before serve(), which blocks until stop() is called from elsewhere. answerBytes() takes the
 * other way in, passing one request through the same server without a socket.
 */
#include "server.h"

#include "api.h"
#include "schema.h"
#include "seed.h"

#include <httplib.h>

namespace brisqa::sandbox {

namespace {

// The server's processing of one request read from a stream, which httplib keeps for its
// subclasses.
struct StreamProcessing : httplib::Server {
    static bool process(httplib::Server &server, httplib::Stream &stream)
    {
        bool closed = false;
        // Naming the protected member through the subclass passes the access check, yet the
        // pointer has the base class's type, so it applies to a plain Server without a cast.
        return (server.*&StreamProcessing::process_request)(stream, true, closed, [](httplib::Request &) {});
    }
};

} // namespace

Sandbox::Sandbox(const Options &options) : m_options(options)
{
    m_db = std::make_unique<Db>(options.dbPath);
    migrate(*m_db);
    if (options.reset)
        clearAll(*m_db);
    // Only the companies table decides: a single row there keeps the existing data and skips
    // seeding.
    if (m_db->scalar("SELECT COUNT(*) FROM companies") == 0)
        seedDemo(*m_db);

    // Both files are needed; with just one given, the server speaks plain HTTP.
    const bool tls = !options.tlsCert.empty() && !options.tlsKey.empty();
    if (tls) {
        auto server = std::make_unique<GuardedTlsServer>(options.wire, options.tlsCert.c_str(), options.tlsKey.c_str());
        if (!server->is_valid())
            throw std::runtime_error("cannot load the TLS certificate or key");
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<GuardedServer>(options.wire);
    }
    m_server->set_payload_max_length(options.wire.maxBodyBytes);
    m_server->set_read_timeout(10, 0);
    m_server->set_write_timeout(10, 0);
    m_server->set_keep_alive_max_count(1000);
    // Statuses answered by the server itself (404 of an unknown path, 413 of an oversized
    // body, 400 of a malformed request) carry "messages" like every other refusal.
    m_server->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
        // A body already written by a route is kept as it is.
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        res.set_content(errorBody(refusalText(res.status)).dump(), "application/json; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }));
    m_api = std::make_unique<Api>(*m_db, *m_server, tls ? "https" : "http");
    m_api->dropSaleAnswers(options.dropSaleAnswers);
    m_api->setTokenLifetimeMs(options.tokenLifetimeMs);
    registerSession(*m_api);
    registerCatalogue(*m_api);
    registerCustomers(*m_api);
    registerSales(*m_api);
    registerCashier(*m_api);
    registerAgenda(*m_api);
    registerPublicFiles(*m_api);
}

Sandbox::~Sandbox()
{
    stop();
}

int Sandbox::bind()
{
    // Port 0 lets the system choose, so callers must use the returned port; -1 means binding
    // failed.
    if (m_options.port == 0)
        return m_server->bind_to_any_port(m_options.host.c_str());
    return m_server->bind_to_port(m_options.host.c_str(), m_options.port) ? m_options.port : -1;
}

bool Sandbox::serve() { return m_server->listen_after_bind(); }
void Sandbox::stop()
{
    if (m_server)
        m_server->stop();
}

std::string Sandbox::answerBytes(const std::string &request)
{
    httplib::detail::BufferStream stream;   // reads what was written, then takes the answer
    stream.write(request.data(), request.size());
    StreamProcessing::process(*m_server, stream);
    // Reading leaves the request in the buffer and the answer is appended, so after a 40-byte
    // request the answer starts at offset 40.
    return stream.get_buffer().substr(request.size());
}

bool Sandbox::running() const { return m_server && m_server->is_running(); }

} // namespace brisqa::sandbox
