/*
 * Caches what the session store holds and switches the session to another company. The getters
 * read the store on first use and answer from their members afterwards, so a store write that
 * bypasses this class goes unseen once a value is cached. setCompanyId writes the store and the
 * cached id at once, while changeCompany waits for the service to accept first.
 */
#include "controllers/application_controller.h"

#include "routes/navigator.h"
#include "shell/app_context.h"
#include "views/home/home_page.h"
#include "widgets/message_dialog.h"
#include "services/api_service.h"
#include "services/session_store.h"

#include <QJsonArray>
#include <QPointer>
#include <QtDebug>

namespace brisqa {

ApplicationController::ApplicationController(ApiService &api, SessionStore &store, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_store(store)
{
}

QList<Company> ApplicationController::getCompanies()
{
    if (!m_companies) {
        // The empty list is put in place before the loop, so a session without readable companies
        // is remembered too and not read again.
        m_companies.emplace();
        for (const QJsonValue &entry : m_store.companies()) {
            try {
                m_companies->append(Company::fromJson(entry));
            } catch (const RecordError &e) {
                qWarning().noquote() << "Unreadable company in the session:" << e.message();
            }
        }
    }
    return *m_companies;
}

QList<Professional> ApplicationController::getOperators()
{
    if (!m_operators)
        m_operators = m_store.professionals();
    return *m_operators;
}

std::optional<qint64> ApplicationController::getCompanyId()
{
    // The outer optional tells whether the store was read, the inner one whether it held an id, so
    // a missing id is cached as well.
    if (!m_companyId)
        m_companyId = m_store.companyId();
    return *m_companyId;
}

std::optional<qint64> ApplicationController::getOperatorId()
{
    if (!m_operatorId)
        m_operatorId = m_store.operatorId();
    return *m_operatorId;
}

void ApplicationController::setCompanyId(qint64 id)
{
    m_store.setCompanyIdAndSelect(id);
    m_companyId = std::optional<qint64>(id);
}

QCoro::Task<bool> ApplicationController::changeCompany(qint64 id)
{
    QPointer<ApplicationController> self(this);
    emit changed();
    bool success = false;
    try {
        success = co_await m_api.postChangeCompany(id);
    } catch (const ServiceError &e) {
        qWarning().noquote() << "Error changing company:" << e.message();
    }
    if (self) {
        // The id is cached before the signals, so listeners already read the new company; after a
        // refusal it stays as it was.
        if (success)
            m_companyId = std::optional<qint64>(id);
        emit companyChangeFinished(success);
        emit changed();
    }
    co_return success;
}

QCoro::Task<bool> ApplicationController::changeCompanyAndShow(AppContext &context, qint64 id)
{
    QPointer<ApplicationController> self(this);
    const bool ok = co_await changeCompany(id);
    if (!self)
        co_return ok;
    QPointer<Navigator> nav = context.navigator;
    if (!nav)
        co_return ok;
    if (ok)
        nav->replaceAll(new HomePage(context, HomeScreen::Sale));
    else
        MessageDialog::show(nav, QStringLiteral("Erro"), QStringLiteral("Não foi selecionar a unidade! Tente novamente!"),
                            QStringLiteral("Fechar"));
    co_return ok;
}

} // namespace brisqa
