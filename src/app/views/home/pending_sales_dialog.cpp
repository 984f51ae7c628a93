/*
 * Shows the queue of unsent sales in two places: a button with their count, and a dialog that
 * lists them and can start a sending round. Both read the queue again from PendingSales whenever
 * it signals a change, so neither has to be told what changed. The button opens the dialog through
 * the navigator.
 */
#include "views/home/pending_sales_dialog.h"

#include "routes/navigator.h"
#include "services/pending_sales.h"
#include "shell/app_context.h"
#include "widgets/dialog_frame.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// Refusal is tested first, so a refused sale reads "recusada" even if it already has a saleId.
QString stateText(const QueuedSale &sale)
{
    if (sale.state == QueuedSale::State::Refused)
        return QStringLiteral("recusada");
    return sale.saleId ? QStringLiteral("enviada") : QStringLiteral("aguardando");
}

} // namespace

PendingSalesBadge::PendingSalesBadge(AppContext &context, QWidget *parent) : QPushButton(parent), m_context(context)
{
    setObjectName(QStringLiteral("pendingSales"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { color: #FFD54F; font-size: 14px; font-weight: bold; background: transparent;"
                                 " border: none; padding: 0 4px; }"));
    // Without the service there is nothing to follow: refresh() then counts 0 and the badge stays
    // hidden.
    if (PendingSales *sales = context.pendingSales)
        connect(sales, &PendingSales::changed, this, &PendingSalesBadge::refresh);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_context.pendingSales && m_context.navigator)
            PendingSalesDialog::show(m_context.navigator, *m_context.pendingSales);
    });
    refresh();
}

void PendingSalesBadge::refresh()
{
    const int n = m_context.pendingSales ? m_context.pendingSales->count() : 0;
    const QString label = QStringLiteral("Pendentes: %1").arg(n);
    setText(label);
    setAccessibleName(label);
    setVisible(n > 0);
}

PendingSalesDialog::PendingSalesDialog(PendingSales &sales, QWidget *parent) : QDialog(parent), m_sales(sales)
{
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("Vendas pendentes"), 640, 12);
    // The four columns are filled by position in refresh(), so the titles here and the cells there
    // must keep the same order.
    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("pendingTable"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Hora"), QStringLiteral("Total"), QStringLiteral("Situação"), QStringLiteral("Último erro")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumHeight(220);
    layout->addWidget(m_table);
    const DialogButtonRow row = dialogButtonRow(
        this, {{QStringLiteral("FECHAR"), QStringLiteral("close")}, {QStringLiteral("Enviar agora"), QStringLiteral("send"), "outlined", true}});
    // The buttons come back in the order they were listed, so index 1 is "Enviar agora".
    m_send = row.buttons[1];
    connect(row.buttons[0], &QPushButton::clicked, this, &QDialog::accept);
    connect(m_send, &QPushButton::clicked, this, [this] {
        m_sales.sendNow();
        refresh(); // disabled while the round runs
    });
    layout->addLayout(row.layout);
    connect(&m_sales, &PendingSales::changed, this, &PendingSalesDialog::refresh);
    // The send button depends on isSending() as well as on the queue, so the end of a round is
    // followed too; it may come without a change in the queue.
    connect(&m_sales, &PendingSales::roundEnded, this, &PendingSalesDialog::refresh);
    refresh();
}

// nav is used at once for its window, which becomes the dialog's parent, so it must not be null.
PendingSalesDialog *PendingSalesDialog::show(Navigator *nav, PendingSales &sales)
{
    auto *dialog = new PendingSalesDialog(sales, nav->window());
    nav->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

void PendingSalesDialog::refresh()
{
    const QList<QueuedSale> all = m_sales.sales();
    // Cuts the surplus rows when the queue has shrunk; the rows that stay get new items below.
    m_table->setRowCount(int(all.size()));
    for (int i = 0; i < all.size(); ++i) {
        const QueuedSale &s = all.at(i);
        const QStringList cells{s.queuedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")), s.total.toString(), stateText(s),
                                s.lastError};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // refreshes do not pile up items.
            m_table->setItem(i, c, item);
        }
    }
    m_send->setEnabled(!m_sales.isSending() && !all.isEmpty());
}

} // namespace brisqa
