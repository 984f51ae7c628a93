#pragma once

#include "controllers/application_controller.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace brisqa {

struct AppContext;

// The password change of the signed-in operator. Its outcome is shown over whatever route
// is on top when the answer comes: the change dialog closes at once and hands the controller
// over with startDetachedFlow (routes/detached_flow.h).
class ChangePasswordController : public ApplicationController
{
    Q_OBJECT
public:
    explicit ChangePasswordController(AppContext &context, QObject *parent = nullptr);

    // Asks for the change, then shows "Senha Alterada" or "Nova senha inválida"; true when
    // the service accepted the new password.
    QCoro::Task<bool> submit(QString password, QString newPassword);

signals:
    void changed();

private:
    AppContext &m_context;
};

} // namespace brisqa
