#pragma once

#include "models/company.h"
#include "models/professional.h"

#include <QList>
#include <QObject>

#include <QCoroTask>

#include <optional>

namespace brisqa {

struct AppContext;
class ApiService;
class SessionStore;

// The session facade: the company list, the operators and the ids of the session, read from
// the store on first use and kept for the life of the controller; and the company change.
class ApplicationController : public QObject
{
    Q_OBJECT
public:
    ApplicationController(ApiService &api, SessionStore &store, QObject *parent = nullptr);

    // "companies", each entry read as a Company, in the order received (an entry that does
    // not read as a Company is left out).
    QList<Company> getCompanies();
    // "professionals".
    QList<Professional> getOperators();
    std::optional<qint64> getCompanyId();
    std::optional<qint64> getOperatorId();
    // Writes "companyId" = id, keeps id, then "company" = the first company of the list
    // with that id.
    void setCompanyId(qint64 id);

    // Switches the session to another company on the service: notifies, asks the service,
    // tells how it ended (return value and companyChangeFinished), notifies again.
    QCoro::Task<bool> changeCompany(qint64 id);
    // The company dialog's change: changeCompany, then every route gives way to the home page
    // on its sale screen, or the "Erro" dialog shows over the current route. The dialog closes
    // at once and hands this controller over with startDetachedFlow (routes/detached_flow.h).
    QCoro::Task<bool> changeCompanyAndShow(AppContext &context, qint64 id);

signals:
    // Listeners re-read the controller (before and after a company change).
    void changed();
    // A company change ended; false when the service refused it or could not be reached.
    void companyChangeFinished(bool success);

private:
    ApiService &m_api;
    SessionStore &m_store;
    std::optional<QList<Company>> m_companies;
    std::optional<QList<Professional>> m_operators;
    std::optional<std::optional<qint64>> m_companyId;
    std::optional<std::optional<qint64>> m_operatorId;
};

} // namespace brisqa
