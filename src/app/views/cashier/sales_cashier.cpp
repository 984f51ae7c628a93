/*
 * Shows a list of sales as a table and offers the actions each sale allows. The dialog owns its
 * copy of the list, and a table row has the same index as its sale in m_sales; the button handlers
 * depend on this, since they carry just the row number. fillRow() draws a row from its sale, both
 * when the table is built and again after a cancellation has changed the status in the copy.
 * Changing a sale therefore means updating m_sales first and then refilling its row.
 */
#include "views/cashier/sales_cashier.h"

#include "routes/navigator.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "widgets/status_label.h"
#include "views/sales_history/cancel_sale_modal.h"
#include "views/sales_history/modal_send_email.h"
#include "views/sales_history/sale_info.h"
#include "views/sales_history/sale_texts.h"
#include "widgets/dialog_frame.h"
#include "widgets/icons.h"
#include "widgets/paged_table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

const QString kDeleted = QStringLiteral("DELETED");
// The order must match the header labels set in the constructor. ColumnCount comes last so that
// its value, 9, is the number of columns.
enum Column { Id, Day, Time, Status, Customer, Salesman, Discount, Total, Actions, ColumnCount };

} // namespace

// The list is moved into m_sales before the table is sized from it. Sorting or removing table rows
// would break the link between row and sale that the action buttons rely on.
SalesCashier::SalesCashier(AppContext &context, QList<Sale> sales, QWidget *parent)
    : QDialog(parent), m_context(context), m_sales(std::move(sales))
{
    setObjectName(QStringLiteral("salesCashier"));
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("VENDAS DO CAIXA ATUAL"), 900, 10);
    setMaximumHeight(600);
    m_table = new QTableWidget(int(m_sales.size()), ColumnCount, this);
    m_table->setObjectName(QStringLiteral("sales"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Data"), QStringLiteral("Horário"),
                                        QStringLiteral("Status"), QStringLiteral("Cliente"),
                                        QStringLiteral("Profissional/Vendedor"), QStringLiteral("Desconto"),
                                        QStringLiteral("Total"), QStringLiteral("Ações")});
    applyPlainTableStyle(m_table);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalHeader()->setDefaultSectionSize(40);
    QHeaderView *header = m_table->horizontalHeader();
    // The call for the whole header has to come first, because it would overwrite the customer
    // column's own mode. That column takes the spare width, and the last section is kept from
    // stretching so that the actions stay as wide as their buttons.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(Customer, QHeaderView::Stretch);
    header->setStretchLastSection(false);
    for (int row = 0; row < m_sales.size(); ++row)
        fillRow(row);
    layout->addWidget(m_table, 1);
    const DialogButtonRow buttons = dialogButtonRow(this, {{QStringLiteral("FECHAR"), QStringLiteral("close")}});
    layout->addLayout(buttons.layout);
    connect(buttons.buttons[0], &QPushButton::clicked, this, &QDialog::reject);
}

