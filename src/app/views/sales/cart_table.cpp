/*
 * Keeps a table in step with the sale cart, one table row for each cart row at the same index. The
 * cart's inserted, changed and removed signals drive the updates, and the cells hold only text
 * copied from the cart. Row buttons have no widgets: buttonsIn works out their rectangles from a
 * cell, the delegate draws them there and the mouse handler tests clicks against the same
 * rectangles. The selection follows insertions and removals, so that the screen's keys have a row
 * to act on while the cart holds one.
 */
#include "views/sales/cart_table.h"

#include "models/sale_cart.h"
#include "shell/theme.h"
#include "widgets/icons.h"
#include "services/text_forms.h"

#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// The order is the order on screen: the values are used as section numbers, so the header labels
// must follow it, and ColumnCount has to stay last to give the number of columns.
enum Column { Code, Name, Price, Qty, Discount, Subtotal, Buttons, ColumnCount };

constexpr int kButton = 28;
constexpr int kGap = 4;

QString moneyCell(Money value)
{
    return value.toString();
}

QTableWidgetItem *textItem(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    // Editing is left out of the flags: the text is a copy of the cart and changes only through
    // the cart's signals.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(align);
    return item;
}

// A button square at `x`, centred vertically in the cell: in a cell 44 high it starts (44 - 28) /
// 2 = 8 pixels below the top.
QRect square(int x, const QRect &cell)
{
    return {x, cell.top() + (cell.height() - kButton) / 2, kButton, kButton};
}

// Draws a cell's text and its row buttons straight with the painter: the cells carry nothing
// else (no decoration but the selected row's tint), and going through the style for each of
// them makes a full table repaint several times dearer.
class CartDelegate : public QStyledItemDelegate
{
public:
    explicit CartDelegate(CartTable *table) : QStyledItemDelegate(table), m_table(table) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        // Worked out before the text is drawn, since a combo's name has to stop short of its
        // button.
        const auto buttons = m_table->buttonsIn(option.rect, index.row(), index.column());
        p->save();
        if (option.state & QStyle::State_Selected)
            p->fillRect(option.rect, QColor(0xE3, 0xF2, 0xFD));
        p->setFont(option.font);
        p->setPen(option.palette.color(QPalette::Text));
        if (!text.isEmpty()) {
            QRect area = option.rect.adjusted(6, 0, -6, 0);
            if (index.column() == Name && !buttons.isEmpty())
                area.setRight(buttons.first().second.left() - kGap);
            const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            // The clip cuts a text too long for its cell. It has to be gone before the buttons are
            // drawn: they start 4 pixels from the cell's edge, the text area 6, so the clip would
            // shave them.
            p->setClipRect(area);
            p->drawText(area, int(align), text);
        }
        p->restore();
        if (buttons.isEmpty())
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        for (const auto &[name, rect] : buttons) {
            if (name == QLatin1String("decrease") || name == QLatin1String("increase")) {
                p->setPen(QColor(0xBD, 0xBD, 0xBD));
                p->setBrush(Qt::NoBrush);
                // The inset turns the 28 pixel square into a 23 pixel outline whose edges fall on
                // half pixels, which keeps a one pixel pen sharp under antialiasing. Clicks still
                // count on the full square.
                p->drawRoundedRect(QRectF(rect).adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
                p->setPen(Qt::black);
                p->drawText(rect, Qt::AlignCenter, name == QLatin1String("decrease") ? QStringLiteral("−") : QStringLiteral("+"));
            } else {
                iconOf(name).paint(p, rect.adjusted(3, 3, -3, -3));
            }
        }
        p->restore();
    }

private:
    // Drawn once per table, not per paint.
    const QIcon &iconOf(const QString &name) const
    {
        auto it = m_icons.find(name);
        if (it == m_icons.end())
            it = m_icons.insert(name, icons::icon(kindOf(name), colourOf(name), 22));
        return *it;
    }
    static icons::Kind kindOf(const QString &name)
    {
        if (name == QLatin1String("comboDetails"))
            return icons::Kind::List;
        if (name == QLatin1String("discount"))
            return icons::Kind::Money;
        // Reached by "remove", the one name left that is drawn as an icon; a new icon button needs
        // its own case here and in colourOf.
        return icons::Kind::Delete;
    }
    static QColor colourOf(const QString &name)
    {
        if (name == QLatin1String("comboDetails"))
            return QColor::fromRgba(theme::primary);
        if (name == QLatin1String("discount"))
            return QColor::fromRgba(theme::success);
        return QColor::fromRgba(0xFFF44336);
    }

    CartTable *m_table;
    // Mutable because paint is const and fills it on first use. The key is the button's name
    // alone, so an icon keeps the colour it was first made with.
    mutable QHash<QString, QIcon> m_icons;
};

} // namespace

