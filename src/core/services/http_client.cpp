#include "services/http_client.h"

#include "services/service_error.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <coroutine>
#include <limits>
#include <memory>
#include <optional>

#ifndef BRISQA_VERSION
#define BRISQA_VERSION "0"
#endif

namespace brisqa {

namespace {

const QString kTimeLimit = QStringLiteral("No answer within the request time limit");
const QString kCutShort = QStringLiteral("Answer cut short");
const QString kMalformedHeader = QStringLiteral("Malformed answer header");

// Longest line of an answer head, and longest run of header (or trailer) lines.
constexpr qsizetype kLineLimit = 16 * 1024;
constexpr qsizetype kHeadLimit = 64 * 1024;

QString tooLarge(qint64 limit)
{
    return QStringLiteral("Answer larger than %1 bytes").arg(limit);
}

bool isToken(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

bool isDigits(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// "HTTP/1.x NNN[ reason]" -> NNN; -1 for anything else.
int statusOf(const QByteArray &line)
{
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || !isDigits(line.mid(7, 1)) || line.at(8) != ' '
        || !isDigits(line.mid(9, 3)) || (line.size() > 12 && line.at(12) != ' '))
        return -1;
    const int status = line.mid(9, 3).toInt();
    return status >= 100 ? status : -1;
}

// A chunk size: hexadecimal digits only; nullopt for anything else or for a size beyond any limit.
std::optional<qint64> chunkSize(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 size = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        size = size * 16 + digit;
    }
    return size;
}

// How the body of an answer ends.
struct Framing {
    enum Kind { Length, Chunked, UntilClose } kind = UntilClose;
    qint64 length = 0;
};

Framing framingOf(const HttpAnswer &answer)
{
    QList<QByteArray> codings;
    std::optional<qint64> length;
    for (const auto &[name, value] : answer.headers) {
        const bool coding = name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0;
        const bool declared = name.compare("Content-Length", Qt::CaseInsensitive) == 0;
        if (!coding && !declared)
            continue;
        for (const QByteArray &part : value.split(',')) {
            const QByteArray item = part.trimmed().toLower();
            if (coding) {
                if (!item.isEmpty())
                    codings.append(item);
                continue;
            }
            if (!isDigits(item))
                throw TransportError(kMalformedHeader);
            // More digits than any limit: simply too large.
            const qint64 n = item.size() > 18 ? std::numeric_limits<qint64>::max() : item.toLongLong();
            if (length && *length != n)
                throw TransportError(kMalformedHeader);
            length = n;
        }
    }
    if (!codings.isEmpty()) {
        for (qsizetype i = 0; i + 1 < codings.size(); ++i) {
            if (codings.at(i) != "identity")
                throw TransportError(QStringLiteral("Unsupported transfer encoding"));
        }
        if (codings.last() != "chunked")
            throw TransportError(QStringLiteral("Unsupported transfer encoding"));
        return {Framing::Chunked, 0};
    }
    if (length)
        return {Framing::Length, *length};
    return {};
}

QByteArray requestHead(const HttpRequest &request, bool tls)
{
    if (!isToken(request.method))
        throw TransportError(QStringLiteral("Invalid request method"));
    QByteArray target = request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray host = request.url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = request.url.port();
    if (port != -1 && port != (tls ? 443 : 80))
        host += ':' + QByteArray::number(port);

    QByteArray head = request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto &[name, value] : request.headers) {
        if (!isToken(name) || value.contains('\r') || value.contains('\n') || value.contains('\0'))
            throw TransportError(QStringLiteral("Invalid request header %1").arg(QString::fromLatin1(name)));
        head += name + ": " + value + "\r\n";
    }
    if (request.method == "POST" || request.method == "PUT" || !request.body.isEmpty())
        head += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    head += "Accept-Encoding: identity\r\nUser-Agent: BrisqaPDV/" BRISQA_VERSION "\r\nConnection: close\r\n\r\n";
    return head;
}

// Thrown inside the reader when the bytes received so far end before the answer does and the
// peer may still send more.
struct MoreBytes {};

// One pass over the bytes received so far, from the first, as the answer's grammar reads them.
class AnswerScan
{
public:
    AnswerScan(const QByteArray &bytes, bool closed, qint64 limit)
        : m_bytes(bytes), m_closed(closed), m_limit(limit)
    {
    }

    HttpAnswer read();

private:
    // The next line without its line end; nullopt when the connection closed before its end.
    std::optional<QByteArray> readLine();
    // `count` unread bytes; "Answer cut short" when the connection closed first.
    void need(qint64 count);
    void readHead(HttpAnswer &answer);
    // Header (or trailer) lines up to the empty line that ends them.
    void readFields(HttpHeaders &fields);
    void readBody(HttpAnswer &answer);
    void readChunks(QByteArray &body);

    qint64 unread() const { return m_bytes.size() - m_pos; }

