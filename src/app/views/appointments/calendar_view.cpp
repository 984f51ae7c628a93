/*
 * Shows appointments either as hour slots with one column per day or as a month of day cells with
 * an agenda below, and reports taps as signals. The view holds the date, the period and the
 * entries; setPeriod(), setDisplayDate(), setEntries() and step() each store a value and call
 * rebuild(), which refills only the grid on show. That grid gets the layout from the agenda
 * functions as indexes into the entries, fills cells from its pool, then positions them; a resize
 * repeats only the positioning. Pictures are requested while painting, and their arrival repaints
 * the cells.
 */
#include "views/appointments/calendar_view.h"

#include "services/picture_loader.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace brisqa {

using agenda::CalendarEntry;
using agenda::Period;

namespace {

// Side in pixels of the square picture; the width sums in sizeHint() and paintEvent() and the crop
// all rest on it.
constexpr int kAvatar = 25;
constexpr QRgb kSelection = 0xFF448AFF;   // the blue accent of the selection mark
constexpr QRgb kGridLine = 0xFFE0E0E0;
constexpr QRgb kNonWorking = 0xFFF2F2F2;
constexpr int kHeaderHeight = 44;
constexpr int kMonthHeader = 24;
// Smallest height of a week row: 26 for the day number, three cells with a 2 pixel gap each, and
// 16 for the summary text at the bottom. The 3 is written out here, while display() and
// placeCells() limit the cells by agenda::kEntriesPerMonthCell, so the two have to change
// together.
constexpr int kMonthRow = 26 + 3 * (EntryCell::kHeight + 2) + 16;

const QLocale &ptBR()
{
    // Fixed rather than taken from the system, so that weekday and hour texts agree with the
    // Portuguese labels on any machine.
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

QPixmap cropped(const QPixmap &source)
{
    // A null pixmap has nothing to scale and goes back as it is.
    if (source.isNull())
        return source;
    // Expanding makes the shorter side exactly kAvatar and lets the longer one stick out, so the
    // crop below fills the square undistorted. A 100 x 50 picture becomes 50 x 25, and the copy
    // starts at x = (50 - 25) / 2 = 12, y = 0.
    const QPixmap scaled = source.scaled(kAvatar, kAvatar, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - kAvatar) / 2, (scaled.height() - kAvatar) / 2, kAvatar, kAvatar);
}

void drawSelection(QPainter &p, const QRect &r)
{
    // The callers go on using the painter, so its pen and brush are put back afterwards.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(kSelection), 2));
    // A 2 pixel pen reaches 1 pixel to either side of its path; moving the path in by 1 keeps the
    // whole frame inside the rectangle, where the widget's edge can't clip it.
    p.drawRect(QRectF(r).adjusted(1, 1, -1, -1));
    p.restore();
}

// A pool of entry cells on one parent: cells are reused from one period to the next, the ones
// not needed are hidden.
class CellPool
{
public:
    using Wire = std::function<void(EntryCell *)>;
    // The wire function runs once per cell, at its creation. Since a cell later carries other
    // entries, the connected slot has to read the entry from the cell when it is clicked, not
    // capture it.
    CellPool(QWidget *parent, Wire wire) : m_parent(parent), m_wire(std::move(wire)) {}
    // One refill is begin(), then next() for each entry, then end(). Without begin() the new
    // entries would be added after the old ones.
    void begin() { m_used = 0; }
    // Hands out the next existing cell or makes one. It doesn't show the cell: a reused one may be
    // hidden from an earlier end(), so the grid's placeCells() has to call show().
    EntryCell *next()
    {
        if (m_used == m_cells.size()) {
            auto *cell = new EntryCell(m_parent);
            // Tab goes from the grid through its entries in the order they are placed.
            QWidget::setTabOrder(m_cells.isEmpty() ? m_parent : static_cast<QWidget *>(m_cells.last()), cell);
            m_cells.append(cell);
            m_wire(cell);
        }
        return m_cells.at(m_used++);
    }
    void end()
    {
        // Cells beyond the used count stay allocated for a fuller period; their Qt parent owns
        // them and deletes them.
        for (qsizetype i = m_used; i < m_cells.size(); ++i)
            m_cells.at(i)->hide();
    }
    // In the order of the next() calls, which placeCells() relies on to match cells with
    // positions.
    QList<EntryCell *> used() const { return m_cells.mid(0, m_used); }
    QWidget *parent() const { return m_parent; }

private:
    QWidget *m_parent;
    Wire m_wire;
    QList<EntryCell *> m_cells;
    qsizetype m_used = 0;
};

} // namespace

