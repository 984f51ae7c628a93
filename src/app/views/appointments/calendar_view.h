#pragma once

#include "models/calendar_layout.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brisqa {

class AvatarPixmaps;

// One calendar entry as every view draws it: a white box with a 5-pixel left border in the
// entry's colour and faint borders elsewhere, the 25×25 avatar and, 8 pixels to its right, the
// subject without its first word. A real button: it takes the focus, Enter or Space taps it,
// and its accessible name is the text it shows.
class EntryCell : public QAbstractButton
{
    Q_OBJECT
public:
    explicit EntryCell(QWidget *parent = nullptr);

    void setEntry(const agenda::CalendarEntry &entry, AvatarPixmaps *avatars);
    const agenda::CalendarEntry &entry() const { return m_entry; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(40, kHeight); }

    static constexpr int kHeight = 29;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    agenda::CalendarEntry m_entry;
    AvatarPixmaps *m_avatars = nullptr;
};

// The avatars of the entry cells: the default asset at first, each address fetched once
// through the picture loader; the cells showing it are repainted when it arrives.
class AvatarPixmaps : public QObject
{
    Q_OBJECT
public:
    explicit AvatarPixmaps(QObject *parent = nullptr);
    QPixmap pixmapFor(const QString &address); // starts the fetch of an http(s) address

signals:
    void arrived();

private:
    QPixmap m_default;
    QHash<QString, QPixmap> m_loaded;
    QHash<QString, bool> m_requested;
};

class TimeGrid;
class MonthGrid;

// The appointment book's calendar: day and week views with hour slots and the month view
// with the agenda of the selected day, a centred period title and the arrows between
// periods. It draws what it is given; taps come out as signals.
class CalendarView : public QWidget
{
    Q_OBJECT
public:
    explicit CalendarView(QWidget *parent = nullptr);

    void setPeriod(agenda::Period period);
    agenda::Period period() const { return m_period; }
    // The date the views open on; a selection mark outlines its slot (day, week) or day (month).
    void setDisplayDate(const QDateTime &date);
    QDateTime displayDate() const { return m_date; }
    void setEntries(QList<agenda::CalendarEntry> entries);
    const QList<agenda::CalendarEntry> &entries() const { return m_entries; }

    // Steps one period back (-1) or forward.
    void step(int steps);

    QLabel *title() const { return m_title; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    // The entry cells in view of the current period (the month's agenda included), in order.
    QList<EntryCell *> cells() const;
    // The widget of the current period's grid, and where a time slot or a month day is on it.
    QWidget *grid() const;
    QPoint slotCentre(const QDateTime &wallClock) const; // day and week
    QPoint dayCentre(QDate day) const;                   // month
    // The text of a month cell's summary ("" when nothing is hidden).
    QString overflowOf(QDate day) const;

    static constexpr int kSlotHeight = 40;
    static constexpr int kLabelWidth = 56;

signals:
    void entryTapped(const QString &id);
    void slotTapped(const QDateTime &wallClock);
    void dateTapped(QDate date);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void rebuild();

    agenda::Period m_period = agenda::Period::Day;
    QDateTime m_date;
    QList<agenda::CalendarEntry> m_entries;
    AvatarPixmaps *m_avatars;
    QLabel *m_title;
    QToolButton *m_previous;
    QToolButton *m_next;
    QStackedWidget *m_stack;
    QWidget *m_dayHeader;
    QScrollArea *m_timeScroll;
    TimeGrid *m_timeGrid;
    QScrollArea *m_monthScroll;
    MonthGrid *m_monthGrid;
    QWidget *m_agenda;
    QVBoxLayout *m_agendaLayout;
    QLabel *m_agendaEmpty;
    QList<EntryCell *> m_agendaCells;
    bool m_scrolledOnce = false;
};

} // namespace brisqa
