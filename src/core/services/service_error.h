#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <exception>

namespace brisqa {

// The one failure tree of the service client: every failure of an operation is a
// ServiceError, so a caller catches them all in one place. The message is for the diagnostic
// output only; screens show their own fixed texts.
class ServiceError : public std::exception
{
public:
    explicit ServiceError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The service answered with a status other than the one the operation expects. `value` is
// the error value the operation names ("messages", "message", "error", false, ...).
class ApiError : public ServiceError
{
public:
    ApiError(int status, QJsonValue value, QString message)
        : ServiceError(std::move(message)), m_status(status), m_value(std::move(value)) {}
    int status() const { return m_status; }
    const QJsonValue &value() const { return m_value; }

private:
    int m_status;
    QJsonValue m_value;
};

// No answer: connection refused or dropped, TLS failure, time limit.
class TransportError : public ServiceError
{
public:
    using ServiceError::ServiceError;
};

// An answer that is not what the operation reads: not JSON, not UTF-8, a missing key.
class ParseError : public ServiceError
{
public:
    using ServiceError::ServiceError;
};

// A JSON value that does not read as its record: wrong type, bad decimal text, missing key.
class RecordError : public ParseError
{
public:
    using ParseError::ParseError;
};

} // namespace brisqa
