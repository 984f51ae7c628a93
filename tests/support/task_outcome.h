#pragma once

#include "services/service_error.h"

#include <QJsonValue>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace brisqa::test {

// How an operation ended: its value, or the failure it threw, as plain data that a test slot
// can check after the coroutine is done (QVERIFY/QCOMPARE do not work inside coroutines, and
// QCoro::waitFor never returns when the awaited task throws).
template<typename T>
struct Outcome {
    std::optional<T> value;
    QString failure;          // "" on success; else "api", "transport", "parse", "record", "service", "other"
    int status = 0;           // ApiError only
    QJsonValue errorValue;    // ApiError only
    QString message;          // what the failure says (diagnostics)

    bool ok() const { return failure.isEmpty(); }
    QString describe() const { return ok() ? QStringLiteral("success") : failure + QStringLiteral(": ") + message; }
};

template<typename T>
QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task)
{
    Outcome<T> o;
    try {
        o.value = co_await std::move(task);
    } catch (const ApiError &e) {
        o.failure = QStringLiteral("api");
        o.status = e.status();
        o.errorValue = e.value();
        o.message = e.message();
    } catch (const TransportError &e) {
        o.failure = QStringLiteral("transport");
        o.message = e.message();
    } catch (const RecordError &e) {
        o.failure = QStringLiteral("record");
        o.message = e.message();
    } catch (const ParseError &e) {
        o.failure = QStringLiteral("parse");
        o.message = e.message();
    } catch (const ServiceError &e) {
        o.failure = QStringLiteral("service");
        o.message = e.message();
    } catch (...) {
        o.failure = QStringLiteral("other");
    }
    co_return o;
}

// Runs the task to its end in a nested event loop (tests only) and reports how it ended.
template<typename T>
Outcome<T> outcomeOf(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(capture(std::move(task)));
}

} // namespace brisqa::test
