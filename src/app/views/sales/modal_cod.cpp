/*
 * Asks for a barcode in the shared value entry dialog and passes the confirmed text unchanged to
 * the caller's callback.
 */
#include "views/sales/modal_cod.h"

#include "views/sales/barcode_listener.h"

#include <QLineEdit>

#include "routes/navigator.h"

namespace brisqa {

CodModal::CodModal(std::function<void(const QString &)> onConfirm, QWidget *parent)
    : ValueEntryDialog(QStringLiteral("Código de Barras"), QStringLiteral("Informe o código de barras do produto"),
                       QString(), parent),
      m_onConfirm(std::move(onConfirm))
{
    // The property is set on the entry field itself, under the key that BarcodeListener defines.
    field()->setProperty(BarcodeListener::takesCodesItself, true);
}

CodModal *CodModal::open(Navigator *nav, std::function<void(const QString &)> onConfirm)
{
    auto *dialog = new CodModal(std::move(onConfirm), nav->window());
    nav->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

// Without a callback the text is dropped; calling an empty std::function would throw.
void CodModal::deliver(const QString &text)
{
    if (m_onConfirm)
        m_onConfirm(text);
}

} // namespace brisqa
