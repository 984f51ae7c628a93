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

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

namespace brisqa {

namespace {

const QString kDeleted = QStringLiteral("DELETED");

// The status column: a thin vertical bar in the row's status colour.
class StatusBarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QColor colour = index.data(SalesTableModel::StatusColorRole).value<QColor>();
        if (!colour.isValid())
            return;
        const QRect r = option.rect;
        painter->fillRect(QRect(r.center().x() - 2, r.top() + 4, 4, r.height() - 8), colour);
    }
};

} // namespace

void SalesTableModel::setSales(QList<Sale> sales)
{
    beginResetModel();
    m_sales = std::move(sales);
    endResetModel();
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

QVariant SalesTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_sales.size())
        return {};
    const Sale &sale = m_sales.at(index.row());
    if (role == StatusColorRole && index.column() == Status)
        return statusColor(sale);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case Status:
        return role == Qt::AccessibleTextRole ? sale.status.value_or(QString()) : QVariant();
    case Id: return sale.id ? QString::number(*sale.id) : QString();
    case When: return saleText::when(sale.createdAt);
    case Customer: return sale.customerName.isEmpty() ? QStringLiteral("Venda Balcão") : sale.customerName;
    case Salesman: return saleText::salesman(sale);
    case Discount: return QStringLiteral("R$") + saleText::amount(sale.discount);
    case Total: return QStringLiteral("R$") + saleText::amount(sale.total);
    default: return {};
    }
}

QVariant SalesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QString(), QStringLiteral("#"), QStringLiteral("Data/Hora"), QStringLiteral("Cliente"),
                                    QStringLiteral("Operador(a)"), QStringLiteral("Desconto"), QStringLiteral("Total"),
                                    QStringLiteral("Ações")};
    return titles.value(section);
}

SalesListView::SalesListView(AppContext &context, std::function<void()> refresh, QWidget *parent)
    : QWidget(parent), m_context(context), m_refresh(std::move(refresh)), m_model(new SalesTableModel(this)),
      m_showIcon(icons::icon(icons::Kind::Search)), m_cancelIcon(icons::icon(icons::Kind::Close, Qt::red)),
      m_emailIcon(icons::icon(icons::Kind::Mail))
{
    m_table = new PagedTable(this, 10);
    m_table->setObjectName(QStringLiteral("salesTable"));
    m_table->setModel(m_model);
    QTableView *view = m_table->view();
    view->setItemDelegateForColumn(SalesTableModel::Status, new StatusBarDelegate(view));
    QHeaderView *header = view->horizontalHeader();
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
    connect(m_table, &PagedTable::pageShown, this, &SalesListView::placeActions);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
}

void SalesListView::setSales(QList<Sale> sales)
{
    m_model->setSales(std::move(sales));
}

void SalesListView::placeActions()
{
    // The buttons are made again for every page shown (setIndexWidget drops the old ones), so
    // that a row's buttons always act on the sale it shows.
    QTableView *view = m_table->view();
    auto *pages = static_cast<QSortFilterProxyModel *>(view->model());
    for (int row = 0; row < pages->rowCount(); ++row) {
        const QModelIndex at = pages->index(row, SalesTableModel::Actions);
        view->setIndexWidget(at, makeActions(m_model->sales().at(pages->mapToSource(at).row())));
    }
}

QWidget *SalesListView::makeActions(const Sale &sale)
{
    auto *cell = new QWidget;
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto add = [cell, row](const char *name, const QIcon &icon, const QString &text) {
        auto *button = new QToolButton(cell);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(icon);
        button->setToolTip(text);
        button->setAccessibleName(text);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
        return button;
    };
    const qint64 id = sale.id.value_or(0);
    connect(add("show", m_showIcon, QStringLiteral("Ver venda")), &QToolButton::clicked, this,
            [this, id] { openDetail(id); });
    const std::optional<qint64> openCashier = m_context.store.cashierId();
    if (sale.status != kDeleted && openCashier && *openCashier == sale.cashierId) {
        connect(add("cancel", m_cancelIcon, QStringLiteral("Cancelar venda")), &QToolButton::clicked, this,
                [this, sale] { openCancellation(sale); });
    }
    if (sale.authorizationXml && !sale.authorizationXml->isEmpty()) {
        connect(add("email", m_emailIcon, QStringLiteral("Enviar NFE por e-mail")), &QToolButton::clicked,
                this, [this, id] { openEmail(id); });
    }
    row->addStretch();
    return cell;
}

QList<QToolButton *> SalesListView::actionsOfRow(int pageRow) const
{
    QTableView *view = m_table->view();
    QWidget *cell = view->indexWidget(view->model()->index(pageRow, SalesTableModel::Actions));
    return cell ? cell->findChildren<QToolButton *>() : QList<QToolButton *>{};
}

void SalesListView::openDetail(qint64 saleId)
{
    AppContext &ctx = m_context;
    applyWhenLoaded<Sale>(this, ctx.api.saleShow(saleId), [&ctx](Sale sale) {
        if (ctx.navigator)
            SalesInfo::open(ctx, {std::move(sale)});
    }, "The sale could not be loaded");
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
