/*
 * Cancels a sale's CF-e on the SAT device and keeps the cancelling XML. cancelCfe marks the sale,
 * sends its access key to the device, stores the returned XML in the sale and then writes it out
 * as a copy. A ServiceError from the device and an answer without XML both end in one ServiceError
 * with the operator's text, thrown before any copy is written.
 */
#include "controllers/cfe_cancellation.h"

#include "models/company.h"
#include "models/sale.h"
#include "routes/navigator.h"
#include "shell/app_context.h"
#include "services/io_service.h"
#include "services/sat_service.h"
#include "services/session_store.h"
#include "widgets/busy_card.h"

#include <QPointer>

#include <optional>

namespace brisqa {

namespace {

// The company whose SAT cancels: read at the first cancellation of the run and kept.
const Company &cancellingCompany(const AppContext &context)
{
    static std::optional<Company> company;
    // When the store has no company, an empty one is kept, and later calls do not ask the store
    // again.
    if (!company)
        company = context.store.company().value_or(Company());
    return *company;
}

} // namespace

QCoro::Task<> cancelCfe(AppContext &context, Sale &sale, const QString &reason)
{
    sale.reasonForCancel = reason;
    sale.deletedAt = context.now();
    sale.cancelXml = QString();
    const Company &company = cancellingCompany(context);
    QString failure;
    QPointer<BusyCard> busy;
    try {
        std::unique_ptr<SatService> sat = context.satLibraryFolder.isEmpty()
            ? std::make_unique<SatService>(company.satModel.value_or(QString()), company, context.settings)
            : std::make_unique<SatService>(company.satModel.value_or(QString()), company, context.settings,
                                           context.satLibraryFolder);
        if (context.navigator)
            busy = BusyCard::show(context.navigator, QStringLiteral("Cancelando Cupom Fiscal..."));
        const SatAnswer answer = co_await sat->CancelarUltimaVenda(sale.accessKey.value_or(QString()));
        if (!answer.xml || answer.xml->isEmpty())
            failure = answer.mensagem().value_or(QStringLiteral("O SAT não devolveu o CF-e de cancelamento"));
        else
            sale.cancelXml = *answer.xml;
    } catch (const ServiceError &e) {
        failure = e.message();
    }
    // The card is taken down before the throw, so it closes on both outcomes. The pointer is null
    // when there was no navigator or the card was destroyed meanwhile.
    if (busy)
        busy->finish();
    if (!failure.isEmpty())
        throw ServiceError(QStringLiteral("Erro no cancelamento da ultima venda\n%1\nSatService::CancelarUltimaVenda").arg(failure));
    const IoService copies = context.fiscalCopiesFolder.isEmpty() ? IoService() : IoService(context.fiscalCopiesFolder);
    copies.write(IoService::cancelFileName(sale.id.value_or(0)), *sale.cancelXml);
}

} // namespace brisqa
