/*
 * Shows products in a paged table whose pictures and action buttons are painted by delegates
 * instead of being widgets. ProductDataSource holds the full list and the positions to show, and
 * answers the table cell by cell. Painting a name cell is what starts the fetch of its picture;
 * when the fetch ends, the result is kept and the view repaints. Clicks go from the delegates to
 * ProductsListView, which opens the large picture or the stock adjustment.
 */
#include "views/inventory/products_list_view.h"

#include "models/money.h"
#include "routes/navigator.h"
#include "services/text_forms.h"
#include "shell/app_context.h"
#include "views/inventory/show_image_dialog.h"
#include "views/materials/fit.h"
#include "services/picture_loader.h"
#include "widgets/paged_table.h"
#include "widgets/row_actions.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace brisqa::inventory {

namespace {

constexpr int kPicture = 40;
constexpr int kPictureLeft = 8;
constexpr int kPictureGap = 16;
// Decoded pictures kept by the name column; beyond this many the oldest go.
constexpr int kKeptPictures = 300;

} // namespace

// The name column: the product's picture (fetched through the picture loader, the default
// picture while it loads, when there is none or when it cannot be read) and its name, painted
// in the cell. A click on a picture the product has opens it large.
class ProductNameDelegate : public QStyledItemDelegate
{
public:
    // The view becomes the delegate's parent and so deletes it. The default picture is scaled once
    // here, not at each paint.
    ProductNameDelegate(QTableView *view, std::function<void(const QString &)> tapped)
        : QStyledItemDelegate(view), m_view(view), m_tapped(std::move(tapped)),
          m_fallback(QPixmap(QStringLiteral(":/assets/images/image_default.jpg"))
                         .scaled(kPicture, kPicture, Qt::KeepAspectRatio, Qt::SmoothTransformation))
    {
    }

    // Painting, the click test and ProductsListView::pictureRect share this rectangle, so what is
    // drawn and what can be clicked stay the same. In a cell 52 pixels high the picture starts (52
    // - 40) / 2 = 6 pixels below the top.
    static QRect pictureRect(const QRect &cell)
    {
        return {cell.left() + kPictureLeft, cell.top() + (cell.height() - kPicture) / 2, kPicture, kPicture};
    }

    // Only looks at what is kept and never starts a fetch, so Loading also covers a picture that
    // has not been asked for yet.
    NetworkImage::State stateOf(const QString &photo)
    {
        if (!PictureLoader::acceptableAddress(QUrl(photo)))
            return NetworkImage::State::Fallback;
        const auto it = m_pictures.constFind(photo);
        if (it == m_pictures.constEnd())
            return NetworkImage::State::Loading;
        return it->isNull() ? NetworkImage::State::Fallback : NetworkImage::State::Loaded;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect picture = pictureRect(option.rect);
        // paint() is const, but the first paint of a picture has to start its fetch and record it,
        // hence the cast. Pictures are thus fetched for painted cells only, not for the whole
        // list.
        const QPixmap shown = const_cast<ProductNameDelegate *>(this)->pictureFor(index.data(ProductDataSource::PhotoRole).toString());
        // Centres a picture that does not fill the square: one of 40 x 20 is drawn 10 pixels
        // lower.
        painter->drawPixmap(picture.left() + (kPicture - shown.width()) / 2, picture.top() + (kPicture - shown.height()) / 2,
                            shown);
        // The name starts 8 + 40 + 16 = 64 pixels from the cell's left edge and ends 4 before its
        // right edge.
        const QRect text = option.rect.adjusted(kPictureLeft + kPicture + kPictureGap, 0, -4, 0);
        // The view uses the same painter for other cells, so the font and pen set here must be
        // undone.
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        // Returning false leaves the event unhandled. Only the release of the left button counts,
        // so one click opens the picture once.
        if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        const QString photo = index.data(ProductDataSource::PhotoRole).toString();
        if (photo.isEmpty() || !pictureRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
            return false;
        m_tapped(photo);
        return true;
    }

private:
    // The picture to paint now; starts fetching one not seen yet.
    QPixmap pictureFor(const QString &photo)
    {
        if (!PictureLoader::acceptableAddress(QUrl(photo)))
            return m_fallback;
        const auto it = m_pictures.constFind(photo);
        if (it != m_pictures.constEnd())
            return it->isNull() ? m_fallback : *it;
        // A cell can be painted many times while its picture loads; m_loading keeps those paints
        // from sending the same request again.
        if (!m_loading.contains(photo))
            fetch(photo);
        return m_fallback;
    }

    void fetch(const QString &photo)
    {
        PictureLoader *loader = PictureLoader::shared();
        // Bytes the loader already has are decoded at once, without a reply to wait for.
        if (const auto bytes = loader->cached(QUrl(photo))) {
            keep(photo, *bytes);
            return;
        }
        m_loading.insert(photo);
        PictureReply *reply = loader->load(QUrl(photo), this);
        // With the delegate as context object, the handler does not run once the delegate is
        // destroyed.
        QObject::connect(reply, &PictureReply::finished, this, [this, reply, photo] {
            // The reply is still emitting its signal here, so it may only be deleted later.
            reply->deleteLater();
            m_loading.remove(photo);
            // A failure is kept as empty bytes, which keep() turns into a null pixmap. The address
            // then counts as seen and is not asked for again at each repaint.
            keep(photo, reply->failure() == PictureReply::Failure::None ? reply->bytes() : QByteArray());
            // Repaints the whole viewport, because the product may have moved to another row, or
            // off the page, since the request.
            m_view->viewport()->update();
        });
    }

    void keep(const QString &photo, const QByteArray &bytes)
    {
        // The whole map is emptied at the limit, not just its oldest entries: the 301st picture
        // leaves only itself. Pictures still in view, and those that had failed, are fetched again
        // when next painted.
        if (m_pictures.size() >= kKeptPictures)
            m_pictures.clear();
        const QImage image = bytes.isEmpty() ? QImage() : decodePicture(bytes, QSize(kPicture, kPicture));
        // A null pixmap stands for a picture that could not be had: the default one is shown.
        m_pictures.insert(photo, image.isNull() ? QPixmap()
                                                : QPixmap::fromImage(image).scaled(kPicture, kPicture, Qt::KeepAspectRatio,
                                                                                   Qt::SmoothTransformation));
    }

    QTableView *m_view;
    std::function<void(const QString &)> m_tapped;
    QPixmap m_fallback;
    // Keyed by the photo's address. A missing key means not asked for yet, still loading, or
    // dropped by keep().
    QHash<QString, QPixmap> m_pictures;
    // Addresses with a request under way: fetch() adds them and the reply's handler takes them
    // out, whether it succeeded or failed.
    QSet<QString> m_loading;
};

// Each value in rows is a position in all, in display order: rows {2, 0} shows the third product,
// then the first. Every position must exist in all, since products() does not check them. Both
// lists change inside one model reset, so the view never reads new rows against the old list.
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

// The table is flat: a valid parent is a cell, and cells have no children.
int ProductDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProductDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// An unknown quantity leaves the cell empty, so it is not taken for a quantity of zero.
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
    // A missing price and one that does not convert to Money end the same way, as the text of a
    // default Money.
    const std::optional<Money> price = p.price ? Money::fromDecimalText(*p.price) : std::nullopt;
    return price.value_or(Money()).toString();
}

