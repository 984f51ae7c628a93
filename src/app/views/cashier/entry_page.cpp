/*
 * Dialog listing the entries of one cashier, with buttons that open the dialogs for posting new
 * ones. The constructor builds an empty table and then starts a coroutine that fetches the entries
 * and passes them to setEntries, the one place that fills the rows. The page may be closed while
 * the request is running, so the coroutine holds it through a QPointer. Withdrawals and top-ups
 * share one dialog and differ in the id and name given to it.
 */
#include "views/cashier/entry_page.h"

#include "models/money.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "services/session_store.h"
#include "shell/app_context.h"
#include "views/cashier/cost_modal.h"
#include "views/cashier/sangria_modal.h"
#include "widgets/dialog_frame.h"
#include "widgets/paged_table.h"

#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brisqa {

EntryPage::EntryPage(AppContext &context, qint64 cashierId, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("entryPage"));
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("LANÇAMENTOS DO CAIXA ATUAL"), 900, 10);
    // The six columns are matched by position with the labels below and with the cells built in
    // setEntries, so the three have to change together.
    m_table = new QTableWidget(0, 6, this);
    m_table->setObjectName(QStringLiteral("entries"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Horario"), QStringLiteral("Categoria"), QStringLiteral("Valor"),
                                        QStringLiteral("Forma de Pgto."), QStringLiteral("Operador"),
                                        QStringLiteral("Descrição")});
    applyPlainTableStyle(m_table);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setDefaultSectionSize(36);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setMinimumHeight(300);
    layout->addWidget(m_table, 1);

    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("Lançar Despesa"), QStringLiteral("cost"), "outlined"},
                                                       {QStringLiteral("Realizar Sangria"), QStringLiteral("pickup"), "outlined"},
                                                       {QStringLiteral("Realizar Complemento"), QStringLiteral("complement"), "outlined"},
                                                       {QStringLiteral("Fechar"), QStringLiteral("close")}});
    layout->addLayout(row.layout);
    connect(row.buttons[0], &QPushButton::clicked, this, &EntryPage::openCost);
    connect(row.buttons[1], &QPushButton::clicked, this, &EntryPage::openPickup);
    connect(row.buttons[2], &QPushButton::clicked, this, &EntryPage::openComplement);
    connect(row.buttons[3], &QPushButton::clicked, this, &QDialog::reject);

    // The lambda captures nothing and takes what it needs as parameters. Parameters live in the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement, before the request is answered. The service is held by reference, so it must
    // outlive the request.
    [](QPointer<EntryPage> self, ApiService &api, qint64 id) -> QCoro::Task<> {
        QList<EntriesCashier> entries;
        try {
            // On a ServiceError the list stays empty and is still passed on, so entriesLoaded is
            // emitted after a failed load too.
            entries = co_await api.getEntries(id);
        } catch (const ServiceError &e) {
            qWarning("Error fetching entries: %s", e.what());
        }
        // The pointer becomes null if the page was destroyed during the wait; the entries are then
        // dropped.
        if (self)
            self->setEntries(std::move(entries));
    }(this, context.api, cashierId);
}

EntryPage *EntryPage::open(AppContext &context, qint64 cashierId)
{
    auto *dialog = new EntryPage(context, cashierId, context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

void EntryPage::setEntries(QList<EntriesCashier> entries)
{
    m_entries = std::move(entries);
    // Sets the row count to fit the new list, which also removes surplus rows left by a longer
    // earlier one.
    m_table->setRowCount(int(m_entries.size()));
    for (int row = 0; row < m_entries.size(); ++row) {
        const EntriesCashier &e = m_entries.at(row);
        const QStringList cells{
            e.createdAt.toString(QStringLiteral("HH:mm")),
            e.categoryName,
            // The amount as the service's shortest decimal: 50 is "R$50.0".
            QStringLiteral("R$") + Money::fromDouble(e.amount).toShortestDecimalText(),
            e.paymentMethodName,
            e.chargedBy.value_or(QString()),
            e.description,
        };
        // The table takes ownership of each item and deletes the one it replaces, so filling the
        // table again leaks nothing.
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    emit entriesLoaded();
}

QPushButton *EntryPage::button(const QString &text) const
{
    // Compares the whole text exactly and returns the first match, or nullptr when no button
    // carries that text.
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void EntryPage::openCost()
{
    CostModal::open(m_context);
}

void EntryPage::openPickup()
{
    // An id missing from the session is passed on as 0, and the dialog opens all the same.
    SangriaModal::open(m_context, m_context.store.pickupId().value_or(0), QStringLiteral("Sangria"));
}

void EntryPage::openComplement()
{
    SangriaModal::open(m_context, m_context.store.complementId().value_or(0), QStringLiteral("Complemento"));
}

} // namespace brisqa
