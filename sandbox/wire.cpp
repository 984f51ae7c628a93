#include "wire.h"

#include "api.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

namespace brisqa::sandbox {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr ssize_t kTimedOut = -2;
// How long a refused connection keeps reading (and dropping) what the client still sends, so
// that closing it does not reset the connection before the client has read the answer.
constexpr milliseconds kLinger{1000};

// Waits for `events` on the socket until the deadline: 1 when ready, 0 at the deadline, -1 on
// an error or when the server is stopping. Waits in short slices so that a stop is noticed.
int waitFor(socket_t fd, short events, Clock::time_point deadline, const std::atomic<socket_t> &listening)
{
    for (;;) {
        if (listening == INVALID_SOCKET)
            return -1;
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return 0;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
        if (r > 0)
            return 1; // also on a hang-up or error: the next read or write reports it
        if (r < 0 && errno != EINTR)
            return -1;
    }
}

// The bytes of one connection, plain or TLS, on a non-blocking socket.
class Transport {
public:
    Transport(socket_t fd, const std::atomic<socket_t> &listening) : m_fd(fd), m_listening(listening)
    {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    virtual ~Transport() = default;

    // Bytes read (> 0), 0 at the end of the stream, -1 on an error, kTimedOut at the deadline.
    virtual ssize_t receive(char *data, std::size_t size, Clock::time_point deadline) = 0;
    virtual bool sendAll(const char *data, std::size_t size, Clock::time_point deadline) = 0;
    // Bytes already taken off the socket and not yet read (TLS records).
    virtual bool hasPending() const { return false; }
    // Ends the sending side politely.
    virtual void finishSending() { ::shutdown(m_fd, SHUT_WR); }

    socket_t fd() const { return m_fd; }
    int wait(short events, Clock::time_point deadline) const { return waitFor(m_fd, events, deadline, m_listening); }

protected:
    // After an operation that would have blocked: waits for it; kTimedOut, -1 or 0 to retry.
    ssize_t waitOrGiveUp(short events, Clock::time_point deadline) const
    {
        const int r = wait(events, deadline);
        return r > 0 ? 0 : r == 0 ? kTimedOut : -1;
    }

    socket_t m_fd;
    const std::atomic<socket_t> &m_listening;
};

class PlainTransport final : public Transport {
public:
    using Transport::Transport;

    ssize_t receive(char *data, std::size_t size, Clock::time_point deadline) override
    {
        for (;;) {
            const ssize_t n = ::recv(m_fd, data, size, 0);
            if (n >= 0)
                return n;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return -1;
            if (const ssize_t r = waitOrGiveUp(POLLIN, deadline))
                return r;
        }
    }

