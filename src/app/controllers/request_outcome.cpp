/*
 * Turns a request's result into one of two dialogs, and accepts a null navigator so that callers
 * need not check theirs after a wait.
 */
#include "controllers/request_outcome.h"

#include "routes/navigator.h"
#include "widgets/message_dialog.h"

namespace brisqa {

void showRequestOutcome(Navigator *navigator, bool ok, const QString &success, int successDelayMs, const QString &failure)
{
    if (!navigator)
        return;
    if (ok)
        SuccessCard::show(navigator, success, successDelayMs);
    else
        MessageDialog::show(navigator, QStringLiteral("Erro"), failure, QStringLiteral("Fechar"));
}

} // namespace brisqa
