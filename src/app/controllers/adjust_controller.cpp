#include "controllers/adjust_controller.h"

#include "routes/navigator.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "widgets/message_dialog.h"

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
    if (!self)
        co_return ok;
    if (QPointer<Navigator> nav = ctx.navigator) {
        if (ok)
            SuccessCard::show(nav, QStringLiteral("Ajuste concluído com sucesso!"), kSuccessDelayMs);
        else
            MessageDialog::show(nav, QStringLiteral("Erro"), QStringLiteral("Não foi possivel realizar o ajuste"),
                                QStringLiteral("Fechar"));
    }
    emit changed();
    co_return ok;
}

} // namespace brisqa
