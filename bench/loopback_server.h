#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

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
            socket->write(answer);
            if (head.toLower().contains("connection: close") || answer.left(answer.indexOf("\r\n\r\n")).contains("Connection: close")) {
                socket->disconnectFromHost();
                return;
            }
        }
    }

    Answer m_answerFor;
    QTcpServer m_server;
    std::map<QTcpSocket *, QByteArray> m_pending;
};

} // namespace brisqa::bench
