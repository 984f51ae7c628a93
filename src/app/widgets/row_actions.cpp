/*
 * Draws a row's actions as icons or outlined buttons inside one table column and turns mouse and
 * keyboard input on them into the triggered signal. The names the model gives are matched against
 * the configured actions, and slotsIn() turns the matches into rectangles. Painting, clicks, tool
 * tips and actionRect() share that one layout, so what is drawn is what reacts. The keyboard needs
 * no rectangles to choose: eventFilter() passes the current row to offerFromKeyboard().
 */
#include "widgets/row_actions.h"

#include "shell/theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QToolTip>

namespace brisqa {

RowActionsDelegate::RowActionsDelegate(QList<Action> actions, QAbstractItemView *view, int column)
    : QStyledItemDelegate(view), m_actions(std::move(actions)), m_view(view), m_column(column)
{
    // The view does not take ownership of a column delegate; the parent given to the base class
    // ties this object's life to the view.
    view->setItemDelegateForColumn(column, this);
    view->installEventFilter(this);
}

// The pointer leads into m_actions, which is not altered after construction, so it holds for as
// long as the delegate lives.
const RowActionsDelegate::Action *RowActionsDelegate::find(const QString &name) const
{
    for (const Action &a : m_actions)
        if (a.name == name)
            return &a;
    return nullptr;
}

QString RowActionsDelegate::textOf(const QString &name) const
{
    const Action *a = find(name);
    return a ? a->text : QString();
}

// Any cell of the row will do, since the lookup moves to the actions column first.
QStringList RowActionsDelegate::actionsAt(const QModelIndex &index) const
{
    return index.isValid() ? index.siblingAtColumn(m_column).data(ActionsRole).toStringList() : QStringList{};
}

// Works in two passes: the first adds up the width and learns whether there is a button, the
// second places the rectangles. Names without a configured action are dropped, so callers use
// find() on a returned name without a null check.
QList<QPair<QString, QRect>> RowActionsDelegate::slotsIn(const QRect &cell, const QModelIndex &index) const
{
    QList<QPair<QString, const Action *>> offered;
    int width = 0;
    bool buttons = false;
    for (const QString &name : actionsAt(index)) {
        const Action *a = find(name);
        if (!a)
            continue;
        offered.append({name, a});
        buttons = buttons || a->buttonWidth > 0;
        width += (a->buttonWidth > 0 ? a->buttonWidth : kIcon) + kGap;
    }
    QList<QPair<QString, QRect>> out;
    // width has a gap after the last slot too, hence width - kGap. Two 80-wide buttons in a cell
    // 200 wide starting at 0: width is 164, x is 199 + 1 - 8 - 162 = 30, and the second button
    // starts at 112 and ends 8 short of the edge. A single button moves the cell's icons to the
    // right as well.
    int x = buttons ? cell.right() + 1 - kButtonMargin - (width - kGap) : cell.left() + kGap;
    for (const auto &[name, a] : offered) {
        const int w = a->buttonWidth > 0 ? a->buttonWidth : kIcon;
        // In a cell 30 high a button shrinks to 26; at the 42 that sizeHint() asks for it keeps
        // its full 38.
        const int h = a->buttonWidth > 0 ? qMin(kButtonHeight, cell.height() - 2 * kGap) : kIcon;
        out.append({name, QRect(x, cell.top() + (cell.height() - h) / 2, w, h)});
        x += w + kGap;
    }
    return out;
}

QRect RowActionsDelegate::actionRect(const QModelIndex &index, const QString &name) const
{
    const QModelIndex cell = index.siblingAtColumn(m_column);
    for (const auto &[n, rect] : slotsIn(m_view->visualRect(cell), cell))
        if (n == name)
            return rect;
    return {};
}

void RowActionsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto icons = slotsIn(option.rect, index);
    if (icons.isEmpty())
        return;
    painter->save();
    for (const auto &[name, rect] : icons) {
        const Action *a = find(name);
        if (a->buttonWidth <= 0) {
            a->icon.paint(painter, rect.adjusted(4, 4, -4, -4));
            continue;
        }
        // The outlined button of the lists: brand-coloured border and bold text.
        const QColor brand = QColor::fromRgba(theme::primary);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(brand, 1));
        painter->setBrush(Qt::NoBrush);
        // The half-pixel inset puts the 1-wide pen on pixel centres, which keeps the border sharp
        // and inside the slot.
        painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QFont font = option.font;
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->drawText(rect, Qt::AlignCenter, a->text);
    }
    if (option.state & QStyle::State_HasFocus) {
        // The keyboard's place: a thin frame around the icons Enter offers.
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
        // drawRect() covers one pixel more than the rectangle's width and height, so the frame is
        // cut by one to stay on the slots.
        painter->drawRect(QRect(icons.first().second.topLeft(), icons.last().second.bottomRight()).adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// Two icons give 2 + 32 + 32 = 66 by 34; a button raises the height to 42.
QSize RowActionsDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    int width = kGap;
    int height = kIcon;
    for (const QString &name : actionsAt(index)) {
        if (const Action *a = find(name)) {
            width += (a->buttonWidth > 0 ? a->buttonWidth : kIcon) + kGap;
            height = qMax(height, a->buttonWidth > 0 ? kButtonHeight : kIcon);
        }
    }
    return {width, height + 2 * kGap};
}

bool RowActionsDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    for (const auto &[name, rect] : slotsIn(option.rect, index)) {
        if (rect.contains(mouse->position().toPoint())) {
            emit triggered(index, name);
            return true;
        }
    }
    return false;
}

bool RowActionsDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        for (const auto &[name, rect] : slotsIn(option.rect, index)) {
            if (rect.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), textOf(name), view, rect);
                return true;
            }
        }
        // Between slots the old tip goes away and the event counts as handled, so the base class
        // shows no tip for the cell.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool RowActionsDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && m_view->currentIndex().isValid()) {
            // The key is consumed even when the row offers nothing.
            offerFromKeyboard(m_view->currentIndex().siblingAtColumn(m_column));
            return true;
        }
    }
    // Not the item delegate's own filter: that one takes the watched object for a cell editor.
    return QObject::eventFilter(watched, event);
}

void RowActionsDelegate::offerFromKeyboard(const QModelIndex &index)
{
    QStringList names = actionsAt(index);
    // Unknown names go first, so that the count below means real choices and find() in the loop is
    // not null.
    names.removeIf([this](const QString &n) { return !find(n); });
    if (names.isEmpty())
        return;
    if (names.size() == 1) {
        emit triggered(index, names.first());
        return;
    }
    auto *menu = new QMenu(m_view);
    menu->setObjectName(QStringLiteral("rowActions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The rows may be replaced while the menu is open: a choice for a row that is gone does nothing.
    const QPersistentModelIndex row(index);
    for (const QString &name : names) {
        const Action *a = find(name);
        QAction *item = menu->addAction(a->icon, a->text);
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, [this, row, name] {
            if (row.isValid())
                emit triggered(row, name);
        });
    }
    const QRect cell = m_view->visualRect(index);
    menu->popup(m_view->viewport()->mapToGlobal(cell.bottomLeft()));
}

} // namespace brisqa
