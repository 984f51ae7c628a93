/*
 * Answers HTTP requests on loopback from a script and keeps a record of each one. Bytes gather in
 * a buffer per socket until a request is complete; it is then recorded, announced by a signal and
 * answered by the handler for its path, else by the next queued answer, else by the fallback.
 * Everything runs on signals in the object's own thread, so there are no locks, but a test must
 * let the event loop run. m_buffers doubles as the register of live sockets: a socket without an
 * entry has gone.
 */
#include "support/recording_http_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace brisqa::test {

namespace {

QByteArray standardReason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

QString decodeComponent(const QByteArray &encoded)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
}

} // namespace

// The first match wins. A missing header and an empty one both give an empty value; headerCount
// tells them apart.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

int RecordedRequest::headerCount(const QByteArray &name) const
{
    int count = 0;
    for (const auto &h : headers)
        count += h.first.compare(name, Qt::CaseInsensitive) == 0;
    return count;
}

// Order and duplicates are kept, and only the first equals sign splits, so "a=b=c" gives a and
// "b=c". Percent escapes are decoded but a plus sign stays a plus. A target with a bare question
// mark gives one empty pair, one without it gives none.
QList<QPair<QString, QString>> RecordedRequest::queryItems() const
{
    QList<QPair<QString, QString>> items;
    if (!hasQuery)
        return items;
    for (const QByteArray &part : query.split('&')) {
        const qsizetype eq = part.indexOf('=');
        if (eq < 0)
            items.append({decodeComponent(part), QString()});
        else
            items.append({decodeComponent(part.left(eq)), decodeComponent(part.mid(eq + 1))});
    }
    return items;
}

ScriptedAnswer ScriptedAnswer::json(int status, const QByteArray &body, const QByteArray &contentType)
{
    ScriptedAnswer a;
    a.status = status;
    a.body = body;
    if (!contentType.isEmpty())
        a.headers.append({"Content-Type", contentType});
    return a;
}

ScriptedAnswer ScriptedAnswer::dropped(int delayMs)
{
    ScriptedAnswer a;
    a.drop = true;
    a.delayMs = delayMs;
    return a;
}

RecordingHttpServer::RecordingHttpServer(QObject *parent)
    : QObject(parent)
{
    // An unusual status makes a request that the test did not foresee easy to recognise.
    m_fallback.status = 599;
    m_fallback.reason = "No Scripted Answer";
    connect(&m_server, &QTcpServer::newConnection, this, &RecordingHttpServer::onNewConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

RecordingHttpServer::~RecordingHttpServer() = default;

bool RecordingHttpServer::isListening() const { return m_server.isListening(); }
quint16 RecordingHttpServer::port() const { return m_server.serverPort(); }

QString RecordingHttpServer::baseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void RecordingHttpServer::enqueue(const ScriptedAnswer &answer) { m_queue.append(answer); }

void RecordingHttpServer::setHandler(const QByteArray &path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

void RecordingHttpServer::setFallback(const ScriptedAnswer &answer) { m_fallback = answer; }

// The fallback and the open connections stay as they are; only the record and the script are
// emptied.
void RecordingHttpServer::reset()
{
    m_requests.clear();
    m_queue.clear();
    m_handlers.clear();
}

bool RecordingHttpServer::waitForRequests(int count, int timeoutMs)
{
    // qWaitFor keeps the event loop turning, without which this server could not receive what is
    // waited for. More requests than asked for also satisfy it.
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

void RecordingHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The entry goes before the socket does, so the loop in onReadyRead can tell that the
            // socket is finished.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void RecordingHttpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    it->append(socket->readAll());

    // Several requests may sit in the buffer; take each complete one.
    for (;;) {
        // Looked up afresh each round, because answering may change m_buffers and leave an older
        // reference dangling.
        QByteArray &buffer = m_buffers[socket];
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');

        RecordedRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        const qsizetype q = request.target.indexOf('?');
        request.hasQuery = q >= 0;
        request.path = q >= 0 ? request.target.left(q) : request.target;
        request.query = q >= 0 ? request.target.mid(q + 1) : QByteArray();

        qint64 contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QByteArray line = lines.at(i);
            if (line.endsWith('\r'))
                line.chop(1);
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon);
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            // Without this header the length stays 0 and the body is empty; if it is repeated, the
            // last one counts.
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }

        const qsizetype bodyStart = headEnd + 4;
        // With the head ending at 60 and a length of 10, the body starts at 64 and 74 bytes are
        // needed. Until then the buffer is left whole and the next readyRead parses it again from
        // the start.
        if (buffer.size() - bodyStart < contentLength)
            return; // wait for the rest of the body
        request.body = buffer.mid(bodyStart, contentLength);
        // Taken out before the signal and the handler run, so that a nested call cannot read the
        // same request twice.
        buffer.remove(0, bodyStart + contentLength);

        m_requests.append(request);
        emit requestRecorded(int(m_requests.size() - 1));
        answer(socket, request);
        // Checked before the next round, since the lookup there would create a new entry for a
        // socket that a drop has just removed.
        if (!m_buffers.contains(socket))
            return;
    }
}

void RecordingHttpServer::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    ScriptedAnswer scripted;
    // A handler leaves the queue untouched, so queued answers remain for the other paths.
    if (const auto h = m_handlers.constFind(request.path); h != m_handlers.cend())
        scripted = (*h)(request);
    else if (!m_queue.isEmpty())
        scripted = m_queue.takeFirst();
    else
        scripted = m_fallback;

    // The client may hang up during the delay and the socket be deleted; the guard then becomes
    // null and nothing is written.
    QPointer<QTcpSocket> guard(socket);
    auto deliver = [guard, scripted] {
        if (!guard)
            return;
        if (scripted.drop) {
            guard->abort();
            return;
        }
        // Raw bytes go out exactly as given, without status line or headers, and the connection
        // closes once they are written. A normal answer leaves it open for further requests.
        if (!scripted.raw.isEmpty()) {
            guard->write(scripted.raw);
            guard->disconnectFromHost();
            return;
        }
        guard->write(serialise(scripted));
    };
    // A timer rather than a sleep, so other connections are served meanwhile. With this as its
    // context it does not fire after the server is destroyed.
    if (scripted.delayMs > 0)
        QTimer::singleShot(scripted.delayMs, this, deliver);
    else
        deliver();
}

QByteArray RecordingHttpServer::serialise(const ScriptedAnswer &answer)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
        + (answer.reason.isEmpty() ? standardReason(answer.status) : answer.reason) + "\r\n";
    bool hasLength = false;
    for (const auto &[name, value] : answer.headers) {
        out += name + ": " + value + "\r\n";
        // A scripted length is kept even if it differs from the body's, which lets a test declare
        // more or less than it sends.
        hasLength = hasLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    if (!hasLength)
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    out += "\r\n" + answer.body;
    return out;
}

} // namespace brisqa::test
