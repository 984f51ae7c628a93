#pragma once

#include "controllers/application_controller.h"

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

} // namespace brisqa
