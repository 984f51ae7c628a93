#include "controllers/cashier_controller.h"

#include "shell/app_context.h"
#include "routes/navigator.h"
#include "views/home/home_page.h"
#include "widgets/message_dialog.h"
#include "services/api_service.h"

#include <QPointer>

namespace brisqa {

CashierController::CashierController(AppContext &context, QObject *parent) : QObject(parent), m_context(context)
{
}

QCoro::Task<bool> CashierController::create(double startAmount)
{
    return finish(m_context.api.postNewCashier(startAmount),
                  {QStringLiteral("Caixa aberto com sucesso!"), 0,
                   QStringLiteral("Não foi possivel abrir o caixa! Tente novamente!")});
}

QCoro::Task<bool> CashierController::closeCashier(double deposit, double closingAmount)
{
    return finish(m_context.api.postCloseCashier(deposit, closingAmount),
                  {QStringLiteral("Caixa fechado com sucesso!"), 1,
                   QStringLiteral("Não foi possivel fechar o caixa! Tente novamente!")});
}

QCoro::Task<bool> CashierController::newStartAmount(qint64 cashierId, double startAmount)
{
    return finish(m_context.api.postNewStartAmount(cashierId, startAmount),
                  {QStringLiteral("Valor de abertura alterado com sucesso!"), 0,
                   QStringLiteral("Não foi possivel alterar o valor de abertura! Tente novamente!")});
}

QCoro::Task<bool> CashierController::finish(QCoro::Task<bool> request, Outcome outcome)
{
    QPointer<CashierController> self(this);
    AppContext &ctx = m_context;
    emit busyChanged(true);
    bool ok = false;
    try {
        ok = co_await std::move(request);
    } catch (const ServiceError &e) {
        qWarning("Cashier request failed: %s", e.what());
    }
    if (QPointer<Navigator> nav = ctx.navigator) {
        if (ok) {
            const int screen = outcome.homeScreen;
            SuccessCard::show(nav, outcome.success, 2000, [nav, &ctx, screen] {
                if (nav)
                    nav->replaceAll(new HomePage(ctx, screen));
            });
        } else {
            MessageDialog::show(nav, QStringLiteral("Erro"), outcome.failure, QStringLiteral("Fechar"));
        }
    }
    if (self)
        emit self->busyChanged(false);
    co_return ok;
}

} // namespace brisqa
