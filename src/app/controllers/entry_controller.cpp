/*
 * Posts one entry and reports the result; after the wait, nothing is read through the controller
 * until the guard shows that it still exists. A refusal and a thrown ServiceError both leave `ok`
 * false and lead to the same dialog.
 */
#include "controllers/entry_controller.h"

#include "routes/navigator.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "widgets/message_dialog.h"

#include <QPointer>

namespace brisqa {

EntriesController::EntriesController(AppContext &context, QObject *parent) : QObject(parent), m_context(context)
{
}

QCoro::Task<bool> EntriesController::create(qint64 categoryId, QString description, Money amount)
{
    QPointer<EntriesController> self(this);
    AppContext &ctx = m_context;
    bool ok = false;
    try {
        ok = co_await ctx.api.postEntries(categoryId, description, amount);
    } catch (const ServiceError &e) {
        qWarning("Error posting the cash entry: %s", e.what());
    }
    // A vanished controller or navigator only suppresses the message: the caller still gets the
    // service's answer.
    if (!self || !ctx.navigator)
        co_return ok;
    Navigator *nav = ctx.navigator;
    if (ok) {
        SuccessCard::showClosing(nav, QStringLiteral("Realizado com sucesso!"), 2000);
    } else {
        MessageDialog::show(nav, QStringLiteral("Erro"), QStringLiteral("Não foi possivel realizar! Tente novamente!"),
                            QStringLiteral("Fechar"));
    }
    co_return ok;
}

} // namespace brisqa
