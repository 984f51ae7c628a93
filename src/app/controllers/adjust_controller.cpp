/*
 * Sends one stock adjustment to the service and shows its outcome through the navigator. A
 * ServiceError counts as a refusal: it is logged and ends in the same failure text as a false
 * answer.
 */
#include "controllers/adjust_controller.h"

#include "controllers/request_outcome.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "shell/app_context.h"

#include <QPointer>

namespace brisqa {

namespace {
constexpr int kSuccessDelayMs = 2000;
} // namespace

AdjustController::AdjustController(AppContext &context, QObject *parent) : QObject(parent), m_context(context) {}

QString AdjustController::directionText(Direction direction)
{
    return direction == Direction::Entry ? QStringLiteral("true") : QStringLiteral("false");
}

QCoro::Task<bool> AdjustController::create(qint64 itemId, QString reason, Direction direction, qint64 quantity)
{
    QPointer<AdjustController> self(this);
    AppContext &ctx = m_context;
    emit changed();
    bool ok = false;
    try {
        ok = co_await ctx.api.postAdjusts(itemId, reason, directionText(direction), quantity);
    } catch (const ServiceError &e) {
        qWarning("The stock adjustment was not made: %s", e.what());
    }
    // The answer is still returned when the controller was destroyed during the wait, but nothing
    // is shown and no second changed() goes out.
    if (!self)
        co_return ok;
    showRequestOutcome(ctx.navigator, ok, QStringLiteral("Ajuste concluído com sucesso!"), kSuccessDelayMs,
                       QStringLiteral("Não foi possivel realizar o ajuste"));
    emit changed();
    co_return ok;
}

} // namespace brisqa
