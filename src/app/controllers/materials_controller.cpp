/*
 * Registers a supply and signals listeners around the request, the second time after the outcome
 * has been handed to the screen. A ServiceError is logged and treated as a refusal, so callers see
 * `false` in both cases.
 */
#include "controllers/materials_controller.h"

#include "controllers/request_outcome.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "shell/app_context.h"

#include <QPointer>

namespace brisqa {

namespace {
constexpr int kSuccessDelayMs = 1000;
} // namespace

MaterialsController::MaterialsController(AppContext &context, QObject *parent) : QObject(parent), m_context(context) {}

QCoro::Task<bool> MaterialsController::submit(QString name, qint64 availableQuantity, qint64 minimumQuantity)
{
    QPointer<MaterialsController> self(this);
    AppContext &ctx = m_context;
    emit changed();
    bool ok = false;
    try {
        ok = co_await ctx.api.postMaterials(name, availableQuantity, minimumQuantity);
    } catch (const ServiceError &e) {
        qWarning("The supply could not be registered: %s", e.what());
    }
    // With the controller gone there is neither a message nor a second signal, though the answer
    // is still returned.
    if (!self)
        co_return ok;
    showRequestOutcome(ctx.navigator, ok, QStringLiteral("Cadastro concluído com sucesso!"), kSuccessDelayMs,
                       QStringLiteral("Não foi possivel realizar o cadastro"));
    emit changed();
    co_return ok;
}

void MaterialsController::close()
{
    if (m_context.navigator)
        m_context.navigator->pop();
}

} // namespace brisqa
