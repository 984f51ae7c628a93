#pragma once

#include "services/service_error.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <functional>

namespace brisqa {

// Awaits a service call and hands its result to `apply`, unless `guard` is gone by then. A
// failure is logged under `what` and changes nothing. Started and left running by the caller.
template<typename T>
QCoro::Task<> applyWhenLoaded(QPointer<QObject> guard, QCoro::Task<T> call, std::function<void(T)> apply, const char *what)
{
    try {
        T result = co_await std::move(call);
        if (guard)
            apply(std::move(result));
    } catch (const ServiceError &e) {
        qWarning("%s: %s", what, e.what());
    }
}

} // namespace brisqa