    const QByteArray &m_bytes;
    const bool m_closed;
    const qint64 m_limit;
    qsizetype m_pos = 0;   // first unread byte
};

HttpAnswer AnswerScan::read()
{
    for (;;) {
        HttpAnswer answer;
        readHead(answer);
        if (answer.status >= 200) {
            readBody(answer);
            return answer;
        }
        // 101 would hand the connection over to another protocol, which was never asked for.
        if (answer.status == 101)
            throw TransportError(QStringLiteral("Unexpected answer status 101"));
        // Any other 1xx (100 Continue and the like) is interim: the final answer follows.
    }
}

std::optional<QByteArray> AnswerScan::readLine()
{
    const qsizetype end = m_bytes.indexOf('\n', m_pos);
    if (end >= 0) {
        QByteArray line = m_bytes.mid(m_pos, end - m_pos);
        m_pos = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > kLineLimit)
            throw TransportError(kMalformedHeader);
        return line;
    }
    if (unread() > kLineLimit)
        throw TransportError(kMalformedHeader);
    if (!m_closed)
        throw MoreBytes{};
    return std::nullopt;
}

void AnswerScan::need(qint64 count)
{
    if (unread() >= count)
        return;
    if (!m_closed)
        throw MoreBytes{};
    throw TransportError(kCutShort);
}

void AnswerScan::readHead(HttpAnswer &answer)
{
    const std::optional<QByteArray> line = readLine();
    if (!line)
        throw TransportError(m_bytes.isEmpty() ? QStringLiteral("Connection closed before any answer") : kCutShort);
    answer.status = statusOf(*line);
    if (answer.status < 0)
        throw TransportError(QStringLiteral("Malformed answer status line"));
    readFields(answer.headers);
}

void AnswerScan::readFields(HttpHeaders &fields)
{
    qsizetype size = 0;
    for (;;) {
        const std::optional<QByteArray> line = readLine();
        if (!line)
            throw TransportError(kCutShort);
        if (line->isEmpty())
            return;
        size += line->size();
        if (size > kHeadLimit)
            throw TransportError(kMalformedHeader);
        const qsizetype colon = line->indexOf(':');
        const QByteArray name = line->left(colon);
        if (colon <= 0 || !isToken(name))
            throw TransportError(kMalformedHeader);
        fields.append({name, line->mid(colon + 1).trimmed()});
    }
}

void AnswerScan::readBody(HttpAnswer &answer)
{
    if (answer.status == 204 || answer.status == 304)
        return;
    const Framing framing = framingOf(answer);
    if (framing.kind == Framing::Chunked) {
        readChunks(answer.body);
    } else if (framing.kind == Framing::Length) {
        if (framing.length > m_limit)
            throw ParseError(tooLarge(m_limit));
        need(framing.length);
        answer.body = m_bytes.mid(m_pos, framing.length);
        m_pos += framing.length;
    } else {
        if (unread() > m_limit)
            throw ParseError(tooLarge(m_limit));
        if (!m_closed)
            throw MoreBytes{};
        answer.body = m_bytes.mid(m_pos);
        m_pos = m_bytes.size();
    }
}

void AnswerScan::readChunks(QByteArray &body)
{
    // Where each chunk's data lies: the body is put together once the answer is whole, so that
    // a pass that runs out of bytes copies nothing.
    QList<QPair<qsizetype, qint64>> chunks;
    qint64 size = 0;
    for (;;) {
        const std::optional<QByteArray> line = readLine();
        if (!line)
            throw TransportError(kCutShort);
        const qsizetype extension = line->indexOf(';');   // chunk extensions are not used
        const QByteArray sizeText = extension < 0 ? *line : line->left(extension);
        const std::optional<qint64> chunk = chunkSize(sizeText.trimmed());
        if (!chunk)
            throw TransportError(kCutShort);
        if (*chunk == 0)
            break;
        if (size + *chunk > m_limit)
            throw ParseError(tooLarge(m_limit));
        need(*chunk + 2);
        if (m_bytes.at(m_pos + *chunk) != '\r' || m_bytes.at(m_pos + *chunk + 1) != '\n')
            throw TransportError(kCutShort);
        chunks.append({m_pos, *chunk});
        size += *chunk;
        m_pos += *chunk + 2;
    }
    HttpHeaders trailers;   // read to the end of the answer, not used
    readFields(trailers);
    body.reserve(size);
    for (const auto &[at, length] : chunks)
        body.append(m_bytes.constData() + at, length);
}

// One connection driven by the coroutine that reads it. The socket's signals and the deadline
// only wake that coroutine, always from a later turn of the event loop, so it never runs (and
// never destroys the socket) inside one of the socket's own signals.
class Connection
{
public:
    Connection(bool tls, int timeoutMs, QObject *owner);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QCoro::Task<> open(const QString &host, quint16 port);
    void write(const QByteArray &bytes) { m_socket->write(bytes); }
    QCoro::Task<HttpAnswer> readAnswer(qint64 limit);

private:
    // Suspends the reading coroutine until the socket or the deadline has news.
    struct Wake {
        Connection &connection;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { connection.m_waiting = waiting; }
        void await_resume() const noexcept {}
    };

    void wake();
    // Closes the connection and stops waking the coroutine, for good.
    void abandon();
    // Waits for more bytes: true when some arrived, false when the peer closed the connection.
    QCoro::Task<bool> receive();

