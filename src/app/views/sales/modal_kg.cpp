/*
 * Asks for a weight in the shared value entry dialog, filling the field with a starting weight and
 * passing the confirmed one on as a number. One reading function serves both the refusal message
 * and the delivery, so the two agree on what counts as a weight.
 */
#include "views/sales/modal_kg.h"

#include "routes/navigator.h"
#include "widgets/number_formatter.h"
#include "services/text_forms.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace brisqa {

KgModal::KgModal(double initialWeight, std::function<void(double)> onConfirm, QWidget *parent)
    : ValueEntryDialog(QStringLiteral("Balança"), QStringLiteral("Informe o peso da balança"), QStringLiteral("KG"), parent),
      m_onConfirm(std::move(onConfirm))
{
    CustomNumberTextInputFormatter::attach(field(), CustomNumberTextInputFormatter::Variant::Weight);
    field()->setInputMethodHints(field()->inputMethodHints() | Qt::ImhFormattedNumbersOnly);
    field()->setText(initialText(initialWeight));
}

KgModal *KgModal::open(Navigator *nav, double initialWeight, std::function<void(double)> onConfirm)
{
    auto *dialog = new KgModal(initialWeight, std::move(onConfirm), nav->window());
    nav->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

QString KgModal::initialText(double weight)
{
    return text::shortestDecimal(weight).replace(QLatin1Char('.'), QLatin1Char(','));
}

std::optional<double> KgModal::readWeight(const QString &text)
{
    const std::optional<double> weight = text::parseAmount(text);
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // weights.
    if (!weight || !(*weight > 0))
        return std::nullopt;
    return weight;
}

// An empty string means the text is accepted; anything else is the message to show.
QString KgModal::refusal(const QString &text) const
{
    return readWeight(text) ? QString() : nonPositiveText();
}

void KgModal::deliver(const QString &text)
{
    const std::optional<double> weight = readWeight(text);
    if (weight && m_onConfirm)
        m_onConfirm(*weight);
}

void KgModal::showEvent(QShowEvent *e)
{
    ValueEntryDialog::showEvent(e);
    // A dialog can be shown more than once; only the first time selects the text, so a weight
    // typed since then is not marked for overwriting.
    if (m_shown)
        return;
    m_shown = true;
    // Once drawn, select the whole initial weight so that typing replaces it.
    QPointer<QLineEdit> edit(field());
    // A zero delay runs the selection once control is back in the event loop, after the pending
    // show handling.
    QTimer::singleShot(0, this, [edit] {
        if (edit)
            edit->selectAll();
    });
}

} // namespace brisqa
