/*
 * Dialog for changing a cashier's start amount, built on ValueEntryDialog. It supplies the first
 * text, the test that refuses an entry and the step that sends it. Both the test and the sending
 * read the text with Money::fromTyped, so they agree on what counts as an amount.
 */
#include "views/cashier/edit_modal.h"

#include "controllers/cashier_controller.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "shell/app_context.h"
#include "widgets/number_formatter.h"

#include <QLineEdit>

namespace brisqa {

EditModal::EditModal(AppContext &context, const QString &startAmount, qint64 cashierId, QWidget *parent)
    : ValueEntryDialog(QStringLiteral("Alterar Valor de Abertura"), QString(), QString(), parent), m_context(context),
      m_cashierId(cashierId)
{
    setObjectName(QStringLiteral("editModal"));
    setPrefix(QStringLiteral("R$"));
    field()->setAccessibleName(QStringLiteral("Valor de abertura"));
    field()->setText(initialText(startAmount));
    CustomNumberTextInputFormatter::attach(field(), CustomNumberTextInputFormatter::Variant::Money);
}

EditModal *EditModal::open(AppContext &context, const QString &startAmount, qint64 cashierId)
{
    auto *dialog = new EditModal(context, startAmount, cashierId, context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

QString EditModal::initialText(const QString &startAmount)
{
    const std::optional<Money> amount = Money::fromDecimalText(startAmount);
    if (!amount)
        return {};
    // Swaps the decimal point for the comma used in typed amounts: "12.50" becomes 12.5 and then
    // "12,5".
    return amount->toShortestDecimalText().replace(QLatin1Char('.'), QLatin1Char(','));
}

QString EditModal::refusal(const QString &text) const
{
    // An empty result means the text is accepted; otherwise it is the message for an empty field.
    return Money::fromTyped(text) ? QString() : emptyFieldText();
}

void EditModal::deliver(const QString &text)
{
    if (m_sent)
        return;
    m_sent = true;
    // Dereferenced without a test, so this method must only be given text that refusal has
    // accepted.
    const Money amount = *Money::fromTyped(text);
    const qint64 id = m_cashierId;
    startDetachedFlow(m_context.navigator, new CashierController(m_context),
                      [id, amount](CashierController *c) { return c->newStartAmount(id, amount); });
}

} // namespace brisqa