    QObject m_context;   // receiver of every connection: gone with this object
    std::unique_ptr<QTcpSocket> m_socket;
    QSslSocket *m_tls = nullptr;
    QTimer m_deadline;
    std::coroutine_handle<> m_waiting;
    bool m_timedOut = false;
    bool m_abandoned = false;
    QByteArray m_buffer;       // every byte received so far
};

Connection::Connection(bool tls, int timeoutMs, QObject *owner)
{
    QObject::connect(owner, &QObject::destroyed, &m_context, [this] { abandon(); });
    if (tls) {
        auto socket = std::make_unique<QSslSocket>();
        m_tls = socket.get();
        m_socket = std::move(socket);
        // Peer verification stays on and no error is ever ignored: sslErrors() ends in a failed
        // handshake.
        QObject::connect(m_tls, &QSslSocket::encrypted, &m_context, [this] { wake(); });
    } else {
        m_socket = std::make_unique<QTcpSocket>();
    }
    QObject::connect(m_socket.get(), &QIODevice::readyRead, &m_context, [this] { wake(); });
    QObject::connect(m_socket.get(), &QAbstractSocket::stateChanged, &m_context, [this] { wake(); });
    QObject::connect(m_socket.get(), &QAbstractSocket::errorOccurred, &m_context, [this] { wake(); });
    m_deadline.setSingleShot(true);
    QObject::connect(&m_deadline, &QTimer::timeout, &m_context, [this] {
        m_timedOut = true;
        wake();
    });
    if (timeoutMs > 0)
        m_deadline.start(timeoutMs);
}

Connection::~Connection()
{
    abandon();
}

void Connection::abandon()
{
    m_abandoned = true;
    m_deadline.stop();
    QObject::disconnect(m_socket.get(), nullptr, &m_context, nullptr);
    m_socket->abort();
}

void Connection::wake()
{
    if (!m_waiting)
        return;
    const std::coroutine_handle<> waiting = std::exchange(m_waiting, nullptr);
    QMetaObject::invokeMethod(&m_context, [this, waiting] {
        if (!m_abandoned)
            waiting.resume();
    }, Qt::QueuedConnection);
}

QCoro::Task<> Connection::open(const QString &host, quint16 port)
{
    if (m_tls) {
        if (!QSslSocket::supportsSsl())
            throw TransportError(QStringLiteral("TLS is not available"));
        m_tls->connectToHostEncrypted(host, port);
    } else {
        m_socket->connectToHost(host, port);
    }
    for (;;) {
        if (m_timedOut)
            throw TransportError(kTimeLimit);
        if (m_tls ? m_tls->isEncrypted() : m_socket->state() == QAbstractSocket::ConnectedState)
            co_return;
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            throw TransportError(m_socket->errorString());
        co_await Wake{*this};
    }
}

QCoro::Task<bool> Connection::receive()
{
    for (;;) {
        if (m_timedOut)
            throw TransportError(kTimeLimit);
        if (m_socket->bytesAvailable() > 0) {
            m_buffer += m_socket->readAll();
            co_return true;
        }
        if (m_socket->state() == QAbstractSocket::UnconnectedState) {
            if (m_socket->error() != QAbstractSocket::RemoteHostClosedError)
                throw TransportError(m_socket->errorString());
            co_return false;
        }
        co_await Wake{*this};
    }
}

QCoro::Task<HttpAnswer> Connection::readAnswer(qint64 limit)
{
    for (;;) {
        const bool more = co_await receive();
        std::optional<HttpAnswer> answer = readHttpAnswer(m_buffer, !more, limit);
        if (answer)
            co_return std::move(*answer);
        if (!more)   // not reached: with the connection closed the reader has a verdict
            throw TransportError(kCutShort);
    }
}

// The whole exchange; `owner` going away abandons it.
QCoro::Task<HttpAnswer> exchange(HttpRequest request, QObject *owner)
{
    const QString scheme = request.url.scheme();
    const bool tls = scheme == u"https";
    if (!request.url.isValid() || (!tls && scheme != u"http") || request.url.host().isEmpty())
        throw TransportError(QStringLiteral("Invalid service address"));
    const QByteArray head = requestHead(request, tls);

    Connection connection(tls, request.timeoutMs, owner);
    co_await connection.open(request.url.host(), quint16(request.url.port(tls ? 443 : 80)));
    // Written once. Whatever happens to the connection from here on fails the exchange.
    connection.write(head + request.body);
    co_return co_await connection.readAnswer(request.answerLimit);
}

} // namespace

std::optional<HttpAnswer> readHttpAnswer(const QByteArray &received, bool closed, qint64 answerLimit)
{
    try {
        return AnswerScan(received, closed, answerLimit).read();
    } catch (const MoreBytes &) {
        return std::nullopt;
    }
}

QByteArray HttpAnswer::header(const QByteArray &name) const
{
    for (const auto &[n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

HttpClient::HttpClient()
    : m_lifetime(std::make_unique<QObject>())
{
}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpAnswer> HttpClient::send(HttpRequest request)
{
    return exchange(std::move(request), m_lifetime.get());
}

} // namespace brisqa
