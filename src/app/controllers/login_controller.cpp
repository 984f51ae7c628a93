/*
 * Runs a sign-in as one chain: the credentials, the company list, then the next route. The local
 * `ctx` and `nav` carry the flow past the wait, so navigation goes on even if the controller has
 * gone; `self` guards only the busy flag.
 */
#include "controllers/login_controller.h"

#include "controllers/application_controller.h"

#include "models/company.h"
#include "shell/app_context.h"
#include "routes/navigator.h"
#include "views/home/home_page.h"
#include "views/login/forget_password_page.h"
#include "views/login/set_company.h"
#include "widgets/message_dialog.h"
#include "services/api_service.h"
#include "services/session_store.h"

#include <QPointer>

namespace brisqa {

namespace {

// signout() does nothing on the service; its failure is of no interest either.
QCoro::Task<void> signOutQuietly(ApiService &api)
{
    try {
        co_await api.signout();
    } catch (const ServiceError &) {
    }
}

} // namespace

LoginController::LoginController(AppContext &context, QObject *parent) : QObject(parent), m_context(context) {}

void LoginController::setBusy(bool busy)
{
    m_busy = busy;
    emit busyChanged(busy);
}

void LoginController::submit()
{
    signIn();
}

QCoro::Task<void> LoginController::signIn()
{
    QPointer<LoginController> self(this);
    AppContext &ctx = m_context;
    setBusy(true);
    bool ok = false;
    QList<Company> companies;
    try {
        ok = co_await ctx.api.signin(user, password);
        if (ok)
            companies = ApplicationController(ctx.api, ctx.store).getCompanies();
    } catch (const ServiceError &e) {
        // The sign-in may already have succeeded when the company list throws; without this reset
        // the flow would go on to the home page with an empty list.
        ok = false;
        qWarning("Sign-in failed: %s", e.what());
    }
    QPointer<Navigator> nav = ctx.navigator;
    if (ok && nav) {
        // An empty list counts like a single company: 0 or 1 opens the home page, 2 the selection.
        if (companies.size() >= 2)
            CompanySelectionDialog::open(ctx, companies);
        else
            nav->replaceAll(new HomePage(ctx, HomeScreen::Sale));
    } else if (nav) {
        MessageDialog::show(nav, QStringLiteral("Login inválido"), QStringLiteral("Email e/ou senha inválido"),
                            QStringLiteral("Fechar"));
        // Not awaited: it runs on by itself with the ApiService alone and swallows a ServiceError,
        // as no one here would receive it.
        signOutQuietly(ctx.api);
    }
    if (self)
        self->setBusy(false);
}

void LoginController::goToForgetPassword()
{
    if (m_context.navigator)
        m_context.navigator->replaceAll(new ForgetPasswordPage(m_context));
}

} // namespace brisqa
