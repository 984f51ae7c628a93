/*
 * Asks the service for a password recovery and leads back to the login page once the success
 * dialog is confirmed. `submit` starts `send` and drops its task, so the outcome reaches the
 * screen through the dialogs and `busyChanged` alone.
 */
#include "controllers/forget_password_controller.h"

#include "shell/app_context.h"
#include "routes/navigator.h"
#include "views/login/login_page.h"
#include "widgets/message_dialog.h"
#include "services/api_service.h"

#include <QPointer>

namespace brisqa {

ForgetPasswordController::ForgetPasswordController(AppContext &context, QObject *parent)
    : ApplicationController(context.api, context.store, parent), m_context(context)
{
}

void ForgetPasswordController::submit()
{
    send();
}

QCoro::Task<bool> ForgetPasswordController::send()
{
    QPointer<ForgetPasswordController> self(this);
    AppContext &ctx = m_context;
    // A copy, since `email` can change or vanish with the controller during the wait; the same
    // text goes to the service and to the login page.
    const QString typed = email;
    m_busy = true;
    emit busyChanged(true);
    bool ok = false;
    try {
        ok = co_await ctx.api.forgetPassword(typed);
    } catch (const ServiceError &e) {
        qWarning("Password recovery failed: %s", e.what());
    }
    // Shown even if the controller has gone: only the step to the login page needs it, hence the
    // check inside the callback.
    if (QPointer<Navigator> nav = ctx.navigator) {
        if (ok) {
            // After the confirmation, back to the login page with the e-mail filled in.
            MessageDialog::show(nav, QStringLiteral("Email enviado"),
                                QStringLiteral("Você receberá no seu email as instruções para gerar uma nova senha"),
                                QStringLiteral("Ok"), [self, typed] {
                                    if (self)
                                        self->goToLogin(typed);
                                });
        } else {
            MessageDialog::show(nav, QStringLiteral("Email inválido"), QStringLiteral("Email não encontrado na nossa base de dados"),
                                QStringLiteral("Fechar"));
        }
    }
    if (self) {
        self->m_busy = false;
        emit self->busyChanged(false);
    }
    co_return ok;
}

void ForgetPasswordController::goToLogin(const QString &typedEmail)
{
    if (m_context.navigator)
        m_context.navigator->replaceAll(new LoginPage(m_context, typedEmail));
}

} // namespace brisqa
