/*
 * Asks for the current password and the new one twice, and hands a matching entry to the
 * controller. open() puts the dialog on the navigator; confirm() compares the two new texts,
 * starts the submission as a detached flow and closes the dialog without waiting for the result.
 */
#include "views/users/change_password_modal.h"

#include "widgets/dialog_frame.h"
#include "controllers/change_password_controller.h"
#include "shell/app_context.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

ChangePasswordModal::ChangePasswordModal(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_controller(new ChangePasswordController(context, this))
{
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("ALTERAR SENHA"), 360, 16);
    // Each call appends its field to the layout, so the order of the three calls below is the
    // order on screen.
    auto field = [&](const QString &label, const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setPlaceholderText(label);
        e->setAccessibleName(label);
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumHeight(40);
        layout->addWidget(e);
        return e;
    };
    m_current = field(QStringLiteral("Informe a senha atual"), QStringLiteral("current"));
    m_new = field(QStringLiteral("Informe a nova senha"), QStringLiteral("new"));
    m_confirm = field(QStringLiteral("Confirme a nova senha"), QStringLiteral("confirm"));
    // The buttons come back in the order given here, so index 0 is the cancel button and 1 the
    // confirm button in the connections below.
    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("Cancelar"), QStringLiteral("cancel")},
                                                       {QStringLiteral("Confirmar"), QStringLiteral("confirmButton")}});
    layout->addLayout(row.layout);
    connect(row.buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(row.buttons[1], &QPushButton::clicked, this, &ChangePasswordModal::confirm);
    m_current->setFocus();
    setFocusProxy(m_current);
}

ChangePasswordModal *ChangePasswordModal::open(AppContext &context)
{
    // The context must hold a navigator, as its window becomes the dialog's parent.
    auto *dialog = new ChangePasswordModal(context, context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

void ChangePasswordModal::confirm()
{
    // Both texts are copied into the closure, so the submission does not read the input fields
    // after the dialog has closed.
    if (m_new->text() == m_confirm->text())
        startDetachedFlow(m_context.navigator, m_controller,
                          [password = m_current->text(), newPassword = m_new->text()](ChangePasswordController *c) {
                              return c->submit(password, newPassword);
                          });
    accept();
}

} // namespace brisqa
