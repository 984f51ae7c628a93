/*
 * Asks for the cash amount a cashier starts with and then opens the cashier. The "Abrir" button
 * and Enter in the field both lead to confirm, which refuses a blank field, closes the dialog and
 * leaves the creation to a CashierController in a detached flow. The "Cancelar" button leads to
 * cancel, which either just closes the dialog or replaces the screens with the sales history, as
 * the caller's staysOnCancel decides.
 */
#include "views/sales/open_cash_modal.h"

#include "widgets/dialog_frame.h"
#include "controllers/cashier_controller.h"
#include "shell/app_context.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "views/home/home_page.h"
#include "widgets/money_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

OpenCashModal::OpenCashModal(AppContext &context, Then then, QWidget *parent)
    : QDialog(parent), m_context(context), m_then(std::move(then))
{
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("Abrir Caixa"), 380, 10);
    layout->addSpacing(6);
    auto *label = new QLabel(QStringLiteral("Valor em dinheiro"), this);
    label->setObjectName(QStringLiteral("label"));
    layout->addWidget(label);
    m_amount = new MoneyField(QStringLiteral("R$ "), QStringLiteral("0,00"), this);
    m_amount->lineEdit()->setAccessibleName(label->text());
    label->setBuddy(m_amount->lineEdit());
    layout->addWidget(m_amount);
    m_error = new QLabel(QStringLiteral("Este campo é obrigatório."), this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setStyleSheet(QStringLiteral("color: #B00020;"));
    m_error->hide();
    layout->addWidget(m_error);
    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("Cancelar"), QStringLiteral("cancel")},
                                                       {QStringLiteral("Abrir"), QStringLiteral("open")}});
    layout->addLayout(row.layout);
    connect(row.buttons[0], &QPushButton::clicked, this, &OpenCashModal::cancel);
    connect(row.buttons[1], &QPushButton::clicked, this, &OpenCashModal::confirm);
    connect(m_amount->lineEdit(), &QLineEdit::returnPressed, this, &OpenCashModal::confirm);
    // The error goes as soon as something is typed; it comes back only through confirm.
    connect(m_amount->lineEdit(), &QLineEdit::textChanged, m_error, [this] {
        if (!m_amount->text().isEmpty())
            m_error->hide();
    });
    setFocusProxy(m_amount);
}

OpenCashModal *OpenCashModal::open(AppContext &context, Then then)
{
    auto *dialog = new OpenCashModal(context, std::move(then), context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Stays);
    return dialog;
}

void OpenCashModal::confirm()
{
    // Blanks count as empty. This test is on the text, not on the value, so a typed 0,00 passes.
    if (m_amount->text().trimmed().isEmpty()) {
        m_error->show();
        return;
    }
    // The amount is read before the dialog closes, and the flow below captures it by value. Text
    // that gives no value becomes a default Money.
    const Money amount = m_amount->value().value_or(Money());
    accept();
    // The flow outlives this dialog: it takes its own copy of what follows the opening.
    startDetachedFlow(m_context.navigator, new CashierController(m_context),
                      [amount, opened = m_then.opened](CashierController *controller) {
                          return controller->create(amount, opened);
                      });
}

void OpenCashModal::cancel()
{
    // The first test matters: calling an empty std::function throws. Without a staysOnCancel, or
    // when it answers false, the sales history follows.
    if (m_then.staysOnCancel && m_then.staysOnCancel()) {
        reject();
        return;
    }
    Navigator *nav = m_context.navigator;
    nav->replaceAll(new HomePage(m_context, HomeScreen::SalesHistory));
}

} // namespace brisqa