// --- EntryCell ---------------------------------------------------------------------------

EntryCell::EntryCell(QWidget *parent) : QAbstractButton(parent)
{
    // Makes the cell reachable by Tab as well as by click; paintEvent() marks the focused one.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPointSize(12);
    setFont(f);
}

// Replaces everything the previous entry left on a reused cell, tooltip and accessible texts
// included. The avatars pointer is kept for later paints and not owned, so the cache has to
// outlive them.
void EntryCell::setEntry(const CalendarEntry &entry, AvatarPixmaps *avatars)
{
    m_entry = entry;
    m_avatars = avatars;
    setText(entry.caption());
    setToolTip(entry.caption());
    setAccessibleName(entry.caption());
    setAccessibleDescription(agenda::legendWordOf(entry.look));
    update();
}

QSize EntryCell::sizeHint() const
{
    // From left to right: the 5 pixel colour strip, a gap of 4, the picture, a gap of 8, the text
    // and a margin of 6. A caption 100 pixels wide asks for 148.
    return QSize(5 + 4 + kAvatar + 8 + fontMetrics().horizontalAdvance(text()) + 6, kHeight);
}

void EntryCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, Qt::white);
    p.setPen(QColor(0, 0, 0, 24));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.fillRect(QRect(0, 0, 5, r.height()), QColor::fromRgba(m_entry.colour));
    // A cell too narrow for the picture and a few words (overlapping entries of a week) gives
    // the picture's room to the text; the whole text is in the tooltip and accessible name.
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // The text counts for at most 120 pixels here, because a longer one can be elided. With a 200
    // pixel caption the picture appears from a width of 5 + 4 + 25 + 8 + 120 + 4 = 166; with a 60
    // pixel caption, from 106.
    const bool withAvatar = r.width() >= 5 + 4 + kAvatar + 8 + qMin(textWidth, 120) + 4;
    if (!withAvatar && r.width() < 5 + 3 + textWidth + 3) {
        // Side by side in a week column: a smaller type keeps at least the time legible.
        QFont small = font();
        small.setPointSize(9);
        p.setFont(small);
    }
    const int top = qMax(2, (r.height() - kAvatar) / 2);
    // The picture is centred vertically when the cell has at least 2 pixels to spare above and
    // below; in a lower cell it starts at 2 and is shortened. A cell 20 high leaves a picture 16
    // high.
    const QRect image(5 + 4, r.height() >= kAvatar + 4 ? top : 2, withAvatar ? kAvatar : 0, qMin(kAvatar, r.height() - 4));
    // The last rectangle is the part of the pixmap to take, so a low cell cuts off the bottom of
    // the picture instead of squashing it. This call may also start the download of a picture not
    // seen before.
    if (m_avatars && withAvatar && image.height() > 0)
        p.drawPixmap(image.topLeft(), m_avatars->pixmapFor(m_entry.hasAvatarAddress() ? m_entry.avatar() : QString()),
                     QRect(0, 0, image.width(), image.height()));
    p.setPen(Qt::black);
    const int textLeft = withAvatar ? image.right() + 1 + 8 : 5 + 2;
    // The text stays within the top 40 pixels, so a long appointment shows its caption near its
    // start time rather than halfway down.
    const QRect textRect(textLeft, 0, r.width() - textLeft - 1, qMin(r.height(), 40));
    // Measured with the painter's font, not the widget's, because the smaller type may have been
    // set above.
    QString shown = p.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width());
    if (shown.size() < 7) // not even the time and a letter: the time alone
        shown = m_entry.start.toString(QStringLiteral("HH:mm"));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (hasFocus())
        drawSelection(p, r);
}

