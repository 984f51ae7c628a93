#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <QCoroTask>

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

// One HTTP/1.1 exchange on a connection of its own ("Connection: close"), over TLS for https
// with the system's trusted certificates and peer verification; a certificate error fails the
// exchange. The request is written once and never resent, whatever happens to the connection.
// Redirects are not followed: a 3xx comes back as any other status.
//
// Throws TransportError when no whole answer arrives (refused or dropped connection, TLS
// failure, time limit, malformed status line or header, a body shorter than announced or a
// broken chunk stream) and ParseError when the body grows past answerLimit.
QCoro::Task<HttpAnswer> sendHttpRequest(HttpRequest request);

} // namespace brisqa
