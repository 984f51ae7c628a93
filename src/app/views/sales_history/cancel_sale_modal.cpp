/*
 * Asks for a reason and hands it to a callback; the dialog itself neither closes on confirming nor
 * touches the sale. openFor() supplies the callback that does the work: it notifies the caller,
 * takes the dialogs down and starts the cancellation in a controller of its own. Enter reaches
 * confirm() through an event filter, because a multi-line field would otherwise take the key as a
 * line break.
 */
#include "views/sales_history/cancel_sale_modal.h"

#include "controllers/sales_controller.h"
#include "models/sale.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "shell/app_context.h"
#include "widgets/dialog_frame.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

CancelSaleModal::CancelSaleModal(std::function<void(const QString &)> onConfirmed, QWidget *parent)
    : QDialog(parent), m_onConfirmed(std::move(onConfirmed))
{
    setObjectName(QStringLiteral("cancelSale"));
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("CANCELAR VENDA"), 460, 10);
    auto *caption = new QLabel(QStringLiteral("Motivo do cancelamento:"), this);
    caption->setObjectName(QStringLiteral("caption"));
    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("reason"));
    m_reason->setAccessibleName(caption->text());
    // Tab moves on to the buttons instead of putting a tab character into the reason.
    m_reason->setTabChangesFocus(true);
    // Four lines high.
    const QFontMetrics fm(m_reason->font());
    // Text lines plus the document margin above and below, and 4 pixels more: with a line spacing
    // of 18 and a margin of 4 this gives 72 + 8 + 4 = 84.
    m_reason->setFixedHeight(fm.lineSpacing() * 4 + 2 * int(m_reason->document()->documentMargin()) + 4);
    m_reason->installEventFilter(this);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setStyleSheet(QStringLiteral("color: #B00020;"));
    // One line of height is reserved from the start, so a refusal does not shift the buttons.
    m_error->setMinimumHeight(m_error->fontMetrics().height());

    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("CANCELAR"), QStringLiteral("close")},
                                                       {QStringLiteral("CONFIRMAR"), QStringLiteral("confirm")}});
    connect(row.buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(row.buttons[1], &QPushButton::clicked, this, &CancelSaleModal::confirm);

    layout->addWidget(caption);
    layout->addWidget(m_reason);
    layout->addWidget(m_error);
    layout->addLayout(row.layout);
    m_reason->setFocus();
    setFocusProxy(m_reason);
}

CancelSaleModal *CancelSaleModal::openFor(AppContext &context, const Sale &sale, std::function<void()> confirmed)
{
    Navigator *nav = context.navigator;
    if (!nav)
        return nullptr;
    // The callback keeps a reference to the context, which must therefore outlive the dialog, but
    // its own copy of the sale, so the caller's list may change meanwhile.
    AppContext &ctx = context;
    auto *dialog = new CancelSaleModal([&ctx, sale, confirmed = std::move(confirmed)](const QString &reason) {
        // The caller is told before the dialogs go and before the service has answered, so this
        // means "reason confirmed", not "sale cancelled".
        if (confirmed)
            confirmed();
        Navigator *nav = ctx.navigator;
        // Every dialog goes first, so that whatever the cancellation shows stays on screen.
        nav->popUntilFirst();
        startDetachedFlow(nav, new SalesController(ctx),
                          [sale, reason](SalesController *c) { return c->cancelSale(sale, reason); });
    }, nav->window());
    nav->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

QString CancelSaleModal::errorText() const
{
    return m_error->text();
}

QString CancelSaleModal::refusal(const QString &reason)
{
    // Trimming serves the check alone: "   " is refused, while " erro " passes and is handed on
    // with its blanks.
    return reason.trimmed().isEmpty() ? QStringLiteral("Insira um motivo de cancelamento.") : QString();
}

void CancelSaleModal::confirm()
{
    const QString reason = m_reason->toPlainText();
    const QString refused = refusal(reason);
    // Set in both cases, so an accepted reason also clears the message of an earlier refusal.
    m_error->setText(refused);
    if (refused.isEmpty() && m_onConfirmed)
        m_onConfirmed(reason);
}

bool CancelSaleModal::eventFilter(QObject *watched, QEvent *event)
{
    // Enter confirms; Shift+Enter still breaks the line.
    if (watched == m_reason && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            confirm();
            // Reporting the key as handled keeps the field from adding a line break to the reason.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace brisqa
