/*
 * Takes an amount of cash and posts it as an entry under the category given when the dialog was
 * opened. The button and Enter both lead to realize(), which checks the amount, starts the posting
 * as a detached flow and then closes the dialogs without waiting for the result. What the flow
 * needs is therefore copied into it.
 */
#include "views/cashier/sangria_modal.h"

#include "controllers/entry_controller.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "shell/app_context.h"
#include "widgets/dialog_frame.h"
#include "widgets/money_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

SangriaModal::SangriaModal(AppContext &context, qint64 categoryId, const QString &label, QWidget *parent)
    : QDialog(parent), m_context(context), m_categoryId(categoryId)
{
    setObjectName(QStringLiteral("sangriaModal"));
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("Realizar ") + label, 380, 10);
    auto *caption = new QLabel(QStringLiteral("Valor em dinheiro"), this);
    m_amount = new MoneyField(QString(), QString(), this);
    m_amount->lineEdit()->setAccessibleName(caption->text());
    caption->setBuddy(m_amount->lineEdit());
    layout->addWidget(caption);
    layout->addWidget(m_amount);
    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("Fechar"), QStringLiteral("close")},
                                                       {QStringLiteral("Realizar"), QStringLiteral("realize"), "raised"}});
    layout->addLayout(row.layout);
    connect(row.buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(row.buttons[1], &QPushButton::clicked, this, &SangriaModal::realize);
    connect(m_amount->lineEdit(), &QLineEdit::returnPressed, this, &SangriaModal::realize);
    // Giving the dialog focus puts the cursor in the amount field, so typing can start at once.
    setFocusProxy(m_amount);
}

SangriaModal *SangriaModal::open(AppContext &context, qint64 categoryId, const QString &label)
{
    auto *dialog = new SangriaModal(context, categoryId, label, context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

void SangriaModal::realize()
{
    const std::optional<Money> amount = m_amount->value();
    // An unreadable amount leaves m_sent alone, so the user can correct it and try again. Once a
    // posting has started the flag stays set, and a further Enter or press cannot post the amount
    // twice.
    if (m_sent || !amount)
        return;
    m_sent = true;
    // The category and the amount are captured by value because the flow may still be running when
    // this dialog is gone; capturing `this` would leave it with a dangling pointer.
    const qint64 category = m_categoryId;
    Navigator *nav = m_context.navigator;
    startDetachedFlow(nav, new EntriesController(m_context),
                      [category, amount = *amount](EntriesController *c) { return c->create(category, QString(), amount); });
    // Comes last, after the flow has been started, because it closes this dialog too.
    nav->popUntilFirst();
}

} // namespace brisqa
