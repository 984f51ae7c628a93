/*
 * Asks for confirmation and then runs the reopening as a detached flow, which can outlast the
 * dialog. confirm() raises m_running and starts the flow; reopen() waits for the controller and
 * lowers the flag again if the dialog is still there. The flag is what keeps a second press from
 * starting a second request.
 */
#include "views/cashier/reopen_cashier_modal.h"

#include "controllers/cashier_controller.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "shell/app_context.h"
#include "widgets/dialog_frame.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// The reopening, and the dialog that asked for it ready for another press once it failed.
QCoro::Task<bool> reopen(CashierController *controller, QPointer<ReopenCashierModal> dialog, bool *running)
{
    // `running` points into the dialog, so it may be written only after the QPointer shows that
    // the dialog survived the wait. The result goes back to the flow either way.
    const bool ok = co_await controller->reopenCashier();
    if (dialog)
        *running = false;
    co_return ok;
}

} // namespace

ReopenCashierModal::ReopenCashierModal(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("reopenCashier"));
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("REABRIR CAIXA"), 380, 12);
    auto *question = new QLabel(QStringLiteral("Deseja realmente reabrir o caixa?"), this);
    question->setObjectName(QStringLiteral("question"));
    layout->addWidget(question);
    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("CANCELAR"), QStringLiteral("cancel")},
                                                       {QStringLiteral("Confirmar"), QStringLiteral("confirm"), "raised"}});
    layout->addLayout(row.layout);
    connect(row.buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(row.buttons[1], &QPushButton::clicked, this, &ReopenCashierModal::confirm);
}

ReopenCashierModal *ReopenCashierModal::open(AppContext &context)
{
    // The navigator is used unchecked here, so the context must have one before this is called.
    auto *dialog = new ReopenCashierModal(context, context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

void ReopenCashierModal::confirm()
{
    if (m_running)
        return;
    // Set before the flow starts, so that the flag is already up whenever reopen() comes to clear
    // it.
    m_running = true;
    QPointer<ReopenCashierModal> self(this);
    bool *running = &m_running;
    startDetachedFlow(m_context.navigator, new CashierController(m_context),
                      [self, running](CashierController *c) { return reopen(c, self, running); });
}

} // namespace brisqa