SalesCashier *SalesCashier::open(AppContext &context, QList<Sale> sales)
{
    auto *dialog = new SalesCashier(context, std::move(sales), context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

// Two statuses count as a completed sale and one as cancelled. Any other gives empty text, and
// fillRow() then puts no label in the cell.
QString SalesCashier::statusText(const Sale &sale)
{
    if (sale.status == QLatin1String("DONE") || sale.status == QLatin1String("ISSUED"))
        return QStringLiteral("REALIZADA");
    if (sale.status == kDeleted)
        return QStringLiteral("CANCELADA");
    return {};
}

// May be called again for a row that is already filled: setting an item or a cell widget replaces
// the one before it, so nothing piles up.
void SalesCashier::fillRow(int row)
{
    const Sale &sale = m_sales.at(row);
    auto text = [this, row](int column, const QString &value) {
        auto *item = new QTableWidgetItem(value);
        item->setData(Qt::AccessibleTextRole, value);
        m_table->setItem(row, column, item);
    };
    text(Id, sale.id ? QString::number(*sale.id) : QString());
    text(Day, sale.createdAt ? sale.createdAt->toString(QStringLiteral("dd/MM")) : QString());
    text(Time, sale.createdAt ? sale.createdAt->toString(QStringLiteral("HH:mm")) : QString());
    const QString status = statusText(sale);
    // The colour is decided by the deleted status alone; the other statuses that have a text are
    // shown in green. A null widget leaves the cell without a label, which statusOf() reports as
    // empty text.
    m_table->setCellWidget(row, Status, status.isEmpty() ? nullptr
                                                          : statusLabel(status, sale.status == kDeleted ? StatusColour::Red
                                                                                                         : StatusColour::Green));
    text(Customer, sale.customerName.isEmpty() ? QStringLiteral("VENDA BALCÃO") : sale.customerName);
    text(Salesman, sale.salesman ? sale.salesman->value(QLatin1String("name")).toString() : QString());
    text(Discount, QStringLiteral("R$") + saleText::amount(sale.discount));
    text(Total, QStringLiteral("R$") + saleText::amount(sale.total));

    auto *cell = new QWidget;
    auto *h = new QHBoxLayout(cell);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    auto add = [cell, h](const char *name, icons::Kind kind, const QColor &colour, const QString &tip) {
        auto *button = new QToolButton(cell);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(icons::icon(kind, colour));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        h->addWidget(button);
        return button;
    };
    // Any sale that is not deleted can be cancelled, including one whose status has no label.
    // Refilling the row after a cancellation leaves this button out.
    if (sale.status != kDeleted)
        connect(add("cancel", icons::Kind::Close, Qt::red, QStringLiteral("Cancelar venda")), &QToolButton::clicked, this,
                [this, row] { openCancellation(row); });
    connect(add("show", icons::Kind::Search, Qt::black, QStringLiteral("Ver venda")), &QToolButton::clicked, this,
            [this, row] { openDetail(row); });
    // The e-mail button depends on the authorization XML being present and not empty, not on the
    // status, so a cancelled sale that has one keeps the button.
    if (sale.authorizationXml && !sale.authorizationXml->isEmpty())
        connect(add("email", icons::Kind::Mail, Qt::black, QStringLiteral("Enviar NFE por e-mail")), &QToolButton::clicked,
                this, [this, row] { openEmail(row); });
    h->addStretch();
    // The table takes ownership of the cell widget, and the buttons go with it when the row is
    // filled again.
    m_table->setCellWidget(row, Actions, cell);
}

QString SalesCashier::statusOf(int row) const
{
    // The cast gives nullptr both for an empty cell and for a widget that is not a QLabel, so
    // either case ends in empty text.
    auto *label = qobject_cast<QLabel *>(m_table->cellWidget(row, Status));
    return label ? label->text() : QString();
}

QList<QToolButton *> SalesCashier::actionsOfRow(int row) const
{
    QWidget *cell = m_table->cellWidget(row, Actions);
    return cell ? cell->findChildren<QToolButton *>() : QList<QToolButton *>{};
}

void SalesCashier::openCancellation(int row)
{
    // The callback can run after this dialog has been closed and destroyed, hence the QPointer and
    // the check before the list is touched.
    QPointer<SalesCashier> self(this);
    CancelSaleModal::openFor(m_context, m_sales.at(row), [self, row] {
        if (!self)
            return;
        // The row shows the cancellation at once; the list is not asked for again.
        self->m_sales[row].status = kDeleted;
        // The status has to be changed before this call, as fillRow() reads it to choose the label
        // and the buttons.
        self->fillRow(row);
    });
}

void SalesCashier::openDetail(int row)
{
    // The detail view takes a list, so the sale is wrapped in a list of one. It comes from m_sales
    // without a new request and shows a cancellation made here.
    SalesInfo::open(m_context, {m_sales.at(row)});
}

void SalesCashier::openEmail(int row)
{
    // A sale without an id is passed on as 0.
    EmailSendModal::open(m_context, m_sales.at(row).id.value_or(0));
}

} // namespace brisqa
