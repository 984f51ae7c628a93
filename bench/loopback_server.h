#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <map>

namespace brisqa::bench {

// An HTTP server on 127.0.0.1 for the benchmarks. Every request gets the bytes `answerFor`
// returns for its head (request line and headers); the connection closes after an answer when
// the request or the answer says "Connection: close", and stays open for the next one otherwise.
class LoopbackServer
{
public:
    using Answer = std::function<QByteArray(const QByteArray &head)>;

    explicit LoopbackServer(Answer answerFor) : m_answerFor(std::move(answerFor))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    m_pending.erase(socket);
                    socket->deleteLater();
                });
                QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    // Each answer waits this long before it is written: a back end that takes its time.
    void setDelayMs(int ms) { m_delayMs = ms; }

    QString baseAddress() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // A 200 answer with a JSON body.
    static QByteArray jsonAnswer(const QByteArray &body, bool close = false)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
            + QByteArray(close ? "Connection: close\r\n" : "") + "Content-Length: " + QByteArray::number(body.size())
            + "\r\n\r\n" + body;
    }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        for (qsizetype end = pending.indexOf("\r\n\r\n"); end >= 0; end = pending.indexOf("\r\n\r\n")) {
            const QByteArray head = pending.left(end);
            pending.remove(0, end + 4);
            const QByteArray answer = m_answerFor(head);
            const bool close = head.toLower().contains("connection: close")
                               || answer.left(answer.indexOf("\r\n\r\n")).contains("Connection: close");
            if (m_delayMs > 0) {
                QTimer::singleShot(m_delayMs, socket, [socket, answer, close] { write(socket, answer, close); });
                return;
            }
            if (write(socket, answer, close))
                return;
        }
    }

    // Writes an answer; true when the connection closes after it.
    static bool write(QTcpSocket *socket, const QByteArray &answer, bool close)
    {
        socket->write(answer);
        if (close)
            socket->disconnectFromHost();
        return close;
    }

    Answer m_answerFor;
    int m_delayMs = 0;
    QTcpServer m_server;
    std::map<QTcpSocket *, QByteArray> m_pending;
};

} // namespace brisqa::bench