void EntryCell::keyPressEvent(QKeyEvent *e)
{
    // The base class takes Space as a click but not Enter, so Enter is handled here.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

// --- AvatarPixmaps -----------------------------------------------------------------------

AvatarPixmaps::AvatarPixmaps(QObject *parent)
    : QObject(parent), m_default(cropped(QPixmap(QStringLiteral(":/assets/images/avatar-default.jpg"))))
{
}

// Answers at once, with the default picture until the real one has arrived. It is called from
// paint events, so it has to be cheap to repeat: a loaded address is a lookup, and a requested one
// isn't requested again.
QPixmap AvatarPixmaps::pixmapFor(const QString &address)
{
    if (address.isEmpty())
        return m_default;
    if (auto it = m_loaded.constFind(address); it != m_loaded.cend())
        return *it;
    if (!m_requested.contains(address)) {
        // Marked before loading starts, so repaints in the meantime and other cells with the same
        // address share one request. The mark is never removed: after a failed load the default
        // picture stays.
        m_requested.insert(address, true);
        if (PictureLoader *loader = PictureLoader::shared()) {
            PictureReply *reply = loader->load(QUrl(address), this);
            // With this object as the context, the connection ends with it, and the lambda can't
            // run on a destroyed cache.
            connect(reply, &PictureReply::finished, this, [this, reply, address] {
                QPixmap pm;
                if (reply->failure() == PictureReply::Failure::None && pm.loadFromData(reply->bytes())) {
                    m_loaded.insert(address, cropped(pm));
                    emit arrived();
                }
                // The reply is still emitting its signal here, so its deletion has to wait for the
                // event loop.
                reply->deleteLater();
            });
        }
    }
    return m_default;
}

// --- TimeGrid: the hour slots of one day or one week ------------------------------------

class TimeGrid : public QWidget
{
public:
    TimeGrid(CalendarView *view, AvatarPixmaps *avatars, QWidget *parent)
        : QWidget(parent), m_view(view), m_avatars(avatars), m_cells(this, [view](EntryCell *cell) {
              // The id is read at click time because the pool gives the same cell to different
              // entries.
              QObject::connect(cell, &QAbstractButton::clicked, view, [view, cell] { emit view->entryTapped(cell->entry().id); });
          })
    {
        setObjectName(QStringLiteral("timeGrid"));
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("Horários"));
        // The extra pixel makes room for the closing line at hour 24.
        setMinimumHeight(24 * CalendarView::kSlotHeight + 1);
    }

    // Lays the entries out per day and fills one cell for each placed entry, column by column. The
    // placements and the cells are renewed together, because placeCells() pairs them by order
    // alone. The indexes in the placements count into this list of entries and aren't used again
    // after the call.
    void display(const QList<QDate> &days, const QList<CalendarEntry> &entries, const QDateTime &selected)
    {
        m_days = days;
        m_selected = selected;
        m_placed.clear();
        for (const QDate &d : days)
            m_placed.append(agenda::placeDay(entries, d));
        m_cells.begin();
        for (const auto &column : m_placed)
            for (const agenda::PlacedEntry &pe : column)
                m_cells.next()->setEntry(entries.at(pe.index), m_avatars);
        m_cells.end();
        placeCells();
        update();
    }

    QList<EntryCell *> cells() const { return m_cells.used(); }
    const QList<QDate> &days() const { return m_days; }

    // Rounded down, so up to one pixel less than the number of days stays unused at the right
    // edge: 710 pixels for seven days give columns of 101 and a rest of 3. Zero means that there
    // are no days yet.
    int columnWidth() const { return m_days.isEmpty() ? 0 : (width() - CalendarView::kLabelWidth) / int(m_days.size()); }
    QRect slotRect(int column, int hour) const
    {
        return QRect(CalendarView::kLabelWidth + column * columnWidth(), hour * CalendarView::kSlotHeight, columnWidth(),
                     CalendarView::kSlotHeight);
    }
    // Returns (-1, -1) for a day that isn't among the displayed columns. Minutes are dropped, so
    // 09:45 gives the centre of the 9 o'clock slot.
    QPoint slotCentre(const QDateTime &wallClock) const
    {
        const qsizetype column = m_days.indexOf(wallClock.date());
        return column < 0 ? QPoint(-1, -1) : slotRect(int(column), wallClock.time().hour()).center();
    }

protected:
    void resizeEvent(QResizeEvent *) override { placeCells(); }

    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
        const int cw = columnWidth();
        // The shading comes before the grid lines and the selection, which would otherwise be
        // covered by it.
        for (int c = 0; c < m_days.size(); ++c)
            if (agenda::isNonWorkingDay(m_days.at(c)))
                p.fillRect(QRect(CalendarView::kLabelWidth + c * cw, 0, cw, height()), QColor::fromRgba(kNonWorking));
        p.setPen(QColor::fromRgba(kGridLine));
        // Runs to 24 inclusive to close the last slot, just as the column lines run to the number
        // of days to close the last column.
        for (int h = 0; h <= 24; ++h)
            p.drawLine(CalendarView::kLabelWidth, h * CalendarView::kSlotHeight, width(), h * CalendarView::kSlotHeight);
        for (int c = 0; c <= m_days.size(); ++c)
            p.drawLine(CalendarView::kLabelWidth + c * cw, 0, CalendarView::kLabelWidth + c * cw, height());
        p.setPen(QColor(0x61, 0x61, 0x61));
        QFont small = font();
        small.setPointSize(9);
        p.setFont(small);
        for (int h = 0; h < 24; ++h)
            p.drawText(QRect(0, h * CalendarView::kSlotHeight + 2, CalendarView::kLabelWidth - 6, 16), Qt::AlignRight | Qt::AlignTop,
                       ptBR().toString(QTime(h, 0), QStringLiteral("h a")));
        const qsizetype selectedColumn = m_days.indexOf(m_selected.date());
        if (selectedColumn >= 0)
            drawSelection(p, slotRect(int(selectedColumn), m_selected.time().hour()));
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A width of zero or less would break the division below.
        if (e->button() != Qt::LeftButton || columnWidth() <= 0)
            return;
        const QPoint pos = e->position().toPoint();
        const int column = (pos.x() - CalendarView::kLabelWidth) / columnWidth();
        const int hour = pos.y() / CalendarView::kSlotHeight;
        // The label strip needs its own check, as integer division rounds towards zero: 20 pixels
        // left of the first column, with columns of 100, still gives column 0. The column limit
        // catches the rounding rest at the right, the hour limit the extra pixel row at the
        // bottom.
        if (pos.x() < CalendarView::kLabelWidth || column >= m_days.size() || hour < 0 || hour > 23)
            return;
        emit m_view->slotTapped(QDateTime(m_days.at(column), QTime(hour, 0)));
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        // Arrows move the view's date by an hour or a day. Leaving the visible range turns the
        // page, since the days are worked out again from the new date: Up at 00:30 leads to 23:30
        // of the day before.
        QDateTime moved = m_selected;
        switch (e->key()) {
        case Qt::Key_Up: moved = m_selected.addSecs(-3600); break;
        case Qt::Key_Down: moved = m_selected.addSecs(3600); break;
        case Qt::Key_Left: moved = m_selected.addDays(-1); break;
        case Qt::Key_Right: moved = m_selected.addDays(1); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // The selection may carry minutes, as the view starts at the current time; the signal
            // gives the full hour, as a tap does. 14:37 is reported as 14:00.
            emit m_view->slotTapped(QDateTime(m_selected.date(), QTime(m_selected.time().hour(), 0)));
            return;
        default: QWidget::keyPressEvent(e); return;
        }
        // Goes through the view, which stores the date and calls display() on this grid, so that
        // title, header and selection change together.
        m_view->setDisplayDate(moved);
    }

