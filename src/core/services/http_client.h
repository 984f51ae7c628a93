#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace brisqa {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;         // "GET", "POST", "PUT" or "DELETE"
    QUrl url;                  // http or https; path and query already percent-encoded
    HttpHeaders headers;       // sent in this order; never Host, Content-Length or Connection
    QByteArray body;           // POST and PUT always send it (with its length), even empty
    int timeoutMs = 60000;     // the whole exchange: connect, send, whole answer
    qint64 answerLimit = 0;    // largest answer body accepted
};

struct HttpAnswer {
    int status = 0;
    HttpHeaders headers;       // as received, in order
    QByteArray body;           // de-chunked

    // The value of the first header of that name (case-insensitive); null when there is none.
    QByteArray header(const QByteArray &name) const;
};

// Reads the answer from the bytes a connection has received so far (everything from its first
// byte): the answer once it is whole, nullopt while more bytes are needed; `closed` says that the
// peer has closed the connection, so none will follow (then the answer is whole or the reading
// fails). Bytes after a whole answer are ignored. Throws TransportError and ParseError as
// HttpClient::send() describes, with `answerLimit` the largest answer body accepted.
std::optional<HttpAnswer> readHttpAnswer(const QByteArray &received, bool closed, qint64 answerLimit);

// Sends HTTP/1.1 requests, each on a connection of its own ("Connection: close"), over TLS for
// https with the system's trusted certificates and peer verification; a certificate error fails
// the exchange. A request is written once and never resent, whatever happens to the connection.
// Redirects are not followed: a 3xx comes back as any other status.
//
// send() throws TransportError when no whole answer arrives (refused or dropped connection, TLS
// failure, time limit, malformed status line or header, a body shorter than announced or a
// broken chunk stream) and ParseError when the body grows past answerLimit.
//
// An exchange still under way when its client is destroyed is dropped: its connection closes
// and the coroutine awaiting it is never resumed, since whatever awaited it may be gone as well.
class HttpClient
{
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    QCoro::Task<HttpAnswer> send(HttpRequest request);

private:
    std::unique_ptr<QObject> m_lifetime;   // the exchanges under way watch it
};

} // namespace brisqa
