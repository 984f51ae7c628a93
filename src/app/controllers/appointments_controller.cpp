/*
 * Runs appointment requests and tells the user how they ended. create and updateAppointment start
 * the service call and pass its task to finish, which waits, shows the outcome and announces the
 * busy state. sendAppointment wraps such a request in a new controller, for callers that do not
 * live until the answer.
 */
#include "controllers/appointments_controller.h"

#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "widgets/message_dialog.h"

#include <QPointer>

namespace brisqa {

AppointmentController::AppointmentController(AppContext &context, QObject *parent) : QObject(parent), m_context(context)
{
}

QCoro::Task<bool> AppointmentController::create(std::optional<qint64> professionalId, const QString &note,
                                                std::optional<qint64> customerId, std::optional<qint64> serviceId,
                                                const QDateTime &start, const QDateTime &end)
{
    // This is no coroutine itself: the service is called with the caller's references before it
    // returns, and only the task goes on into finish.
    return finish(m_context.api.postAppointment(professionalId, note, customerId, serviceId, start, end));
}

QCoro::Task<bool> AppointmentController::updateAppointment(const QString &id, std::optional<qint64> professionalId,
                                                           const std::optional<QString> &note,
                                                           std::optional<qint64> customerId, const QString &status,
                                                           std::optional<qint64> serviceId, const QDateTime &start,
                                                           const QDateTime &end)
{
    return finish(m_context.api.updateAppointment(id, professionalId, note, customerId, status, serviceId, start, end));
}

QCoro::Task<bool> AppointmentController::finish(QCoro::Task<bool> request)
{
    QPointer<AppointmentController> self(this);
    emit busyChanged(true);
    bool ok = false;
    try {
        ok = co_await std::move(request);
    } catch (const ServiceError &e) {
        qWarning("Appointment request failed: %s", e.what());
    }
    // After the wait the members may be gone, so a destroyed controller returns the answer without
    // a dialog or busyChanged(false).
    if (!self)
        co_return ok;
    if (ok)
        showSuccessDialog();
    else
        showErrorDialog();
    emit busyChanged(false);
    co_return ok;
}

void AppointmentController::showSuccessDialog()
{
    // The navigator is looked up when the outcome is shown, not when the request starts; without
    // one nothing appears and finish still returns the result.
    if (m_context.navigator)
        SuccessCard::show(m_context.navigator, QStringLiteral("Agendamento concluído com sucesso!"));
}

void AppointmentController::showErrorDialog()
{
    if (m_context.navigator)
        MessageDialog::show(m_context.navigator, QStringLiteral("Erro"), QStringLiteral("Não foi possível realizar o cadastro!"),
                            QStringLiteral("Fechar"));
}

void sendAppointment(AppContext &context, std::function<QCoro::Task<bool>(AppointmentController *)> request)
{
    // Without a navigator the request is dropped: no controller is made and nothing is sent.
    if (!context.navigator)
        return;
    // The coroutine reaches the captured request through the closure object, not its own frame, so
    // that object must still exist when the body calls it.
    startDetachedFlow(context.navigator, new AppointmentController(context),
                      [request = std::move(request)](AppointmentController *c) -> QCoro::Task<> {
                          co_await request(c);
                      });
}

} // namespace brisqa
