/*
 * Shows the cashiers in a paged table, with a row's actions as real buttons laid over two
 * otherwise empty columns. The model holds the full list, while the table's view works on a model
 * of the current page, so row numbers must be translated before they are used on the list.
 * Replacing the list resets the model, and each page the table then shows makes placeActions build
 * that page's buttons. Those buttons open the reopen dialog, or load a cashier's position and show
 * it.
 */
#include "views/cashier/cashiers_list_view.h"

#include "routes/async_apply.h"
#include "services/api_service.h"
#include "services/session_store.h"
#include "services/text_forms.h"
#include "shell/app_context.h"
#include "views/cashier/cashier_details_modal.h"
#include "views/cashier/cashier_texts.h"
#include "views/cashier/reopen_cashier_modal.h"
#include "widgets/icons.h"
#include "widgets/paged_table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// Shown for an absent or unreadable amount. It carries the same leading no-break space as a
// converted amount, so both follow "R$" alike.
const QString kZero = QStringLiteral("\u00A00,00");

} // namespace

void CashiersTableModel::setCashiers(QList<Cashier> cashiers)
{
    // The list may only change between these two calls: they tell attached views to drop their old
    // indexes and ask for the rows again.
    beginResetModel();
    m_cashiers = std::move(cashiers);
    endResetModel();
}

int CashiersTableModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_cashiers.size());
}

int CashiersTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CashiersTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cashiers.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const Cashier &c = m_cashiers.at(index.row());
    // A cashier without a closer is still open.
    const bool open = c.closedBy == QLatin1String("-");
    switch (index.column()) {
    case OpenedAt: return text::dateTime(c.createdAt);
    case OpenedBy: return c.openedBy.value_or(QString());
    // The amount text brings its own no-break space: "1234.5" gives "R$", the space, then
    // "1.234,50".
    case StartAmount: return QStringLiteral("R$") + cashierText::amountOr(c.startAmount, kZero);
    // The closing time is taken from updatedAt, which is a closing time only once the cashier has
    // a closer. While closedBy is "-", both closing columns show "-".
    case ClosedAt: return open ? QStringLiteral("-") : text::dateTime(c.updatedAt);
    case ClosedBy: return c.closedBy;
    case Sales: return QStringLiteral("R$") + cashierText::amountOr(c.endAmount, kZero);
    default: return {};
    }
}

QVariant CashiersTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles follow the order of the Column enum, so a new column needs its title at the same
    // position. The last two are blank because those columns hold only buttons.
    static const QStringList titles{QStringLiteral("Aberto em"), QStringLiteral("Aberto por"),
                                    QStringLiteral("Valor Abertura"), QStringLiteral("Fechado em"),
                                    QStringLiteral("Fechado por"), QStringLiteral("Valor Bruto de Vendas"),
                                    QString(), QString()};
    return titles.value(section);
}

CashiersListView::CashiersListView(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_model(new CashiersTableModel(this))
{
    auto *heading = new QLabel(QStringLiteral("CAIXAS"), this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
    m_table = new PagedTable(this, 10);
    m_table->setObjectName(QStringLiteral("cashiersTable"));
    m_table->setModel(m_model);
    QTableView *view = m_table->view();
    QHeaderView *header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    // These calls override the general stretch for single sections. They need the sections to
    // exist, which is why the model is set on the table first.
    header->setSectionResizeMode(CashiersTableModel::Sales, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(CashiersTableModel::Reopen, QHeaderView::Fixed);
    header->setSectionResizeMode(CashiersTableModel::Details, QHeaderView::Fixed);
    header->resizeSection(CashiersTableModel::Reopen, 48);
    header->resizeSection(CashiersTableModel::Details, 48);
    header->setStretchLastSection(false);
    view->verticalHeader()->setDefaultSectionSize(40);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    // Index widgets belong to the cells of the page being shown, so the buttons have to be placed
    // again whenever the table shows a page.
    connect(m_table, &PagedTable::pageShown, this, &CashiersListView::placeActions);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(heading);
    layout->addWidget(m_table, 1);
}

void CashiersListView::setCashiers(QList<Cashier> cashiers)
{
    m_model->setCashiers(std::move(cashiers));
}

void CashiersListView::placeActions()
{
    QTableView *view = m_table->view();
    const QAbstractItemModel *pages = view->model();
    // Empty when the session has no open cashier. An empty optional differs from any present id,
    // so the first cashier can then be reopened.
    const std::optional<qint64> openCashier = m_context.store.cashierId();
    auto button = [this](const char *name, icons::Kind kind, const QString &text) {
        // Created without a parent because setIndexWidget gives the button to the view, which
        // deletes it when another widget takes its cell.
        auto *b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(icons::icon(kind));
        b->setToolTip(text);
        b->setAccessibleName(text);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    for (int row = 0; row < pages->rowCount(); ++row) {
        // The loop's row counts within the page, but the cashiers are stored as one list. Testing
        // the page row for 0 instead would offer reopening at the top of every page.
        const int listRow = m_table->sourceRow(row);
        const Cashier &c = m_model->cashiers().at(listRow);
        // Only the most recent cashier can be reopened, and only while it is not the open one.
        if (listRow == 0 && c.id != openCashier) {
            QToolButton *reopen = button("reopen", icons::Kind::Reopen, QStringLiteral("Reabrir caixa"));
            connect(reopen, &QToolButton::clicked, this, &CashiersListView::openReopen);
            view->setIndexWidget(pages->index(row, CashiersTableModel::Reopen), reopen);
        }
        QToolButton *details = button("details", icons::Kind::Search, QStringLiteral("Detalhes do caixa"));
        // Copied, since c refers into the model's list and setCashiers can replace that list while
        // the button still exists. A cashier without an id asks for id 0.
        const qint64 id = c.id.value_or(0);
        connect(details, &QToolButton::clicked, this, [this, id] { openDetails(id); });
        view->setIndexWidget(pages->index(row, CashiersTableModel::Details), details);
    }
}

QList<QToolButton *> CashiersListView::actionsOfRow(int pageRow) const
{
    QTableView *view = m_table->view();
    QList<QToolButton *> out;
    // A cell without a button yields a null widget, which the cast passes on as null, so it is
    // skipped. The result keeps the order reopen, details.
    for (int column : {int(CashiersTableModel::Reopen), int(CashiersTableModel::Details)})
        if (auto *b = qobject_cast<QToolButton *>(view->indexWidget(view->model()->index(pageRow, column))))
            out << b;
    return out;
}

void CashiersListView::openReopen()
{
    // Without a navigator the press is ignored.
    if (m_context.navigator)
        ReopenCashierModal::open(m_context);
}

void CashiersListView::openDetails(qint64 cashierId)
{
    // The callback captures the application context and uses no member of the view, so the context
    // has to outlive the load.
    AppContext &ctx = m_context;
    applyWhenLoaded<QList<PositionCashier>>(this, ctx.api.getCashierPosition(cashierId), [&ctx](QList<PositionCashier> p) {
        CashierDetailsModal::open(ctx, std::move(p));
    }, "The cashier's position could not be loaded");
}

} // namespace brisqa
