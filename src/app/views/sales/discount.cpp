/*
 * Builds the discount dialog, an amount field with its maximum, an optional reason line and two
 * buttons, and hands the result to the caller through callbacks. Each change of text or selection
 * in the amount field runs the range check, which stores its verdict and enables or disables the
 * apply button. Applying reads that stored verdict before it reads the field again, so the two
 * stay in step only while the field's signals remain connected.
 */
#include "views/sales/discount.h"

#include "widgets/dialog_frame.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "widgets/money_field.h"
#include "services/text_forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

DiscountDialog::DiscountDialog(std::function<void(Money)> onApply, std::function<void(Money)> onChange,
                               std::function<void(const QString &)> onReason, Money current, Money maximum,
                               const QString &reason, bool reasonShown, QWidget *parent)
    : QDialog(parent), m_onApply(std::move(onApply)), m_onChange(std::move(onChange)),
      m_onReason(std::move(onReason)), m_maximum(maximum)
{
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("Desconto"), 380, 14);
    m_amount = new MoneyField(QStringLiteral("R$ "), current.toAmountText(), this);
    layout->addWidget(m_amount);
    m_maximumLabel = new QLabel(QStringLiteral("Valor Máximo para Desconto: ") + maximum.toString(), this);
    m_maximumLabel->setObjectName(QStringLiteral("maximum"));
    layout->addWidget(m_maximumLabel);
    // Without a reason line m_reason stays nullptr, which reasonField() returns as is and apply()
    // turns into an empty reason.
    if (reasonShown) {
        m_reason = new QLineEdit(reason, this);
        m_reason->setObjectName(QStringLiteral("reason"));
        m_reason->setPlaceholderText(QStringLiteral("Motivo do desconto"));
        m_reason->setMinimumHeight(36);
        layout->addWidget(m_reason);
    }
    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("Fechar")}, {QStringLiteral("Aplicar"), QStringLiteral("apply"), "text", true}});
    // The buttons come back in the order of the list above: index 0 closes, index 1 applies.
    m_apply = row.buttons[1];
    layout->addLayout(row.layout);
    connect(row.buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &DiscountDialog::apply);
    connect(amountField(), &QLineEdit::textChanged, this, &DiscountDialog::validate);
    // Selecting text counts as a change too, so the discount already in place can be applied again
    // without retyping it.
    connect(amountField(), &QLineEdit::selectionChanged, this, &DiscountDialog::validate);
    setFocusProxy(m_amount);
    validate();
    // Valid stays false until the field first reports a change (its selection once shown).
    m_valid = false;
    m_apply->setEnabled(false);
}

DiscountDialog *DiscountDialog::open(Navigator *nav, std::function<void(Money)> onApply,
                                     std::function<void(Money)> onChange, std::function<void(const QString &)> onReason,
                                     Money current, Money maximum, const QString &reason, bool reasonShown)
{
    auto *dialog = new DiscountDialog(std::move(onApply), std::move(onChange), std::move(onReason), current, maximum,
                                      reason, reasonShown, nav->window());
    nav->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

QLineEdit *DiscountDialog::amountField() const
{
    return m_amount->lineEdit();
}

// Text that does not read as an amount becomes -1 cent, which fails the lower bound, so it needs
// no case of its own. With a maximum of 10,00, typing 10,00 passes and 10,01 does not.
void DiscountDialog::validate()
{
    // An empty field is no discount.
    const Money typed = m_amount->text().trimmed().isEmpty() ? Money() : m_amount->value().value_or(Money::fromCents(-1));
    m_valid = typed >= Money() && typed <= m_maximum;
    m_apply->setEnabled(m_valid);
}

void DiscountDialog::apply()
{
    // This method is public, so a disabled button alone would not keep an amount out of range from
    // being handed over.
    if (!m_valid)
        return;
    const Money v = m_amount->text().trimmed().isEmpty() ? Money() : m_amount->value().value_or(Money());
    const QString reason = m_reason ? m_reason->text() : QString();
    // The callbacks run while the dialog is still open, and an empty one is skipped.
    if (m_onApply)
        m_onApply(v);
    if (m_onChange)
        m_onChange(Money());
    if (m_onReason)
        m_onReason(reason);
    accept();
}

} // namespace brisqa
