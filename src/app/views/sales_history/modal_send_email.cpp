/*
 * Collects an e-mail address and starts sending a sale's fiscal document to it. The base class
 * runs the dialog and calls deliver() once the field is not empty; deliver() then passes the
 * sale's id and the address to the controller in a detached flow. The domain buttons just edit the
 * field, so confirming stays a separate step.
 */
#include "views/sales_history/modal_send_email.h"

#include "controllers/sales_controller.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "shell/app_context.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace brisqa {

EmailSendModal::EmailSendModal(AppContext &context, qint64 saleId, QWidget *parent)
    : ValueEntryDialog(QStringLiteral("NFE VIA EMAIL"), QStringLiteral("Informe o e-mail para o envio"), QString(), parent),
      m_context(context), m_saleId(saleId), m_controller(new SalesController(context, this))
{
    setObjectName(QStringLiteral("emailSend"));
    setEmptyFieldText(QStringLiteral("Por favor, insira um e-mail válido"));
    field()->setPlaceholderText(QStringLiteral("Email"));
    QFont f = field()->font();
    f.setPointSize(16);
    field()->setFont(f);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // At most the first three configured domains get a button; with five configured the last two
    // are left out, and with none the row stays empty.
    for (const QString &domain : context.settings.emailDomains.mid(0, 3)) {
        auto *button = new QPushButton(domain, this);
        button->setObjectName(QStringLiteral("domain"));
        theme::setVariant(button, "outlined");
        // Otherwise Enter in the field could also press one of these buttons, as a dialog does
        // with auto-default buttons.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus); // the field keeps the focus for typing on
        connect(button, &QPushButton::clicked, this, [this, domain] { field()->setText(field()->text() + domain); });
        row->addWidget(button);
        m_domains << button;
    }
    addRowAboveButtons(row);
}

EmailSendModal *EmailSendModal::open(AppContext &context, qint64 saleId)
{
    auto *dialog = new EmailSendModal(context, saleId, context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

void EmailSendModal::deliver(const QString &email)
{
    if (!m_context.navigator)
        return;
    // Id and address are captured by value because the flow goes on after the dialog closes.
    startDetachedFlow(m_context.navigator, m_controller,
                      [id = m_saleId, email](SalesController *c) { return c->nfeEmail(id, email); });
}

} // namespace brisqa
