#include "controllers/cashier_controller.h"

#include "shell/app_context.h"
#include "routes/navigator.h"
#include "views/home/home_page.h"
#include "widgets/message_dialog.h"
#include "services/api_service.h"
#include "services/pending_sales.h"
#include "services/session_store.h"

#include <QPointer>

#include <memory>

namespace brisqa {

CashierController::CashierController(AppContext &context, QObject *parent) : QObject(parent), m_context(context)
{
}

QCoro::Task<bool> CashierController::checkCashier()
{
    QPointer<CashierController> self(this);
    ApiService &api = m_context.api;
    QList<CheckCashier> check;
    try {
        check = co_await api.checkCashier();
    } catch (const TransportError &e) {
        // No answer: the cashier the store last knew open stands, so that the counter goes on
        // selling offline; a later check that is answered says again.
        qWarning("No answer checking the open cashier: %s", e.what());
        const std::optional<qint64> known = self ? self->m_context.store.cashierId() : std::nullopt;
        if (self && !self->m_checkedId && known && *known > 0)
            self->m_checkedId = *known;
        co_return false;
    } catch (const ServiceError &e) {
        // The check stays unanswered; paying or asking for the position checks again.
        qWarning("Error checking the open cashier: %s", e.what());
        co_return false;
    }
    if (!self || check.isEmpty())
        co_return false;
    const qint64 id = check.first().id.value_or(-1);
    self->m_checked = check;
    self->m_checkedId = id;
    if (id == -1)
        emit self->openCashierWanted();
    if (self)
        self->m_context.store.setCashierId(id);
    co_return true;
}

QCoro::Task<bool> CashierController::ensureCashier()
{
    if (knowsOpenCashier())
        co_return true;
    QPointer<CashierController> self(this);
    co_await checkCashier();
    // Unanswered, the cashier last known open counts (see checkCashier).
    co_return self && self->knowsOpenCashier();
}

QCoro::Task<std::optional<CashierController::Position>> CashierController::cashierPosition()
{
    QPointer<CashierController> self(this);
    ApiService &api = m_context.api;
    if (!co_await ensureCashier() || !self)
        co_return std::nullopt;
    const qint64 id = *self->m_checkedId;
    try {
        Position out;
        out.check = co_await api.checkCashier();
        if (!self)
            co_return std::nullopt;
        out.position = co_await api.getCashierPosition(id);
        if (!self || out.position.isEmpty() || out.check.isEmpty())
            co_return std::nullopt;
        co_return out;
    } catch (const ServiceError &e) {
        qWarning("Error loading the cashier position: %s", e.what());
    }
    co_return std::nullopt;
}

QCoro::Task<bool> CashierController::create(Money startAmount, std::function<void()> instead)
{
    return finish(m_context.api.postNewCashier(startAmount),
                  {QStringLiteral("Caixa aberto com sucesso!"), HomeScreen::Sale,
                   QStringLiteral("Não foi possivel abrir o caixa! Tente novamente!"), std::move(instead)});
}

QCoro::Task<bool> CashierController::closeCashier(Money deposit, Money closingAmount, QString note)
{
    SessionStore &store = m_context.store;
    // The day is not closed over sales the back end has not recorded: its sums would miss them.
    const std::optional<qint64> cashier = store.cashierId();
    if (m_context.pendingSales && cashier && *cashier != -1 && m_context.pendingSales->waitingFor(*cashier) > 0) {
        if (m_context.navigator)
            MessageDialog::show(m_context.navigator, QStringLiteral("Erro"), QStringLiteral("Há vendas pendentes de envio"),
                                QStringLiteral("Fechar"));
        return []() -> QCoro::Task<bool> { co_return false; }();
    }
    return finish(m_context.api.postCloseCashier(deposit, closingAmount, note),
                  {QStringLiteral("Caixa fechado com sucesso!"), HomeScreen::SalesHistory,
                   QStringLiteral("Não foi possivel fechar o caixa! Tente novamente!"), {},
                   [&store] { store.setCashierId(-1); }});
}

QCoro::Task<bool> CashierController::newStartAmount(qint64 cashierId, Money startAmount)
{
    return finish(m_context.api.postNewStartAmount(cashierId, startAmount),
                  {QStringLiteral("Valor de abertura alterado com sucesso!"), HomeScreen::Sale,
                   QStringLiteral("Não foi possivel alterar o valor de abertura! Tente novamente!")});
}

QCoro::Task<bool> CashierController::reopenCashier()
{
    QPointer<CashierController> self(this);
    AppContext &ctx = m_context;
    emit busyChanged(true);
    bool ok = false;
    try {
        ok = co_await ctx.api.postReopenCashier();
    } catch (const ServiceError &e) {
        qWarning("Error reopening the cashier: %s", e.what());
    }
    if (!self)
        co_return ok;
    if (ok && ctx.navigator)
        ctx.navigator->replaceAll(new HomePage(ctx, HomeScreen::Sale));
    if (self)
        emit self->busyChanged(false);
    co_return ok;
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
    // The store outlives every route: what the answer says is written even when nothing is
    // left to show it on.
    if (ok && outcome.succeeded)
        outcome.succeeded();
    // Gone with its owner (the navigator, for a flow that outlived its dialog): nothing to
    // show the outcome on.
    if (!self)
        co_return ok;
    if (QPointer<Navigator> nav = ctx.navigator) {
        if (ok && outcome.instead) {
            // The card itself closes, not whatever is on top: a dialog may have opened over it
            // meanwhile (a weighed item scanned on the screen below).
            SuccessCard::showClosing(nav, outcome.success, 2000, std::move(outcome.instead));
        } else if (ok) {
            const HomeScreen screen = outcome.homeScreen;
            SuccessCard::show(nav, outcome.success, 2000, [nav, &ctx, screen] {
                if (nav)
                    nav->replaceAll(new HomePage(ctx, screen));
            });
        } else {
            MessageDialog::show(nav, QStringLiteral("Erro"), outcome.failure, QStringLiteral("Fechar"));
        }
    }
    emit busyChanged(false);
    co_return ok;
}

} // namespace brisqa
