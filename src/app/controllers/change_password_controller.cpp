/*
 * Asks the service to change the password and shows one of two dialogs with the result. A
 * ServiceError is logged and then treated like a refusal, so both end in the invalid-password
 * text.
 */
#include "controllers/change_password_controller.h"

#include "shell/app_context.h"
#include "routes/navigator.h"
#include "widgets/message_dialog.h"
#include "services/api_service.h"

#include <QPointer>

namespace brisqa {

ChangePasswordController::ChangePasswordController(AppContext &context, QObject *parent)
    : ApplicationController(context.api, context.store, parent), m_context(context)
{
}

QCoro::Task<bool> ChangePasswordController::submit(QString password, QString newPassword)
{
    QPointer<ChangePasswordController> self(this);
    AppContext &ctx = m_context;
    bool ok = false;
    try {
        ok = co_await ctx.api.changePassword(password, newPassword);
    } catch (const ServiceError &e) {
        qWarning("Password change failed: %s", e.what());
    }
    // The controller may be destroyed during the wait; the answer is then returned and no dialog
    // opens.
    if (!self)
        co_return ok;
    // The navigator is checked on its own, since it can be absent while the controller still
    // exists.
    if (QPointer<Navigator> nav = ctx.navigator) {
        if (ok)
            MessageDialog::show(nav, QStringLiteral("Senha Alterada"), QStringLiteral("Você alterou sua senha com sucesso!"),
                                QStringLiteral("Ok"));
        else
            MessageDialog::show(nav, QStringLiteral("Nova senha inválida"),
                                QStringLiteral("Erro ao trocar de senha. Tente novamente ou consulte os requisitos para uma nova senha."),
                                QStringLiteral("Fechar"));
    }
    co_return ok;
}

} // namespace brisqa
