/*
 * Dialog for closing the open cashier with a note and a deposit. The closing amount is given by
 * the caller and is not shown for editing. As soon as the form is built, check asks the service
 * for the open cashier, and confirm does nothing until that answer has brought an id. Confirming
 * then copies the values into a detached flow and closes the dialog.
 */
#include "views/cashier/fechar_caixa_modal.h"

#include "controllers/cashier_controller.h"
#include "routes/async_apply.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "widgets/dialog_frame.h"
#include "widgets/money_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

FecharCaixaModal::FecharCaixaModal(AppContext &context, Money closingAmount, QWidget *parent)
    : QDialog(parent), m_context(context), m_closing(closingAmount)
{
    setObjectName(QStringLiteral("fecharCaixa"));
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("FECHAR CAIXA"), 460, 8);
    // Adds the label and then its input to the layout, so the calls below set the order on screen.
    auto caption = [this, layout](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, this);
        label->setBuddy(buddy);
        layout->addWidget(label);
        layout->addWidget(buddy);
    };
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setAccessibleName(QStringLiteral("Observações"));
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 4 + 16);
    m_deposit = new MoneyField(QStringLiteral("R$ "), QString(), this);
    m_deposit->lineEdit()->setAccessibleName(QStringLiteral("Depósito"));
    layout->addSpacing(4);
    caption(QStringLiteral("Observações"), m_notes);
    caption(QStringLiteral("Depósito"), m_deposit);
    layout->addSpacing(8);
    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("Fechar"), QStringLiteral("close")},
                                                       {QStringLiteral("Confirmar"), QStringLiteral("confirm"), "raised"}});
    layout->addLayout(row.layout);
    connect(row.buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(row.buttons[1], &QPushButton::clicked, this, &FecharCaixaModal::confirm);
    // Return in the deposit field confirms as the button does; m_sent keeps the two routes from
    // sending twice.
    connect(m_deposit->lineEdit(), &QLineEdit::returnPressed, this, &FecharCaixaModal::confirm);
    setFocusProxy(m_deposit);
    check();
}

FecharCaixaModal *FecharCaixaModal::open(AppContext &context, Money closingAmount)
{
    auto *dialog = new FecharCaixaModal(context, closingAmount, context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

void FecharCaixaModal::check()
{
    applyWhenLoaded<QList<CheckCashier>>(this, m_context.api.checkCashier(), [this](QList<CheckCashier> found) {
        // The id serves only as proof that a cashier is open: confirm tests that it is there but
        // does not send it. The signal below follows any answer, including an empty one.
        if (!found.isEmpty() && found.first().id)
            m_checkedId = found.first().id;
        emit checked();
    }, "Error checking the open cashier");
}

Money FecharCaixaModal::depositOf(const QString &typed)
{
    // Blank text and text that cannot be read both count as a deposit of zero, so the deposit does
    // not hold up the closing.
    return typed.trimmed().isEmpty() ? Money() : Money::fromTyped(typed).value_or(Money());
}

void FecharCaixaModal::confirm()
{
    // A press before the check has answered is dropped without setting m_sent, so a later press
    // still works.
    if (m_sent || !m_checkedId)
        return;
    m_sent = true;
    const Money deposit = depositOf(m_deposit->text());
    // Copied into a local so that the flow's lambda captures the amount itself and not the dialog,
    // which closes below.
    const Money closing = m_closing;
    const QString note = m_notes->toPlainText().trimmed();
    startDetachedFlow(m_context.navigator, new CashierController(m_context),
                      [deposit, closing, note](CashierController *c) { return c->closeCashier(deposit, closing, note); });
    accept();
}

} // namespace brisqa