CartTable::CartTable(SaleCart *cart, Actions actions, QWidget *parent)
    : QTableWidget(0, ColumnCount, parent), m_cart(cart), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("cartTable"));
    theme::setVariant(this, "plain");
    setHorizontalHeaderLabels({QStringLiteral("Cód"), QStringLiteral("Produto/Serviço"), QStringLiteral("Preço"),
                               QStringLiteral("Qtd."), QStringLiteral("Desc."), QStringLiteral("Subtotal"), QString()});
    // A view does not take ownership of its delegate; the table is passed as its parent, which
    // deletes it.
    setItemDelegate(new CartDelegate(this));
    // One row is the selected one: the keys of the sale screen act on it.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    // Tab moves on to the next widget instead of stepping through the cells.
    setTabKeyNavigation(false);
    setAccessibleName(QStringLiteral("Itens da venda"));
    setMouseTracking(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Fixed row heights and column modes that never measure the contents: a new row costs
    // the same whatever the number of rows above it.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(44);
    QHeaderView *h = horizontalHeader();
    // The call without a section sets all of them, so it must come before the three fixed columns
    // are singled out.
    h->setSectionResizeMode(QHeaderView::Stretch);
    h->setSectionResizeMode(Code, QHeaderView::Fixed);
    h->setSectionResizeMode(Qty, QHeaderView::Fixed);
    h->setSectionResizeMode(Buttons, QHeaderView::Fixed);
    h->resizeSection(Code, 60);
    h->resizeSection(Qty, 120);
    // Room for two buttons with a gap before, between and after them: 2 * 28 + 3 * 4 = 68 pixels.
    h->resizeSection(Buttons, 2 * kButton + 3 * kGap);
    h->setStretchLastSection(false);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = h->font();
    bold.setBold(true);
    h->setFont(bold);

    // The rows area paints its own background (paintEvent), so that Qt may move what is drawn
    // when the table scrolls, and draw only the rows that come into view.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_empty = new QLabel(QStringLiteral("Nenhum Item Adicionado"), viewport());
    m_empty->setObjectName(QStringLiteral("emptyCart"));
    m_empty->setAlignment(Qt::AlignCenter);
    auto *overlay = new QVBoxLayout(viewport());
    overlay->addWidget(m_empty, 0, Qt::AlignCenter);

    // A row added at the end repaints only where it shows, not the whole table as the view's
    // own relayout after a count change does: a long cart costs no more per row than a short
    // one. Any other change of the count goes the view's way.
    if (disconnect(verticalHeader(), SIGNAL(sectionCountChanged(int, int)), this, SLOT(rowCountChanged(int, int))))
        connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, &CartTable::rowsCounted);

    connect(m_cart, &SaleCart::rowInserted, this, &CartTable::insertCartRow);
    connect(m_cart, &SaleCart::rowChanged, this, &CartTable::updateCartRow);
    connect(m_cart, &SaleCart::rowRemoved, this, &CartTable::removeCartRow);
    // The cart may already hold rows. Each copied row selects itself, so the last one ends up
    // selected.
    for (int i = 0; i < m_cart->count(); ++i)
        insertCartRow(i);
    m_empty->setVisible(m_cart->isEmpty());
}

// Gives the rectangles in the coordinates of `cell`, so painting and hit testing agree as long as
// both pass the cell's visual rectangle. What a row offers is read from the cart on each call, not
// stored.
QList<QPair<QString, QRect>> CartTable::buttonsIn(const QRect &cell, int row, int column) const
{
    // A table row the cart does not hold gets no buttons, which also keeps the cart from being
    // read out of range.
    if (row < 0 || row >= m_cart->count())
        return {};
    const CartRow &r = m_cart->row(row);
    switch (column) {
    case Name:
        if (r.isCombo())
            return {{QStringLiteral("comboDetails"), square(cell.right() - kGap - kButton, cell)}};
        return {};
    case Qty:
        // Such a row has no quantity steps; insertCartRow aligns its quantity to the left, as
        // there are no buttons to centre it between.
        if (r.weightScale)
            return {};
        // In a cell from x = 0 and 120 wide, "−" starts at 4 and "+" at 119 - 4 - 28 = 87, since
        // right() is the last pixel inside.
        return {{QStringLiteral("decrease"), square(cell.left() + kGap, cell)},
                {QStringLiteral("increase"), square(cell.right() - kGap - kButton, cell)}};
    case Buttons: {
        QList<QPair<QString, QRect>> out;
        int x = cell.left() + kGap;
        // A combo has no discount button, so its bin moves into the first place, 4 pixels from the
        // left; on other rows the bin starts at 4 + 28 + 4 = 36.
        if (!r.isCombo()) {
            out.append({QStringLiteral("discount"), square(x, cell)});
            x += kButton + kGap;
        }
        out.append({QStringLiteral("remove"), square(x, cell)});
        return out;
    }
    default:
        return {};
    }
}

// Searches the columns that can hold buttons. The rectangle follows the scroll position, so it is
// only good until the table next scrolls or changes its layout.
QRect CartTable::buttonRect(int row, const QString &name) const
{
    for (int column : {int(Name), int(Qty), int(Buttons)})
        for (const auto &[n, rect] : buttonsIn(visualRect(model()->index(row, column)), row, column))
            if (n == name)
                return rect;
    return {};
}

