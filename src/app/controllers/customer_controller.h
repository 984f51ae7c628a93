#pragma once

#include "services/api_service.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>

namespace brisqa {

struct AppContext;

// Registers and changes customers. Each request ends with the success card ("Cadastro
// concluído com sucesso!", closed after 2 seconds) or the "Erro" message; the service's own
// message is never shown. The form that starts a request closes at once and hands the
// controller over with startDetachedFlow (routes/detached_flow.h).
class CostomerController : public QObject
{
    Q_OBJECT
public:
    // The customer a creation recorded: its id and name.
    using Created = std::function<void(qint64 id, const QString &name)>;

    explicit CostomerController(AppContext &context, QObject *parent = nullptr);

    // After a successful creation, `created` gets the new customer, found again by its tax
    // number (the creation's answer is not read); nothing is called when it cannot be found.
    void setOnCreated(Created created) { m_onCreated = std::move(created); }

    QCoro::Task<bool> create(CustomerFields fields);
    QCoro::Task<bool> updateCustomer(CustomerFields fields, qint64 id);
    void showSuccessDialog();

signals:
    // A request started (true) or ended (false).
    void busyChanged(bool busy);

private:
    QCoro::Task<bool> finish(QCoro::Task<bool> request, std::optional<QString> createdTaxId);

    AppContext &m_context;
    Created m_onCreated;
};

} // namespace brisqa