    bool sendAll(const char *data, std::size_t size, Clock::time_point deadline) override
    {
        while (size > 0) {
            const ssize_t n = ::send(m_fd, data, size, MSG_NOSIGNAL);
            if (n > 0) {
                data += n;
                size -= static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (waitOrGiveUp(POLLOUT, deadline))
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }
};

class TlsTransport final : public Transport {
public:
    TlsTransport(socket_t fd, const std::atomic<socket_t> &listening, SSL *ssl) : Transport(fd, listening), m_ssl(ssl)
    {
        SSL_set_fd(ssl, static_cast<int>(fd));
    }

    bool handshake(Clock::time_point deadline)
    {
        for (;;) {
            const int n = SSL_accept(m_ssl);
            if (n == 1)
                return true;
            if (!retry(n, deadline))
                return false;
        }
    }

    ssize_t receive(char *data, std::size_t size, Clock::time_point deadline) override
    {
        for (;;) {
            const int n = SSL_read(m_ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
            if (n > 0)
                return n;
            const int error = SSL_get_error(m_ssl, n);
            if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && n == 0))
                return 0;
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                return -1;
            if (const ssize_t r = waitOrGiveUp(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline))
                return r;
        }
    }

    bool sendAll(const char *data, std::size_t size, Clock::time_point deadline) override
    {
        while (size > 0) {
            const int n = SSL_write(m_ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
            if (n > 0) {
                data += n;
                size -= static_cast<std::size_t>(n);
            } else if (!retry(n, deadline)) {
                return false;
            }
        }
        return true;
    }

    bool hasPending() const override { return SSL_pending(m_ssl) > 0; }

    void finishSending() override
    {
        SSL_shutdown(m_ssl); // a close_notify; the client's own is not waited for
        Transport::finishSending();
    }

private:
    // After an SSL call that did not complete: whether it may be tried again (once the socket
    // is ready for it).
    bool retry(int result, Clock::time_point deadline) const
    {
        const int error = SSL_get_error(m_ssl, result);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            return false;
        return wait(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline) > 0;
    }

    SSL *m_ssl;
};

const char *reasonPhrase(int status)
{
    switch (status) {
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Bad Request";
    }
}

// How a request's head says its body is framed, judged before the body is read: a body the
// server would leave unread (on a method that has none) or could read two ways is refused, and
// so are a declared length past the limit and a body without any framing (it would be read
// until the client closes).
struct Framing {
    bool bodiless = false;
    bool needsBody = false;
    bool chunked = false;
    bool malformed = false;
    std::optional<std::size_t> length;

    void requestLine(std::string_view line)
    {
        const std::string_view method = line.substr(0, line.find(' '));
        bodiless = method == "GET" || method == "HEAD" || method == "OPTIONS";
        needsBody = method == "POST" || method == "PUT" || method == "PATCH";
    }

    void header(std::string_view line)
    {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        std::string name(line.substr(0, colon));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.remove_suffix(1);
        if (name == "transfer-encoding") {
            chunked = true;
        } else if (name == "content-length") {
            std::size_t n = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
            malformed = malformed || length || value.empty() || error != std::errc() || end != value.data() + value.size();
            length = n;
        }
    }

    // The status refusing the request, or 0.
    int refusal(std::size_t maxBody) const
    {
        if (malformed || (chunked && length))
            return 400;
        if (length.value_or(0) > maxBody)
            return 413;
        if (needsBody && !chunked && !length)
            return 411;
        return bodiless && (chunked || length.value_or(0) > 0) ? 400 : 0;
    }
};

// The stream the HTTP parser reads a connection through. It tracks where the request's head
// ends, and refuses (stops giving bytes) once a limit or deadline is passed; the refusal is
// answered by the connection loop after the parser has given up on the request.
class GuardedStream final : public httplib::Stream {
public:
    GuardedStream(Transport &transport, const WireLimits &limits, milliseconds readTimeout, milliseconds writeTimeout)
        : m_transport(transport), m_limits(limits), m_readTimeout(readTimeout), m_writeTimeout(writeTimeout)
    {
    }

    void startRequest()
    {
        m_inHead = true;
        m_headBytes = m_lines = m_bodyBytes = 0;
        m_line.clear();
        m_framing = {};
        m_refusal = 0;
        m_start = Clock::now();
    }
    bool buffered() const { return m_offset < m_length || m_transport.hasPending(); }
    bool inHead() const { return m_inHead; }
    int refusal() const { return m_refusal; }

    bool is_readable() const override
    {
        return m_refusal == 0 && (buffered() || m_transport.wait(POLLIN, readDeadline()) > 0);
    }
    bool is_writable() const override
    {
        return m_transport.wait(POLLOUT, Clock::now() + m_writeTimeout) > 0;
    }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_refusal)
            return -1;
        if (m_offset == m_length) {
            const ssize_t n = m_transport.receive(m_buffer.data(), m_buffer.size(), readDeadline());
            if (n == kTimedOut)
                return refuse(408);
            if (n <= 0)
                return n;
            m_offset = 0;
            m_length = static_cast<std::size_t>(n);
        }
        std::size_t take = std::min(size, m_length - m_offset);
        if (m_inHead) {
            // The parser reads the head a byte at a time; hand it no more than the head.
            std::size_t i = 0;
            while (i < take && m_inHead)
                countHeadByte(m_buffer[m_offset + i++]);
            take = i;
            if (m_headBytes > m_limits.maxHeadBytes || m_lines > m_limits.maxHeaderCount + 1)
                return refuse(431);
            if (!m_inHead) {
                if (const int status = m_framing.refusal(m_limits.maxBodyBytes))
                    return refuse(status);
            }
        } else {
            if (m_bodyBytes + take > m_limits.maxBodyBytes)
                return refuse(413);
            m_bodyBytes += take;
        }
        std::memcpy(ptr, m_buffer.data() + m_offset, take);
        m_offset += take;
        return static_cast<ssize_t>(take);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        // Once refused, the parser's own error answer is dropped: the refusal is answered instead.
        if (m_refusal)
            return static_cast<ssize_t>(size);
        return m_transport.sendAll(ptr, size, Clock::now() + m_writeTimeout) ? static_cast<ssize_t>(size) : -1;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(true, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(false, ip, port); }
    socket_t socket() const override { return m_transport.fd(); }

private:
    ssize_t refuse(int status)
    {
        m_refusal = status;
        return -1;
    }

    // The head ends with its first empty line after the request line.
    void countHeadByte(char c)
    {
        ++m_headBytes;
        if (c != '\n') {
            m_line += c;
            return;
        }
        if (m_line == "\r" && m_lines > 0)
            m_inHead = false;
        else if (m_lines++ == 0)
            m_framing.requestLine(m_line);
        else
            m_framing.header(m_line);
        m_line.clear();
    }

    // A read waits no longer than the read timeout nor past the request's deadline.
    Clock::time_point readDeadline() const
    {
        auto deadline = m_start + (m_inHead ? std::min(m_limits.headTimeout, m_limits.requestTimeout) : m_limits.requestTimeout);
        return std::min(deadline, Clock::now() + m_readTimeout);
    }

    void address(bool remote, std::string &ip, int &port) const
    {
        sockaddr_storage a{};
        socklen_t size = sizeof a;
        const int r = remote ? ::getpeername(m_transport.fd(), reinterpret_cast<sockaddr *>(&a), &size)
                             : ::getsockname(m_transport.fd(), reinterpret_cast<sockaddr *>(&a), &size);
        ip.clear();
        port = 0;
        if (r != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (a.ss_family == AF_INET) {
            const auto &in = reinterpret_cast<const sockaddr_in &>(a);
            ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
            port = ntohs(in.sin_port);
        } else if (a.ss_family == AF_INET6) {
            const auto &in = reinterpret_cast<const sockaddr_in6 &>(a);
            ::inet_ntop(AF_INET6, &in.sin6_addr, text, sizeof text);
            port = ntohs(in.sin6_port);
        }
        ip = text;
    }

    Transport &m_transport;
    const WireLimits &m_limits;
    milliseconds m_readTimeout, m_writeTimeout;
    std::array<char, 4096> m_buffer{};
    std::size_t m_offset = 0, m_length = 0;
    bool m_inHead = true;
    std::size_t m_headBytes = 0, m_lines = 0, m_bodyBytes = 0;
    std::string m_line; // bounded by the head's limit
    Framing m_framing;
    int m_refusal = 0;
    Clock::time_point m_start = Clock::now();
};

// Answers a refused request and closes the sending side; then drops what the client still
// sends for a moment.
void answerRefusal(Transport &transport, int status, milliseconds writeTimeout)
{
    const std::string body = errorBody(refusalText(status)).dump();
    const std::string message = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status)
                                + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
                                + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    if (!transport.sendAll(message.data(), message.size(), Clock::now() + writeTimeout))
        return;
    transport.finishSending();
    std::array<char, 4096> sink{};
    const auto until = Clock::now() + kLinger;
    while (transport.receive(sink.data(), sink.size(), until) > 0) {
    }
}

struct ConnectionTimes {
    std::size_t keepAliveMaxCount;
    milliseconds keepAlive, read, write;
};

milliseconds duration(time_t sec, time_t usec)
{
    return milliseconds(sec * 1000 + usec / 1000);
}

using ProcessRequest = std::function<bool(httplib::Stream &, bool closeConnection, bool &connectionClosed)>;

// The keep-alive loop of one connection: requests are read through the guarded stream until the
// client closes, goes quiet, a request is refused or the server stops.
bool serveConnection(Transport &transport, const WireLimits &limits, const ConnectionTimes &times,
                     const ProcessRequest &process)
{
    GuardedStream stream(transport, limits, times.read, times.write);
    bool ok = false;
    for (std::size_t left = times.keepAliveMaxCount; left > 0; --left) {
        if (!stream.buffered() && transport.wait(POLLIN, Clock::now() + times.keepAlive) <= 0)
            break;
        stream.startRequest();
        bool closed = false;
        ok = process(stream, left == 1, closed);
        if (stream.refusal()) {
            answerRefusal(transport, stream.refusal(), times.write);
            return false;
        }
        // A head the parser gave up on leaves the rest of it unread: the connection cannot go on.
        if (!ok || closed || stream.inHead())
            break;
    }
    return ok;
}

} // namespace

std::string refusalText(int status)
{
    switch (status) {
    case 404:
        return "Recurso não encontrado";
    case 408:
        return "Tempo esgotado esperando a requisição";
    case 411:
        return "Tamanho do corpo da requisição não informado";
    case 413:
        return "Corpo da requisição grande demais";
    case 414:
        return "Endereço da requisição grande demais";
    case 431:
        return "Cabeçalhos da requisição grandes demais";
    default:
        return "Requisição inválida";
    }
}

bool jsonNestedDeeperThan(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth; // an unbalanced text is the parser's to refuse
        }
    }
    return false;
}