void CartTable::mouseReleaseEvent(QMouseEvent *e)
{
    // The base class goes first, so that its own handling of the release is finished before an
    // action changes the rows.
    QTableWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return;
    const int row = index.row();
    for (const auto &[name, rect] : buttonsIn(visualRect(index), row, index.column())) {
        if (!rect.contains(pos))
            continue;
        // The names are those given by buttonsIn; whatever is not matched here counts as "remove",
        // so a new button needs a branch of its own.
        const std::function<void(int)> &action = name == QLatin1String("decrease") ? m_actions.decrease
            : name == QLatin1String("increase")                                    ? m_actions.increase
            : name == QLatin1String("comboDetails")                                ? m_actions.comboDetails
            : name == QLatin1String("discount")                                    ? m_actions.discount
                                                                                   : m_actions.remove;
        if (action)
            action(row);
        // Leaves at once: the action may have added or removed rows, after which `index` can no
        // longer be relied on.
        return;
    }
}

// Runs after the cart has taken the row in, as it reads the row back by index. All the cells are
// filled here, which updateCartRow relies on.
void CartTable::insertCartRow(int index)
{
    const CartRow &r = m_cart->row(index);
    // Must be set before insertRow, because the header reports the new count from inside that call
    // and rowsCounted reads the flag. With 3 rows, index 3 is an append and index 1 is not.
    m_appending = index == rowCount();
    insertRow(index);
    m_appending = false;
    setItem(index, Code, textItem(QString::number(r.itemId)));
    setItem(index, Name, textItem(r.name.left(30)));
    setItem(index, Price, textItem(moneyCell(r.amount)));
    setItem(index, Qty, textItem(text::shortestDecimal(r.quantity.toDouble()),
                                      r.weightScale ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter));
    setItem(index, Discount, textItem(moneyCell(r.discount)));
    setItem(index, Subtotal, textItem(moneyCell(r.subtotal())));
    setItem(index, Buttons, textItem(QString()));
    m_empty->hide();
    // The item just added is the one the keys act on, and is shown: the operator sees what was
    // scanned. Scrolling moves the rows already drawn and draws the new one.
    selectCartRow(index, true);
}

void CartTable::paintEvent(QPaintEvent *e)
{
    {
        // The inner block ends this painter before the base class opens its own: a widget can have
        // only one active painter at a time.
        QPainter p(viewport());
        p.fillRect(e->rect(), palette().brush(QPalette::Base));
    }
    QTableWidget::paintEvent(e);
}

void CartTable::rowsCounted(int oldCount, int newCount)
{
    // Removals and rows put in the middle shift the rows below them, so they get the view's full
    // relayout.
    if (!m_appending || newCount <= oldCount) {
        rowCountChanged(oldCount, newCount);
        return;
    }
    updateGeometries(); // the scroll bar's range
    // The first new row starts where the old ones ended. With 3 rows of 44 and no scrolling that
    // is 132, and everything from there down is repainted; with 10 rows it is 440, which in a
    // viewport 400 high needs no repaint.
    const int top = rowViewportPosition(oldCount);
    if (top < viewport()->height())
        viewport()->update(QRect(0, top, viewport()->width(), viewport()->height() - top));
}

// Refreshes the quantity, discount and subtotal only; the code, name and price keep the text they
// got on insertion.
void CartTable::updateCartRow(int index)
{
    const CartRow &r = m_cart->row(index);
    item(index, Qty)->setText(text::shortestDecimal(r.quantity.toDouble()));
    item(index, Discount)->setText(moneyCell(r.discount));
    item(index, Subtotal)->setText(moneyCell(r.subtotal()));
}

void CartTable::removeCartRow(int index)
{
    // Read before removeRow, which moves the view's selection by itself. Of rows 0 to 3, removing
    // a selected 1 selects the new row 1, and removing a selected 3 selects 2. Removing the only
    // row asks for -1, which clears the selection.
    const int selected = selectedCartRow();
    removeRow(index);
    m_empty->setVisible(rowCount() == 0);
    // The row below the removed one (or the new last row) takes its place.
    if (selected == index || selected < 0)
        selectCartRow(qMin(index, rowCount() - 1), false);
}

int CartTable::selectedCartRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CartTable::selectCartRow(int index, bool reveal)
{
    if (index < 0 || index >= rowCount()) {
        clearSelection();
        return;
    }
    const bool scrolls = hasAutoScroll();
    // Changing the current cell scrolls to it while auto scroll is on; it is off for this call so
    // that `reveal` alone decides.
    setAutoScroll(false);
    setCurrentCell(index, Name, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setAutoScroll(scrolls);
    if (reveal)
        scrollToItem(item(index, Name));
}

void CartTable::moveSelection(int by)
{
    if (rowCount() == 0)
        return;
    const int from = selectedCartRow();
    // With nothing selected, moving down starts at the first row and moving up at the last.
    // Otherwise the target is clamped: in 5 rows, 3 moved by 4 gives 4.
    selectCartRow(from < 0 ? (by > 0 ? 0 : rowCount() - 1) : qBound(0, from + by, rowCount() - 1));
}

} // namespace brisqa
