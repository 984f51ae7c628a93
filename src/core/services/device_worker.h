#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <QCoroFuture>
#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

class QThread;

namespace brisqa {

// The one thread on which the program talks to its devices: the SAT library and the print
// spooler block for as long as the device takes (seconds for a SAT), which must never be the
// user-interface thread's time. Calls run one at a time, in the order they were made; a
// coroutine awaits `run` and gets the call's result, or its exception, back on its own thread.
//
// The thread starts with the first call and stops when the application object goes away.
class DeviceWorker
{
public:
    static DeviceWorker &instance();

    template<typename Fn>
    QCoro::Task<std::invoke_result_t<Fn>> run(Fn fn)
    {
        using Result = std::invoke_result_t<Fn>;
        // The call's value or exception is handed back through this state; the future only
        // says that the call is over.
        struct State {
            std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> value{};
            std::exception_ptr error;
        };
        auto state = std::make_shared<State>();
        auto promise = std::make_shared<QPromise<void>>();
        QFuture<void> done = promise->future();
        promise->start();
        post([state, promise, fn = std::move(fn)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    fn();
                else
                    state->value.emplace(fn());
            } catch (...) {
                state->error = std::current_exception();
            }
            promise->finish();
        });
        co_await done;
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<Result>)
            co_return std::move(*state->value);
    }

    // How many calls were made through the worker (what tests check that the devices are
    // reached off the user-interface thread).
    int callCount() const { return m_calls; }

private:
    DeviceWorker() = default;
    void post(std::function<void()> job);
    static void stop();

    QThread *m_thread = nullptr;
    QObject *m_context = nullptr; // lives in m_thread
    int m_calls = 0;
};

} // namespace brisqa