template <class Base>
bool Guarded<Base>::process_and_close_socket(socket_t sock)
{
    const ConnectionTimes times{this->keep_alive_max_count_, std::chrono::seconds(this->keep_alive_timeout_sec_),
                                duration(this->read_timeout_sec_, this->read_timeout_usec_),
                                duration(this->write_timeout_sec_, this->write_timeout_usec_)};
    bool ok = false;
    if constexpr (std::is_base_of_v<httplib::SSLServer, Base>) {
        if (SSL *ssl = SSL_new(this->ssl_context())) {
            {
                TlsTransport transport(sock, this->svr_sock_, ssl);
                // The handshake counts against the head's deadline.
                if (transport.handshake(Clock::now() + m_limits.headTimeout)) {
                    ok = serveConnection(transport, m_limits, times,
                                         [this, ssl](httplib::Stream &strm, bool closeConnection, bool &connectionClosed) {
                                             return this->process_request(strm, closeConnection, connectionClosed,
                                                                          [ssl](httplib::Request &req) { req.ssl = ssl; });
                                         });
                    if (ok)
                        SSL_shutdown(ssl);
                }
            }
            SSL_free(ssl);
        }
    } else {
        PlainTransport transport(sock, this->svr_sock_);
        ok = serveConnection(transport, m_limits, times,
                             [this](httplib::Stream &strm, bool closeConnection, bool &connectionClosed) {
                                 return this->process_request(strm, closeConnection, connectionClosed, nullptr);
                             });
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

template class Guarded<httplib::Server>;
template class Guarded<httplib::SSLServer>;

} // namespace brisqa::sandbox
