#pragma once

#include "routes/navigator.h"

#include <QPointer>

#include <QCoroTask>

#include <utility>

namespace brisqa {

// The one way a flow outlives the dialog that started it (a sale being recorded, a cashier
// being opened, a password or the company being changed):
//
//  - the flow belongs to a controller, never to the dialog. The controller is handed to the
//    Navigator, which outlives every dialog, so the dialog may close, and be deleted, the
//    moment the flow has started; a dialog never deletes what a running flow still uses;
//  - the flow checks its controller's QPointer guard after each co_await. Once the guard is
//    gone (the navigator went away while a request was out, and took the controller with it)
//    the flow touches nothing further: not the controller, not the navigator, no page;
//  - the controller deletes itself (deleteLater) once the flow has settled.
//
// `flow(controller)` starts the flow and returns its task; the task ends when nothing is left
// for the controller to do.
template<typename Controller, typename Flow>
void startDetachedFlow(Navigator *navigator, Controller *controller, Flow flow)
{
    controller->setParent(navigator);
    [](QPointer<Controller> guard, Flow run) -> QCoro::Task<> {
        co_await run(guard.data());
        if (guard)
            guard->deleteLater();
    }(QPointer<Controller>(controller), std::move(flow));
}

} // namespace brisqa
