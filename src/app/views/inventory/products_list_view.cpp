#include "views/inventory/products_list_view.h"

#include "models/money.h"
#include "routes/navigator.h"
#include "services/text_forms.h"
#include "shell/app_context.h"
#include "views/inventory/show_image_dialog.h"
#include "views/materials/fit.h"
#include "widgets/network_image.h"
#include "widgets/page_header.h"
#include "widgets/paged_table.h"
#include "widgets/tap_frame.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace brisqa::inventory {

void ProductDataSource::setProducts(QList<Product> all, QList<qsizetype> rows)
{
    beginResetModel();
    m_all = std::move(all);
    m_rows = std::move(rows);
    endResetModel();
}

QList<Product> ProductDataSource::products() const
{
    QList<Product> out;
    out.reserve(m_rows.size());
    for (qsizetype i : m_rows)
        out.append(m_all.at(i));
    return out;
}

int ProductDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProductDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ProductDataSource::availableText(const Product &p)
{
    return p.available ? text::shortestDecimal(*p.available) : QString();
}

QString ProductDataSource::minimumText(const Product &p)
{
    return p.minimumQuantity ? text::shortestDecimal(*p.minimumQuantity) : QString();
}

QString ProductDataSource::priceText(const Product &p)
{
    const std::optional<Money> price = p.price ? Money::fromDecimalText(*p.price) : std::nullopt;
    return price.value_or(Money()).toString();
}

QVariant ProductDataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const Product &p = productAt(index.row());
    switch (index.column()) {
    // The name is drawn by its cell widget with the picture; the text stays for readers.
    case Name: return role == Qt::AccessibleTextRole ? p.name.value_or(QString()) : QVariant();
    case Available: return availableText(p);
    case Minimum: return minimumText(p);
    case Price: return priceText(p);
    default: return {};
    }
}

QVariant ProductDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("Nome"), QStringLiteral("Qtd. Disponível"), QStringLiteral("Qtd. Mínima"),
                                    QStringLiteral("Preço"), QString()};
    return titles.value(section);
}

ProductsListView::ProductsListView(AppContext &context, std::function<void()> refresh, QWidget *parent)
    : QWidget(parent), m_context(context), m_refresh(std::move(refresh)), m_source(new ProductDataSource(this))
{
    m_table = new PagedTable(this, 10);
    m_table->setObjectName(QStringLiteral("productsTable"));
    m_table->setModel(m_source);
    QTableView *view = m_table->view();
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->verticalHeader()->setDefaultSectionSize(52);
    QHeaderView *header = view->horizontalHeader();
    header->setStyleSheet(QStringLiteral("QHeaderView::section { font-size: 16pt; }"));
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Stretch);
    // Fixed widths that fit the 16-point titles: measuring the contents again at every
    // keystroke of the search would cost more than the search itself.
    for (const auto &[column, width] : {std::pair{ProductDataSource::Available, 200}, std::pair{ProductDataSource::Minimum, 170},
                                        std::pair{ProductDataSource::Price, 140}}) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, width);
    }
    header->setSectionResizeMode(ProductDataSource::Actions, QHeaderView::Fixed);
    header->resizeSection(ProductDataSource::Actions, 130);
    connect(m_table, &PagedTable::pageShown, this, &ProductsListView::placeCells);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
}

void ProductsListView::setProducts(QList<Product> all, QList<qsizetype> rows)
{
    m_source->setProducts(std::move(all), std::move(rows));
}

void ProductsListView::placeCells()
{
    // Only the rows of the page shown carry widgets; they are made again for every page.
    QTableView *view = m_table->view();
    auto *pages = static_cast<QSortFilterProxyModel *>(view->model());
    for (int row = 0; row < pages->rowCount(); ++row) {
        const Product &p = m_source->productAt(pages->mapToSource(pages->index(row, 0)).row());

        auto *nameCell = new QWidget;
        nameCell->setObjectName(QStringLiteral("nameCell"));
        auto *line = new QHBoxLayout(nameCell);
        line->setContentsMargins(8, 0, 0, 0);
        line->setSpacing(16);
        auto *frame = new TapFrame(nameCell);
        frame->setObjectName(QStringLiteral("picture"));
        auto *frameLayout = new QHBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        auto *image = new NetworkImage(QSize(40, 40), QStringLiteral(":/assets/images/image_default.jpg"), frame);
        frameLayout->addWidget(image);
        const QString photo = p.photo.value_or(QString());
        if (!photo.isEmpty()) {
            image->setUrl(QUrl(photo));
            frame->setCursor(Qt::PointingHandCursor);
            connect(frame, &TapFrame::tapped, this, [this, photo] { showImageDialog(m_context.navigator, photo); });
        }
        line->addWidget(frame);
        auto *name = new QLabel(p.name.value_or(QString()), nameCell);
        name->setObjectName(QStringLiteral("name"));
        line->addWidget(name, 1);
        view->setIndexWidget(pages->index(row, ProductDataSource::Name), nameCell);

        const qint64 id = p.id.value_or(0);
        view->setIndexWidget(pages->index(row, ProductDataSource::Actions),
                             Fit::adjustCell(QSize(110, 38), [this, id] { openAdjustment(id); }));
    }
}

QPushButton *ProductsListView::adjustButton(int pageRow) const
{
    QTableView *view = m_table->view();
    QWidget *cell = view->indexWidget(view->model()->index(pageRow, ProductDataSource::Actions));
    return cell ? cell->findChild<QPushButton *>(QStringLiteral("adjust")) : nullptr;
}

QWidget *ProductsListView::nameCell(int pageRow) const
{
    QTableView *view = m_table->view();
    return view->indexWidget(view->model()->index(pageRow, ProductDataSource::Name));
}

void ProductsListView::openAdjustment(qint64 productId)
{
    if (m_context.navigator)
        Fit::open(m_context, productId, m_refresh);
}

} // namespace brisqa::inventory
