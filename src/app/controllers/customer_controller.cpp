/*
 * Creates and changes customers through the service and shows the success card or the error
 * dialog. Both requests run through finish; create also gives it the tax number, with which finish
 * looks up the new record and passes its id and name to m_onCreated, when that is set.
 */
#include "controllers/customer_controller.h"

#include "routes/navigator.h"
#include "shell/app_context.h"
#include "widgets/message_dialog.h"

#include <QPointer>

namespace brisqa {

CostomerController::CostomerController(AppContext &context, QObject *parent) : QObject(parent), m_context(context) {}

QCoro::Task<bool> CostomerController::create(CustomerFields fields)
{
    const QString taxId = fields.federalTaxId;
    return finish(m_context.api.postCustumers(fields), taxId);
}

QCoro::Task<bool> CostomerController::updateCustomer(CustomerFields fields, qint64 id)
{
    // The nullopt marks an update: finish skips the lookup, so m_onCreated is not called.
    return finish(m_context.api.updateCustomers(id, fields), std::nullopt);
}

void CostomerController::showSuccessDialog()
{
    if (m_context.navigator)
        SuccessCard::show(m_context.navigator, QStringLiteral("Cadastro concluído com sucesso!"));
}

QCoro::Task<bool> CostomerController::finish(QCoro::Task<bool> request, std::optional<QString> createdTaxId)
{
    QPointer<CostomerController> self(this);
    emit busyChanged(true);
    bool ok = false;
    try {
        ok = co_await std::move(request);
    } catch (const ServiceError &e) {
        qWarning("Customer request failed: %s", e.what());
    }
    if (!self)
        co_return ok;
    if (ok && createdTaxId && m_onCreated) {
        // The new customer is the one whose tax number is exactly the one sent.
        try {
            const QList<Customer> found = co_await m_context.api.getCustomers(*createdTaxId);
            if (!self)
                co_return ok;
            bool handed = false;
            // The first entry with an id and an equal number wins; an entry without an id is
            // passed over even if its number matches.
            for (const Customer &c : found) {
                if (c.id && c.federalTaxId == *createdTaxId) {
                    m_onCreated(*c.id, c.shortName.value_or(QString()));
                    handed = true;
                    break;
                }
            }
            // A lookup that finds nothing or fails is only logged: ok stays true and the success
            // card still shows, because the customer was created.
            if (!handed)
                qWarning("The new customer was not found by its tax number");
        } catch (const ServiceError &e) {
            qWarning("The new customer could not be looked up: %s", e.what());
        }
        // The lookup waits and the callback runs outside code, so the controller may have ended
        // since the last check.
        if (!self)
            co_return ok;
    }
    if (ok)
        showSuccessDialog();
    else if (m_context.navigator)
        MessageDialog::show(m_context.navigator, QStringLiteral("Erro"), QStringLiteral("Não foi possível realizar o cadastro!"),
                            QStringLiteral("Fechar"));
    emit busyChanged(false);
    co_return ok;
}

} // namespace brisqa