private:
    // Only geometry, so a resize can call it alone. It walks m_placed in the order in which
    // display() filled the cells; a different order would put entries in the wrong places.
    void placeCells()
    {
        const int cw = columnWidth();
        int k = 0;
        const QList<EntryCell *> cells = m_cells.used();
        for (int c = 0; c < m_placed.size(); ++c) {
            for (const agenda::PlacedEntry &pe : m_placed.at(c)) {
                EntryCell *cell = cells.at(k++);
                // Overlapping entries share the column in equal lanes, with 4 pixels left free. A
                // column of 104 with two lanes gives lanes of 50: the cells start at offsets 1 and
                // 51 and are 49 wide.
                const int laneWidth = (cw - 4) / pe.lanes;
                // Multiplied before dividing, to keep the part of the hour: minute 570 is nine and
                // a half slots, while 570 / 60 first would cut it to nine.
                const int top = pe.topMinute * CalendarView::kSlotHeight / 60;
                const int bottom = pe.bottomMinute * CalendarView::kSlotHeight / 60;
                cell->setGeometry(CalendarView::kLabelWidth + c * cw + 1 + pe.lane * laneWidth, top + 1, laneWidth - 1,
                                  bottom - top - 1);
                // Needed for cells hidden by an earlier end() and for new ones, which Qt doesn't
                // show by themselves under a parent already visible.
                cell->show();
            }
        }
    }

    CalendarView *m_view;
    AvatarPixmaps *m_avatars;
    CellPool m_cells;
    QList<QDate> m_days;
    QDateTime m_selected;
    QList<QList<agenda::PlacedEntry>> m_placed;
};

