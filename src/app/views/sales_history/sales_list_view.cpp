/*
 * Shows a list of sales as a paged table with action icons and carries out the action clicked.
 * setSales() hands the model the sales together with the cashier id the session store holds at
 * that moment; from these two the model derives the cell texts, the bar's colour and the actions
 * on offer. The icon delegate reports a click with an index of the page shown, and act() maps it
 * back to the full list before it opens the detail, the cancellation or the e-mail dialog.
 */
#include "views/sales_history/sales_list_view.h"

#include "routes/async_apply.h"
#include "services/api_service.h"
#include "services/session_store.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "views/sales_history/cancel_sale_modal.h"
#include "views/sales_history/modal_send_email.h"
#include "views/sales_history/sale_info.h"
#include "views/sales_history/sale_texts.h"
#include "widgets/icons.h"
#include "widgets/paged_table.h"
#include "widgets/row_actions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

namespace brisqa {

namespace {

const QString kDeleted = QStringLiteral("DELETED");

// The status column: a thin vertical bar in the row's status colour.
class StatusBarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class is not called, so the cell shows neither text nor a selection, just the bar.
    // An invalid colour, which statusColor() gives for a status it does not know, leaves the cell
    // blank.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QColor colour = index.data(SalesTableModel::StatusColorRole).value<QColor>();
        if (!colour.isValid())
            return;
        const QRect r = option.rect;
        // The bar is 4 pixels wide around the centre, with 4 pixels free above and below: in a
        // cell at (0, 0) of 12 by 40 the centre x is 5, so it covers x 3 to 6 and y 4 to 35.
        painter->fillRect(QRect(r.center().x() - 2, r.top() + 4, 4, r.height() - 8), colour);
    }
};

} // namespace

void SalesTableModel::setSales(QList<Sale> sales, std::optional<qint64> openCashier)
{
    // Sales and cashier change inside one reset, so no view reads the new list with the old
    // cashier.
    beginResetModel();
    m_sales = std::move(sales);
    m_openCashier = openCashier;
    endResetModel();
}

// The tests are independent and the names keep a fixed order. A "DONE" sale of cashier 7 with a
// non-empty document gives "show", "cancel", "email" while cashier 7 is open, and "show", "email"
// when another or none is. A sale without a status passes the first test, as it is not "DELETED".
QStringList SalesTableModel::actionsOf(const Sale &sale, std::optional<qint64> openCashier)
{
    QStringList names { QStringLiteral("show") };
    if (sale.status != kDeleted && openCashier && *openCashier == sale.cashierId)
        names << QStringLiteral("cancel");
    if (sale.authorizationXml && !sale.authorizationXml->isEmpty())
        names << QStringLiteral("email");
    return names;
}

int SalesTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sales.size());
}

int SalesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QColor SalesTableModel::statusColor(const Sale &sale)
{
    if (sale.status == QLatin1String("DONE") || sale.status == QLatin1String("ISSUED"))
        return QColor::fromRgba(theme::success);
    if (sale.status == kDeleted)
        return QColor(Qt::red);
    return {};
}

// The two custom roles are answered first, each for its own column. Status and Actions give no
// display text because delegates draw them, but they give words to accessibility tools, such as
// "show cancel".
QVariant SalesTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_sales.size())
        return {};
    const Sale &sale = m_sales.at(index.row());
    if (role == StatusColorRole && index.column() == Status)
        return statusColor(sale);
    if (role == RowActionsDelegate::ActionsRole && index.column() == Actions)
        return actionsOf(sale, m_openCashier);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case Status:
        return role == Qt::AccessibleTextRole ? sale.status.value_or(QString()) : QVariant();
    case Id:
        return sale.id ? QString::number(*sale.id) : QString();
    case When:
        return saleText::when(sale.createdAt);
    case Customer:
        return sale.customerName.isEmpty() ? QStringLiteral("Venda Balcão") : sale.customerName;
    case Salesman:
        return saleText::salesman(sale);
    case Discount:
        return QStringLiteral("R$") + saleText::amount(sale.discount);
    case Total:
        return QStringLiteral("R$") + saleText::amount(sale.total);
    case Actions:
        return role == Qt::AccessibleTextRole ? actionsOf(sale, m_openCashier).join(QLatin1Char(' '))
                                              : QVariant();
    default:
        return {};
    }
}

