#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace brisqa::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request exactly as it reached the server.
struct RecordedRequest {
    QByteArray method;      // "GET", "POST", ...
    QByteArray target;      // the request target as sent: path, then "?" and the query
    QByteArray path;        // the target before the first "?", still percent-encoded
    QByteArray query;       // the raw text after the first "?" (empty when there is none)
    bool hasQuery = false;  // whether the target holds a "?" at all
    HeaderList headers;     // every header line, names and values as received, in order
    QByteArray body;        // the raw body bytes

    // The value of the first header of that name (names compare case-insensitively);
    // a null QByteArray when there is none.
    QByteArray header(const QByteArray &name) const;
    // How many header lines carry that name.
    int headerCount(const QByteArray &name) const;
    // The query as name/value pairs in the order sent, percent-decoded as UTF-8.
    QList<QPair<QString, QString>> queryItems() const;
};

// What the server does with one request.
struct ScriptedAnswer {
    int status = 200;
    QByteArray reason;        // reason phrase; a standard one when empty
    HeaderList headers;       // sent as given; Content-Length is added unless present
    QByteArray body;
    int delayMs = 0;          // wait this long before answering (or dropping)
    bool drop = false;        // close the connection instead of answering
    QByteArray raw;           // when not empty: these exact bytes are written, then the connection closes

    // A JSON answer; the default content type carries no charset parameter.
    static ScriptedAnswer json(int status, const QByteArray &body,
                               const QByteArray &contentType = "application/json");
    static ScriptedAnswer dropped(int delayMs = 0);
};

// A real HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for the client's tests. It parses
// requests itself, records every request exactly as received and answers from a script:
//
//   1. a handler registered for the request's path (the path as received, without query), if any;
//   2. otherwise the next answer of the queue (enqueue), in order;
//   3. otherwise the fallback answer: 599 with an empty body, so a missing script shows up
//      as a failure of the operation under test.
//
// Bodies are read by Content-Length (requests without one have no body). Connections stay
// open for further requests unless an answer drops or is raw.
//
//   RecordingHttpServer server;
//   server.enqueue(ScriptedAnswer::json(200, R"({"content": []})"));
//   ... run the client against server.baseAddress() ...
//   QVERIFY(server.waitForRequests(1));
//   QCOMPARE(server.requests().at(0).path, "/private/v1/products/list");
class RecordingHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<ScriptedAnswer(const RecordedRequest &)>;

    explicit RecordingHttpServer(QObject *parent = nullptr);
    ~RecordingHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    QString baseAddress() const;   // "http://127.0.0.1:<port>", no trailing "/"

    void enqueue(const ScriptedAnswer &answer);
    void setHandler(const QByteArray &path, Handler handler);
    void setFallback(const ScriptedAnswer &answer);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    const RecordedRequest &last() const { return m_requests.last(); }
    int pendingAnswers() const { return int(m_queue.size()); }
    // Forgets the recorded requests, the queue and the handlers.
    void reset();

    // Spins the event loop (QTest::qWaitFor) until at least `count` requests were recorded.
    bool waitForRequests(int count, int timeoutMs = 5000);

signals:
    void requestRecorded(int index);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);
    static QByteArray serialise(const ScriptedAnswer &answer);

    QTcpServer m_server;
    QList<RecordedRequest> m_requests;
    QList<ScriptedAnswer> m_queue;
    QHash<QByteArray, Handler> m_handlers;
    ScriptedAnswer m_fallback;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace brisqa::test
