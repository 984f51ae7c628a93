#include "views/users/change_password_modal.h"

#include "widgets/dialog_frame.h"
#include "controllers/change_password_controller.h"
#include "shell/app_context.h"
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
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto *ok = new QPushButton(QStringLiteral("Confirmar"), this);
    ok->setObjectName(QStringLiteral("confirmButton"));
    for (QPushButton *b : {cancel, ok}) {
        b->setAutoDefault(false);
        theme::setVariant(b, "text");
        row->addWidget(b);
    }
    layout->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &ChangePasswordModal::confirm);
    m_current->setFocus();
    setFocusProxy(m_current);
}

ChangePasswordModal *ChangePasswordModal::open(AppContext &context)
{
    auto *dialog = new ChangePasswordModal(context, context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

void ChangePasswordModal::confirm()
{
    if (m_new->text() == m_confirm->text())
        ChangePasswordController::submit(m_context, m_current->text(), m_new->text());
    accept();
}

} // namespace brisqa
