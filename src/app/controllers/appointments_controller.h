#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace brisqa {

struct AppContext;

// Sends a new or changed appointment and tells the user how it went: the success card
// ("Agendamento concluído com sucesso!", closed after 2 seconds) or the "Erro" dialog. The
// dialogs that start a request close at once and hand the controller over with
// startDetachedFlow (routes/detached_flow.h), so the outcome shows over whatever is left.
class AppointmentController : public QObject
{
    Q_OBJECT
public:
    explicit AppointmentController(AppContext &context, QObject *parent = nullptr);

    // `start` and `end` as the service takes them: wall-clock date-times without zone from the
    // form, UTC instants from the status changes.
    QCoro::Task<bool> create(std::optional<qint64> professionalId, const QString &note, std::optional<qint64> customerId,
                             std::optional<qint64> serviceId, const QDateTime &start, const QDateTime &end);
    QCoro::Task<bool> updateAppointment(const QString &id, std::optional<qint64> professionalId,
                                        const std::optional<QString> &note, std::optional<qint64> customerId,
                                        const QString &status, std::optional<qint64> serviceId, const QDateTime &start,
                                        const QDateTime &end);

    void showSuccessDialog();
    void showErrorDialog();

signals:
    // A request started (true) or ended (false).
    void busyChanged(bool busy);

private:
    QCoro::Task<bool> finish(QCoro::Task<bool> request);

    AppContext &m_context;
};

// Starts a controller request that outlives the dialog starting it.
void sendAppointment(AppContext &context, std::function<QCoro::Task<bool>(AppointmentController *)> request);

} // namespace brisqa
