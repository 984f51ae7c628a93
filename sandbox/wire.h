// The sandbox's guard on the wire: limits on what one request may send and how long it may take
// to send it, enforced while the bytes arrive, before any of them reaches a parser.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace brisqa::sandbox {

struct WireLimits {
    std::size_t maxHeadBytes = 32 * 1024;       // request line and headers together
    std::size_t maxHeaderCount = 100;
    std::size_t maxBodyBytes = 2 * 1024 * 1024; // as sent, chunk framing included
    // Counted from the request's first byte: its head must be in by headTimeout and the whole
    // request by requestTimeout, however the bytes trickle in.
    std::chrono::milliseconds headTimeout = std::chrono::seconds(10);
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
    int workerThreads = 64;
};

// The text a refusal of this status carries ("messages"), for the statuses the server answers
// by itself.
std::string refusalText(int status);

// Whether a JSON text opens more than `limit` arrays or objects inside one another. Only counts
// brackets outside strings, so it is safe to run on any bytes before parsing them.
bool jsonNestedDeeperThan(std::string_view text, int limit);

// The TLS server or the plain one, its connections read through the limits above: an oversized
// head is answered 431, an oversized body 413, a body without a length 411, one framed two ways
// or sent where none is read 400, and a request that misses its deadline 408; the connection
// is then closed.
template <class Base>
class Guarded : public Base {
public:
    template <class... Args>
    explicit Guarded(const WireLimits &limits, Args &&...args) : Base(std::forward<Args>(args)...), m_limits(limits)
    {
        // A worker serves one connection at a time: enough of them that a few slow clients
        // leave the rest of the counter served while their deadlines run.
        this->new_task_queue = [threads = limits.workerThreads] {
            return new httplib::ThreadPool(static_cast<size_t>(threads));
        };
    }

private:
    bool process_and_close_socket(socket_t sock) override;
    WireLimits m_limits;
};

using GuardedServer = Guarded<httplib::Server>;
using GuardedTlsServer = Guarded<httplib::SSLServer>;

} // namespace brisqa::sandbox
