#pragma once

#include "app/controllers/application_controller.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace brisqa {

struct AppContext;

// The password recovery request of the recovery screen.
class ForgetPasswordController : public ApplicationController
{
    Q_OBJECT
public:
    explicit ForgetPasswordController(AppContext &context, QObject *parent = nullptr);

    QString email;
    bool isBusy() const { return m_busy; }

    // Sends the recovery request for the current e-mail text (even while another one runs).
    void submit();
    QCoro::Task<bool> send();
    // Back to a new login page; `email` fills its user field.
    void goToLogin(const QString &email = QString());

signals:
    void busyChanged(bool busy);

private:
    AppContext &m_context;
    bool m_busy = false;
};

// The password change of the signed-in operator. Its outcome is shown over whatever route
// is on top when the answer comes (the change dialog has closed by then).
class ChangePasswordController : public ApplicationController
{
    Q_OBJECT
public:
    explicit ChangePasswordController(AppContext &context, QObject *parent = nullptr);

    // Runs on its own: it needs neither this controller nor the dialog once started.
    static QCoro::Task<bool> submit(AppContext &context, QString password, QString newPassword);

signals:
    void changed();

private:
    AppContext &m_context;
};

} // namespace brisqa