// The weekday and day number above the hour slots' columns.
class DayHeader : public QWidget
{
public:
    // The header sits outside the scroll area to stay in place while the hours scroll. It keeps no
    // days of its own but reads them from the grid when painting, so it needs an update() after
    // each display().
    DayHeader(TimeGrid *grid, QScrollArea *scroll, QWidget *parent) : QWidget(parent), m_grid(grid), m_scroll(scroll)
    {
        setFixedHeight(kHeaderHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const QList<QDate> &days = m_grid->days();
        const int cw = m_grid->columnWidth();
        // The grid begins inside the scroll area's frame; without the frame width the header would
        // be shifted against the columns.
        const int x0 = m_scroll->frameWidth() + CalendarView::kLabelWidth;
        QFont f = font();
        for (int c = 0; c < days.size(); ++c) {
            const QRect cell(x0 + c * cw, 0, cw, height());
            if (agenda::isNonWorkingDay(days.at(c)))
                p.fillRect(cell, QColor::fromRgba(kNonWorking));
            f.setPointSize(9);
            f.setBold(false);
            p.setFont(f);
            p.setPen(QColor(0x61, 0x61, 0x61));
            p.drawText(cell.adjusted(0, 2, 0, -height() / 2), Qt::AlignCenter, ptBR().toString(days.at(c), QStringLiteral("ddd")));
            f.setPointSize(13);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(cell.adjusted(0, height() / 2 - 4, 0, 0), Qt::AlignCenter, QString::number(days.at(c).day()));
        }
        p.setPen(QColor::fromRgba(kGridLine));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }

private:
    TimeGrid *m_grid;
    QScrollArea *m_scroll;
};

// --- MonthGrid: six weeks, three entries per day and a summary of the rest -----------------

class MonthGrid : public QWidget
{
public:
    MonthGrid(CalendarView *view, AvatarPixmaps *avatars, QWidget *parent)
        : QWidget(parent), m_view(view), m_avatars(avatars), m_cells(this, [view](EntryCell *cell) {
              // Entries of the month have no action of their own: a tap selects their day.
              QObject::connect(cell, &QAbstractButton::clicked, view,
                               [view, cell] { emit view->dateTapped(cell->property("day").toDate()); });
          })
    {
        setObjectName(QStringLiteral("monthGrid"));
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("Dias do mês"));
        setMinimumHeight(kMonthHeader + agenda::kMonthWeeks * kMonthRow);
    }

    // Sorts the entries by visible day and fills cells for the first few of each; the counts kept
    // in m_byDay also serve the summary text and the view's agenda.
    void display(QDate date, const QList<CalendarEntry> &entries)
    {
        m_date = date;
        m_days = agenda::visibleDays(Period::Month, date);
        m_byDay = agenda::entriesByDay(entries, m_days);
        m_cells.begin();
        for (const QList<int> &day : m_byDay)
            for (qsizetype i = 0; i < day.size() && i < agenda::kEntriesPerMonthCell; ++i) {
                EntryCell *cell = m_cells.next();
                cell->setEntry(entries.at(day.at(i)), m_avatars);
                // The address of the day within the contiguous list gives its index, and so its
                // date. The date is stored on the cell because the click handler, connected once,
                // has to find the current day there.
                cell->setProperty("day", m_days.at(&day - m_byDay.constData()));
            }
        m_cells.end();
        placeCells();
        update();
    }