QVariant ProductDataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Product &p = productAt(index.row());
    if (index.column() == Name && role == PhotoRole)
        return p.photo.value_or(QString());
    // Tells the row's delegate which buttons to paint. The key must match the one given to
    // RowActionsDelegate in the ProductsListView constructor and the one used in adjustRect().
    if (index.column() == Actions && role == RowActionsDelegate::ActionsRole)
        return QStringList{QStringLiteral("adjust")};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case Name: return p.name.value_or(QString());
    case Available: return availableText(p);
    case Minimum: return minimumText(p);
    case Price: return priceText(p);
    // The button's caption is painted by the delegate, so the cell has no display text; only
    // accessibility tools get it from here.
    case Actions: return role == Qt::AccessibleTextRole ? QStringLiteral("AJUSTE") : QVariant();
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
    // value() gives an empty string for a section outside the list, where at() would require a
    // valid index.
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
    // Picture, name and "AJUSTE" are painted in their cells: a keystroke of the search costs
    // a repaint of the page, not a dozen widgets per row.
    m_names = new ProductNameDelegate(view, [this](const QString &photo) { showImageDialog(m_context.navigator, photo); });
    view->setItemDelegateForColumn(ProductDataSource::Name, m_names);
    m_actions = new RowActionsDelegate({{QStringLiteral("adjust"), QIcon(), QStringLiteral("AJUSTE"), 110}}, view,
                                       ProductDataSource::Actions);
    connect(m_actions, &RowActionsDelegate::triggered, this, [this](const QModelIndex &index) {
        // The view numbers rows within the current page, while productAt() needs the row in the
        // whole source. The mapped row is checked because productAt() must not be given one that
        // is no longer there.
        const int row = m_table->sourceRow(index.row());
        if (row >= 0 && row < m_source->rowCount())
            openAdjustment(m_source->productAt(row).id.value_or(0));
    });
    QHeaderView *header = view->horizontalHeader();
    header->setStyleSheet(QStringLiteral("QHeaderView::section { font-size: 16pt; }"));
    header->setStretchLastSection(false);
    // Stretch is set for all columns first and then overridden for four of them, so the order
    // matters. The name column is left with the remaining width: the fixed ones take 200 + 170 +
    // 140 + 130 = 640, so a header 1000 wide leaves it 360.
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

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
}

ProductsListView::~ProductsListView() = default;

void ProductsListView::setProducts(QList<Product> all, QList<qsizetype> rows)
{
    m_source->setProducts(std::move(all), std::move(rows));
}

// pageRow counts within the page shown, not in the whole list; a row outside the page gives an
// empty rectangle.
QRect ProductsListView::adjustRect(int pageRow) const
{
    QTableView *view = m_table->view();
    if (pageRow < 0 || pageRow >= view->model()->rowCount())
        return {};
    return m_actions->actionRect(view->model()->index(pageRow, ProductDataSource::Actions), QStringLiteral("adjust"));
}

QRect ProductsListView::pictureRect(int pageRow) const
{
    QTableView *view = m_table->view();
    if (pageRow < 0 || pageRow >= view->model()->rowCount())
        return {};
    return ProductNameDelegate::pictureRect(view->visualRect(view->model()->index(pageRow, ProductDataSource::Name)));
}

NetworkImage::State ProductsListView::pictureState(int pageRow) const
{
    QTableView *view = m_table->view();
    return m_names->stateOf(view->model()->index(pageRow, ProductDataSource::Name).data(ProductDataSource::PhotoRole).toString());
}

void ProductsListView::openAdjustment(qint64 productId)
{
    // m_refresh goes along with the product's id, so the adjustment screen gets the means to have
    // the list loaded again. Nothing is reloaded here.
    if (m_context.navigator)
        Fit::open(m_context, productId, m_refresh);
}

} // namespace brisqa::inventory