QVariant SalesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The section number is the position in this list, so the order must follow the Column enum;
    // the blank first title belongs to Status.
    static const QStringList titles { QString(), QStringLiteral("#"), QStringLiteral("Data/Hora"),
        QStringLiteral("Cliente"), QStringLiteral("Operador(a)"), QStringLiteral("Desconto"),
        QStringLiteral("Total"), QStringLiteral("Ações") };
    return titles.value(section);
}

SalesListView::SalesListView(AppContext &context, std::function<void()> refresh, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_refresh(std::move(refresh))
    , m_model(new SalesTableModel(this))
{
    m_table = new PagedTable(this, 10);
    m_table->setObjectName(QStringLiteral("salesTable"));
    // The model goes in before the header is set up, because per-column resize modes refer to
    // sections that exist only once there are columns.
    m_table->setModel(m_model);
    QTableView *view = m_table->view();
    view->setItemDelegateForColumn(SalesTableModel::Status, new StatusBarDelegate(view));
    m_actions = new RowActionsDelegate(
        { { QStringLiteral("show"), icons::icon(icons::Kind::Search), QStringLiteral("Ver venda") },
            { QStringLiteral("cancel"), icons::icon(icons::Kind::Close, Qt::red),
                QStringLiteral("Cancelar venda") },
            { QStringLiteral("email"), icons::icon(icons::Kind::Mail),
                QStringLiteral("Enviar NFE por e-mail") } },
        view, SalesTableModel::Actions);
    connect(m_actions, &RowActionsDelegate::triggered, this, &SalesListView::act);
    QHeaderView *header = view->horizontalHeader();
    // This call applies to all columns, so it must come before the exceptions for Customer and
    // Status or it would undo them.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(SalesTableModel::Customer, QHeaderView::Stretch);
    header->setSectionResizeMode(SalesTableModel::Status, QHeaderView::Fixed);
    header->resizeSection(SalesTableModel::Status, 12);
    header->resizeSection(SalesTableModel::Id, 70);
    header->resizeSection(SalesTableModel::When, 140);
    header->resizeSection(SalesTableModel::Salesman, 180);
    header->resizeSection(SalesTableModel::Discount, 110);
    header->resizeSection(SalesTableModel::Total, 110);
    header->resizeSection(SalesTableModel::Actions, 120);
    header->setStretchLastSection(false);
    view->verticalHeader()->setDefaultSectionSize(40);
    view->setSelectionMode(QAbstractItemView::NoSelection);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
}

void SalesListView::setSales(QList<Sale> sales)
{
    // The cashier is read at each call, so the cancel icons match the cashier open when the list
    // was last set.
    m_model->setSales(std::move(sales), m_context.store.cashierId());
}

QStringList SalesListView::actionsOfRow(int pageRow) const
{
    return m_actions->actionsAt(m_table->view()->model()->index(pageRow, SalesTableModel::Actions));
}

QRect SalesListView::actionRect(int pageRow, const QString &name) const
{
    return m_actions->actionRect(m_table->view()->model()->index(pageRow, SalesTableModel::Actions), name);
}

void SalesListView::act(const QModelIndex &pageIndex, const QString &name)
{
    // The icons act on the sale the row shows now.
    const int row = m_table->sourceRow(pageIndex.row());
    if (row < 0 || row >= m_model->sales().size())
        return;
    // readLines() fills this copy, and the list keeps its lines unread. It runs before the action
    // is chosen, so lines that cannot be read stop all three actions.
    Sale sale = m_model->sales().at(row);
    try {
        sale.readLines(); // the list holds them as the answer gave them
    } catch (const ServiceError &e) {
        qWarning("The sale's lines could not be read: %s", e.what());
        return;
    }
    if (name == QLatin1String("show"))
        openDetail(sale.id.value_or(0));
    else if (name == QLatin1String("cancel"))
        openCancellation(sale);
    else if (name == QLatin1String("email"))
        openEmail(sale.id.value_or(0));
}

void SalesListView::openDetail(qint64 saleId)
{
    // The sale is fetched again by its id instead of being taken from the list. The navigator is
    // tested when the answer arrives, since the detail is opened only then.
    AppContext &ctx = m_context;
    applyWhenLoaded<Sale>(
        this, ctx.api.saleShow(saleId),
        [&ctx](Sale sale) {
            if (ctx.navigator)
                SalesInfo::open(ctx, { std::move(sale) });
        },
        "The sale could not be loaded");
}

void SalesListView::openCancellation(const Sale &sale)
{
    CancelSaleModal::openFor(m_context, sale, m_refresh);
}

void SalesListView::openEmail(qint64 saleId)
{
    if (m_context.navigator)
        EmailSendModal::open(m_context, saleId);
}

} // namespace brisqa