    QList<EntryCell *> cells() const { return m_cells.used(); }
    // The result refers to this grid's own list and holds until the next display(). A day that
    // isn't visible gives an empty list.
    const QList<int> &entriesOf(QDate day) const
    {
        static const QList<int> none;
        const qsizetype i = m_days.indexOf(day);
        return i < 0 ? none : m_byDay.at(i);
    }
    // Days run row by row, seven to a week: index 10 is column 3 of the second row.
    QRect dayRect(int index) const
    {
        const int cw = width() / 7;
        return QRect((index % 7) * cw, kMonthHeader + (index / 7) * rowHeight(), cw, rowHeight());
    }
    QPoint dayCentre(QDate day) const
    {
        const qsizetype i = m_days.indexOf(day);
        return i < 0 ? QPoint(-1, -1) : dayRect(int(i)).center();
    }

protected:
    void resizeEvent(QResizeEvent *) override { placeCells(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        QFont f = font();
        f.setPointSize(9);
        p.setFont(f);
        const int cw = width() / 7;
        p.setPen(QColor(0x61, 0x61, 0x61));
        for (int c = 0; c < 7 && c < m_days.size(); ++c)
            p.drawText(QRect(c * cw, 0, cw, kMonthHeader), Qt::AlignCenter, ptBR().toString(m_days.at(c), QStringLiteral("ddd")));
        for (int i = 0; i < m_days.size(); ++i) {
            const QRect r = dayRect(i);
            const QDate d = m_days.at(i);
            p.setPen(QColor::fromRgba(kGridLine));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            // Days of the neighbouring months that fill up the first and last weeks are grey.
            p.setPen(d.month() == m_date.month() ? Qt::black : QColor(0xAA, 0xAA, 0xAA));
            p.drawText(r.adjusted(4, 2, -4, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(d.day()));
            // Gets the full number of entries of the day, not just those with a cell.
            const QString more = agenda::overflowText(int(m_byDay.at(i).size()));
            if (!more.isEmpty()) {
                p.setPen(QColor(0x42, 0x42, 0x42));
                p.drawText(r.adjusted(4, 0, -4, -2), Qt::AlignRight | Qt::AlignBottom, more);
            }
            if (d == m_date)
                drawSelection(p, r);
        }
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // Looks for the day whose rectangle holds the point, so a tap on the weekday row or on the
        // rounding rest at the right does nothing.
        for (int i = 0; i < m_days.size(); ++i)
            if (dayRect(i).contains(e->position().toPoint())) {
                emit m_view->dateTapped(m_days.at(i));
                return;
            }
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        int days = 0;
        switch (e->key()) {
        case Qt::Key_Left: days = -1; break;
        case Qt::Key_Right: days = 1; break;
        case Qt::Key_Up: days = -7; break;
        case Qt::Key_Down: days = 7; break;
        default: QWidget::keyPressEvent(e); return;
        }
        // Arrows are reported like a tap on the new day, seven days up or down. The grid doesn't
        // move its own selection: m_date changes only in display().
        emit m_view->dateTapped(m_date.addDays(days));
    }

private:
    // Grows with the widget; the minimum height set in the constructor keeps it from falling below
    // kMonthRow.
    int rowHeight() const { return (height() - kMonthHeader) / agenda::kMonthWeeks; }

    void placeCells()
    {
        const QList<EntryCell *> cells = m_cells.used();
        int k = 0;
        for (int i = 0; i < m_byDay.size(); ++i) {
            const QRect r = dayRect(i);
            // Has to be the same limit as in display(), or k would run out of step with the cells.
            const int shown = int(qMin<qsizetype>(m_byDay.at(i).size(), agenda::kEntriesPerMonthCell));
            for (int j = 0; j < shown; ++j) {
                EntryCell *cell = cells.at(k++);
                // The first cell starts 22 pixels down, below the day number, and the others
                // follow with a gap of 2.
                cell->setGeometry(r.left() + 2, r.top() + 22 + j * (EntryCell::kHeight + 2), r.width() - 4, EntryCell::kHeight);
                cell->show();
            }
        }
    }

    CalendarView *m_view;
    AvatarPixmaps *m_avatars;
    CellPool m_cells;
    QDate m_date;
    QList<QDate> m_days;
    QList<QList<int>> m_byDay;
};

// --- CalendarView ------------------------------------------------------------------------

CalendarView::CalendarView(QWidget *parent) : QWidget(parent), m_avatars(new AvatarPixmaps(this))
{
    setObjectName(QStringLiteral("calendar"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("periodTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont tf = m_title->font();
    tf.setPointSize(20);
    m_title->setFont(tf);
    // The sign of the step also picks the accessible name and the tooltip.
    auto arrow = [this](icons::Kind kind, const QString &name, int steps) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(icons::icon(kind, Qt::black, 28));
        b->setIconSize(QSize(28, 28));
        b->setAutoRaise(true);
        b->setAccessibleName(steps < 0 ? QStringLiteral("Anterior") : QStringLiteral("Próximo"));
        b->setToolTip(b->accessibleName());
        connect(b, &QToolButton::clicked, this, [this, steps] { step(steps); });
        return b;
    };
    m_previous = arrow(icons::Kind::ChevronLeft, QStringLiteral("previousPeriod"), -1);
    m_next = arrow(icons::Kind::ChevronRight, QStringLiteral("nextPeriod"), 1);
    auto *header = new QHBoxLayout;
    header->addWidget(m_previous);
    header->addWidget(m_title, 1);
    header->addWidget(m_next);

    m_stack = new QStackedWidget(this);
    // Day and week: the day header above the scrolling hour slots.
    auto *timed = new QWidget(m_stack);
    auto *timedLayout = new QVBoxLayout(timed);
    timedLayout->setContentsMargins(0, 0, 0, 0);
    timedLayout->setSpacing(0);
    m_timeScroll = new QScrollArea(timed);
    m_timeScroll->setWidgetResizable(true);
    // Always shown, so that its appearing can't change the width of the columns.
    m_timeScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_timeGrid = new TimeGrid(this, m_avatars, m_timeScroll);
    m_timeScroll->setWidget(m_timeGrid);
    // Made after the grid and the scroll area because it reads the geometry of both.
    m_dayHeader = new DayHeader(m_timeGrid, m_timeScroll, timed);
    timedLayout->addWidget(m_dayHeader);
    timedLayout->addWidget(m_timeScroll, 1);
    // The order of adding matters: rebuild() selects this page as index 0 and the month page as
    // index 1.
    m_stack->addWidget(timed);
    // Month: the grid and, below it, the agenda of the selected day, scrolling together.
    m_monthScroll = new QScrollArea(m_stack);
    m_monthScroll->setWidgetResizable(true);
    m_monthScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *month = new QWidget(m_monthScroll);
    auto *monthLayout = new QVBoxLayout(month);
    monthLayout->setContentsMargins(0, 0, 0, 0);
    m_monthGrid = new MonthGrid(this, m_avatars, month);
    monthLayout->addWidget(m_monthGrid);
    m_agenda = new QWidget(month);
    m_agenda->setObjectName(QStringLiteral("agenda"));
    m_agendaLayout = new QVBoxLayout(m_agenda);
    m_agendaLayout->setContentsMargins(8, 8, 8, 8);
    m_agendaLayout->setSpacing(4);
    m_agendaEmpty = new QLabel(QStringLiteral("Nenhum agendamento neste dia"), m_agenda);
    m_agendaEmpty->setObjectName(QStringLiteral("agendaEmpty"));
    m_agendaEmpty->setStyleSheet(QStringLiteral("color: #757575;"));
    m_agendaLayout->addWidget(m_agendaEmpty);
    monthLayout->addWidget(m_agenda);
    monthLayout->addStretch();
    m_monthScroll->setWidget(month);
    m_stack->addWidget(m_monthScroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(header);
    layout->addWidget(m_stack, 1);

    // The signal doesn't say which picture came, so all cells of the current period repaint and
    // ask the cache again.
    connect(m_avatars, &AvatarPixmaps::arrived, this, [this] {
        for (EntryCell *c : cells())
            c->update();
    });
    m_date = QDateTime::currentDateTime();
    // Last, because it uses the title, the stack and both grids.
    rebuild();
}

void CalendarView::setPeriod(Period period)
{
    m_period = period;
    rebuild();
}

void CalendarView::setDisplayDate(const QDateTime &date)
{
    m_date = date;
    rebuild();
}

void CalendarView::setEntries(QList<CalendarEntry> entries)
{
    m_entries = std::move(entries);
    rebuild();
}

// Keeps the time of day, so the selected hour stays the same from one page to the next.
void CalendarView::step(int steps)
{
    m_date = QDateTime(agenda::stepPeriod(m_period, m_date.date(), steps), m_date.time());
    rebuild();
}

// In the month period the agenda's cells come after those of the grid.
QList<EntryCell *> CalendarView::cells() const
{
    return m_period == Period::Month ? m_monthGrid->cells() + m_agendaCells : m_timeGrid->cells();
}

QWidget *CalendarView::grid() const
{
    return m_period == Period::Month ? static_cast<QWidget *>(m_monthGrid) : m_timeGrid;
}

QPoint CalendarView::slotCentre(const QDateTime &wallClock) const
{
    return m_timeGrid->slotCentre(wallClock);
}

// The month grid is filled only during the month period; in the others, this and overflowOf()
// answer for the month displayed last.
QPoint CalendarView::dayCentre(QDate day) const
{
    return m_monthGrid->dayCentre(day);
}

QString CalendarView::overflowOf(QDate day) const
{
    return agenda::overflowText(int(m_monthGrid->entriesOf(day).size()));
}

void CalendarView::rebuild()
{
    m_title->setText(agenda::periodTitle(m_period, m_date.date()));
    if (m_period == Period::Month) {
        m_stack->setCurrentIndex(1);
        // Has to come before entriesOf(), which reads the lists that display() builds.
        m_monthGrid->display(m_date.date(), m_entries);
        // The agenda of the selected day.
        const QList<int> &today = m_monthGrid->entriesOf(m_date.date());
        while (m_agendaCells.size() < today.size()) {
            auto *cell = new EntryCell(m_agenda);
            cell->setMinimumHeight(EntryCell::kHeight);
            // The label for an empty day stays the last item, and each new cell goes just before
            // it. With two cells the layout counts 3, so the third goes to index 2 and the order
            // of the entries is kept.
            m_agendaLayout->insertWidget(m_agendaLayout->count() - 1, cell);
            connect(cell, &QAbstractButton::clicked, this, [this] { emit dateTapped(m_date.date()); });
            m_agendaCells.append(cell);
        }
        // Surplus cells are deleted here, not hidden as in the grids' pools, and deletion also
        // takes them out of the layout.
        while (m_agendaCells.size() > today.size())
            delete m_agendaCells.takeLast();
        for (qsizetype i = 0; i < today.size(); ++i)
            m_agendaCells.at(i)->setEntry(m_entries.at(today.at(i)), m_avatars);
        m_agendaEmpty->setVisible(today.isEmpty());
        return;
    }
    m_stack->setCurrentIndex(0);
    m_timeGrid->display(agenda::visibleDays(m_period, m_date.date()), m_entries, m_date);
    // The header doesn't notice new days by itself.
    m_dayHeader->update();
}

void CalendarView::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_scrolledOnce) {
        // The working hours in view at first, not midnight.
        m_scrolledOnce = true;
        // On the first show the layout may not have run yet; the viewport needs its real height
        // for the range below.
        layout()->activate();
        m_timeScroll->widget()->adjustSize();
        // Set by hand because setValue() limits its argument to the current range, which could
        // still be too small for the wanted position.
        m_timeScroll->verticalScrollBar()->setRange(0, qMax(0, m_timeGrid->minimumHeight() - m_timeScroll->viewport()->height()));
        // Brings the 7 o'clock line to the top, or as near as the range allows in a tall window.
        // Later shows leave the scroll position alone.
        m_timeScroll->verticalScrollBar()->setValue(7 * kSlotHeight);
    }
}

} // namespace brisqa
