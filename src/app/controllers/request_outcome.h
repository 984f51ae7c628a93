#pragma once

#include <QString>

namespace brisqa {

class Navigator;

// How a controller's request ended, shown over whatever is on top: the success card with
// `success` for `successDelayMs` (then the top route closes), or the "Erro" dialog with
// `failure` and "Fechar". Nothing when there is no navigator any more.
void showRequestOutcome(Navigator *navigator, bool ok, const QString &success, int successDelayMs, const QString &failure);

} // namespace brisqa
