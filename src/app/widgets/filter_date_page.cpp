/*
 * Date, time and duration fields for forms, together with the dialogs that pick a date or a time.
 * A click on a field calls the picker's static open(), which returns at once; accepting the dialog
 * later runs a lambda that stores the value in the field, redraws it and then calls the owner's
 * callback, while cancelling runs no lambda. The sale period chains two pickers and calls back
 * from the second. Durations need no dialog: they come from a combo box filled from a computed
 * list.
 */
#include "widgets/filter_date_page.h"

#include "widgets/dialog_frame.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "widgets/icons.h"
#include "services/text_forms.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// These bounds limit the calendars of the FilterDate variants, except that Sale replaces the upper
// one with today.
const QDate rangeStart(2000, 1, 1);
const QDate rangeEnd(2100, 1, 1);

// Shows a picker over the anchor's route; without a navigator it opens as its own window.
void present(QWidget *anchor, QDialog *dialog)
{
    // Neither branch blocks: the result arrives through the dialog's accepted signal, so callers
    // connect to it before calling this.
    if (Navigator *nav = Navigator::of(anchor)) {
        nav->push(dialog, Navigator::Outside::Closes);
    } else {
        // open() returns while the dialog is still showing, so nothing here could delete it
        // afterwards. The attribute frees it on close; without it, each closed picker would stay
        // in memory until its parent window goes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
}

// Creates the two buttons on the dialog and ties them to reject() and accept(), which is what
// makes accepted fire for OK and not for CANCELAR. The caller still has to add the returned row to
// its layout.
QHBoxLayout *pickerButtons(QDialog *dialog)
{
    // The order here fixes the indexes used below: 0 is cancel, 1 is OK. The variant "text" is
    // spelled out for OK only because isDefault comes after it in the aggregate.
    const DialogButtonRow row = dialogButtonRow(dialog, {{QStringLiteral("CANCELAR"), QStringLiteral("cancel")},
                                                         {QStringLiteral("OK"), QStringLiteral("ok"), "text", true}});
    QObject::connect(row.buttons[0], &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(row.buttons[1], &QPushButton::clicked, dialog, &QDialog::accept);
    return row.layout;
}

// QColor::name() gives "#rrggbb" and drops the alpha, so 0xFF616161 becomes "#616161", a form
// style sheets accept.
QString hex(QRgb c)
{
    return QColor::fromRgba(c).name();
}

} // namespace

// The look decides only the accent colour, used by the header, the navigation bar, the selection
// and the buttons; the other colours are the same for both looks.
DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, Look look, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Selecionar data"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("SELECIONAR DATA"), this);
    header->setObjectName(QStringLiteral("header"));
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setDateRange(first, last);
    // An invalid initial date opens the calendar on today. A date outside [first, last] is moved
    // by the calendar to the nearest end, so a sale date in the future starts on today.
    m_calendar->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());
    const QString primary = hex(look == Look::Brand ? theme::picker::primary : theme::primary);
    header->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 12px; font-weight: 600;")
                              .arg(primary, hex(theme::picker::onPrimary)));
    m_calendar->setStyleSheet(QStringLiteral(
        "QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
        "QCalendarWidget QToolButton { color: %2; background: transparent; font-weight: 600; }"
        "QCalendarWidget QToolButton::menu-indicator { image: none; width: 0px; }"
        "QCalendarWidget QAbstractItemView { selection-background-color: %1; selection-color: %2;"
        " background: %3; color: %4; }"
        "QCalendarWidget QAbstractItemView:disabled { color: #BDBDBD; }")
                                  .arg(primary, hex(theme::picker::onPrimary), hex(theme::picker::surface), hex(theme::picker::onSurface)));
    layout->addWidget(header);
    layout->addWidget(m_calendar);
    layout->addLayout(pickerButtons(this));
    // This has to follow pickerButtons(), which creates the buttons it looks for. The calendar's
    // own navigation buttons are QToolButtons, so the search does not touch them and they keep the
    // colours set above.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setStyleSheet(QStringLiteral("color: %1;").arg(primary));
    // The calendar emits activated on a double-click or Enter on a day, so either one picks the
    // date without going through OK.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    setFocusProxy(m_calendar);
}

QDate DatePickerDialog::date() const
{
    return m_calendar->selectedDate();
}

void DatePickerDialog::setDate(QDate d)
{
    m_calendar->setSelectedDate(d);
}

// The dialog is parented to the anchor's window, not to the anchor, so it can outlive the field
// that opened it; callbacks must allow for that. Callers do not own the returned pointer, and
// without a navigator the dialog deletes itself on close, so it should not be kept past that.
DatePickerDialog *DatePickerDialog::open(QWidget *anchor, QDate initial, QDate first, QDate last, Look look,
                                         std::function<void(QDate)> onChosen)
{
    auto *dialog = new DatePickerDialog(initial, first, last, look, anchor ? anchor->window() : nullptr);
    // The date is read when the dialog is accepted, not when it opens. With the dialog as context
    // object, the connection ends with it.
    connect(dialog, &QDialog::accepted, dialog, [dialog, onChosen] {
        if (onChosen)
            onChosen(dialog->date());
    });
    present(anchor, dialog);
    return dialog;
}

// An invalid initial time starts the editor at 00:00. The accent is theme::primary in every case,
// as this picker has no look to choose.
TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Selecionar horário"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("SELECIONAR HORÁRIO"), this);
    header->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 12px; font-weight: 600;").arg(hex(theme::primary)));
    m_edit = new QTimeEdit(initial.isValid() ? initial : QTime(0, 0), this);
    m_edit->setObjectName(QStringLiteral("time"));
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    QFont f = m_edit->font();
    f.setPointSize(24);
    m_edit->setFont(f);
    m_edit->setAccessibleName(QStringLiteral("Horário"));
    layout->addWidget(header);
    layout->addWidget(m_edit);
    layout->addLayout(pickerButtons(this));
    setFocusProxy(m_edit);
}

QTime TimePickerDialog::time() const
{
    return m_edit->time();
}

TimePickerDialog *TimePickerDialog::open(QWidget *anchor, QTime initial, std::function<void(QTime)> onChosen)
{
    auto *dialog = new TimePickerDialog(initial, anchor ? anchor->window() : nullptr);
    connect(dialog, &QDialog::accepted, dialog, [dialog, onChosen] {
        if (onChosen)
            onChosen(dialog->time());
    });
    present(anchor, dialog);
    return dialog;
}

// A button used for its click, focus and accessibility behaviour, with its appearance painted in
// paintEvent(). The icon kind is held as an int, so the header does not depend on icons.h, and is
// cast back when painting.
PickerField::PickerField(const QString &label, int iconKind, Frame frame, QWidget *parent)
    : QPushButton(parent), m_label(label), m_iconKind(iconKind), m_frame(frame)
{
    setFixedWidth(200);
    // The outlined frame is 6 pixels taller because its border starts 7 pixels down, leaving room
    // for the label that sits across it.
    setFixedHeight(frame == Frame::Outlined ? 56 : 50);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setAccessibleName(label);
}

void PickerField::setValue(const QString &value)
{
    m_value = value;
    // The label is only painted, so the accessible name has to carry it along with the value.
    setAccessibleName(m_label + QStringLiteral(": ") + value);
    setText(value); // for assistive technology and tests; painting is our own
    update();
}

// The constructor fixed the height, so height() is already 56 or 50 here and the hint follows the
// frame.
QSize PickerField::sizeHint() const
{
    return QSize(200, height());
}

// The base class is not called, so the text given to setText() is never drawn by the button and
// m_value is what appears. A change of look, such as a pressed state, has to be painted here.
void PickerField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor line = hasFocus() ? QColor::fromRgba(theme::primary) : QColor(0x75, 0x75, 0x75);
    if (m_frame == Frame::Outlined) {
        p.setPen(QPen(line, hasFocus() ? 2 : 1));
        // The 1-pixel inset keeps the 2-pixel focus pen inside the widget: centred on x = 1, it
        // covers 0 to 2.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 7, -1, -1), 4, 4);
        QFont small = font();
        small.setPointSizeF(8);
        p.setFont(small);
        const QRect labelRect = p.fontMetrics().boundingRect(m_label).translated(10, 0);
        // Clears a gap in the border for the label, 3 pixels wider on each side. boundingRect() is
        // relative to the baseline, so the shift by the ascent brings it to where the text is
        // drawn. It must come after the border and before the text, and it blends in only where
        // the background has the palette's window colour.
        p.fillRect(labelRect.adjusted(-3, 0, 3, 0).translated(0, p.fontMetrics().ascent()), palette().window());
        p.setPen(QColor(0x61, 0x61, 0x61));
        p.drawText(QPoint(10, p.fontMetrics().ascent()), m_label);
    } else {
        p.setPen(QPen(line, hasFocus() ? 2 : 1));
        // At height 50 the line lies at y = 49, so the 2-pixel focus pen covers exactly the last
        // two rows.
        p.drawLine(QPointF(0, height() - 1), QPointF(width(), height() - 1));
        QFont small = font();
        small.setPointSizeF(8);
        p.setFont(small);
        p.setPen(QColor(0x61, 0x61, 0x61));
        p.drawText(QPoint(0, p.fontMetrics().ascent() + 2), m_label);
    }
    QFont big = font();
    big.setPointSizeF(11);
    p.setFont(big);
    p.setPen(Qt::black);
    const int x = m_frame == Frame::Outlined ? 12 : 0;
    p.drawText(QRect(x, 14, width() - 40, height() - 16), Qt::AlignVCenter | Qt::AlignLeft, m_value);
    // The icon's centre is 4 pixels below the middle of the widget, because the label takes up the
    // top: its upper edge is (56 + 8) / 2 - 11 = 21 when outlined and 18 when underlined.
    icons::icon(static_cast<icons::Kind>(m_iconKind), QColor(0x61, 0x61, 0x61), 22).paint(&p, QRect(width() - 30, (height() + 8) / 2 - 11, 22, 22));
}

FilterDate::FilterDate(Variant variant, const QString &, QDate initial, std::function<void(QDate)> callback, QWidget *parent)
    : QWidget(parent), m_variant(variant), m_start(initial), m_end(initial)
{
    // The one-date callback is wrapped so that m_callback has a single signature for all variants;
    // the second date is dropped. An empty callback must not be wrapped: the wrapper would pass
    // the later checks of m_callback and then throw when it called the empty function.
    if (callback)
        m_callback = [callback](QDate d, QDate) { callback(d); };
    build();
}

// Entry has one date, yet its callback takes two and receives the same date twice from
// openPicker().
FilterDate::FilterDate(const QString &, QDate initial, std::function<void(QDate, QDate)> callback, QWidget *parent)
    : QWidget(parent), m_variant(Variant::Entry), m_start(initial), m_end(initial), m_callback(std::move(callback))
{
    build();
}

FilterDate::FilterDate(const QString &, QDate start, QDate end, std::function<void(QDate, QDate)> callback, QWidget *parent)
    : QWidget(parent), m_variant(Variant::SalePeriod), m_start(start), m_end(end), m_callback(std::move(callback))
{
    build();
}

// The switch has no default, so a compiler can warn when a new variant lacks a label.
QString FilterDate::shownLabel() const
{
    switch (m_variant) {
    case Variant::Appointment:
        return QStringLiteral("Data de Agendamento");
    case Variant::Sale:
    case Variant::SalePeriod:
        return QStringLiteral("Data de Venda");
    case Variant::Entry:
        return QStringLiteral("Data do Lançamento");
    }
    return {};
}

QDate FilterDate::firstDate() const
{
    return rangeStart;
}

// Today is read on each call, so a form left open past midnight offers the new day the next time
// its picker opens.
QDate FilterDate::lastDate() const
{
    return m_variant == Variant::Sale ? QDate::currentDate() : rangeEnd;
}

DatePickerDialog::Look FilterDate::look() const
{
    return m_variant == Variant::Appointment ? DatePickerDialog::Look::Application : DatePickerDialog::Look::Brand;
}

// Builds one of two shapes from m_variant, which the constructors must have set. Appointment and
// Sale get m_field; the box variants get m_startButton, and SalePeriod also m_endButton. The
// pointers that stay null tell redraw() what exists.
void FilterDate::build()
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_variant == Variant::Appointment || m_variant == Variant::Sale) {
        m_field = new PickerField(shownLabel(), int(icons::Kind::Calendar),
                                  m_variant == Variant::Sale ? PickerField::Frame::Outlined : PickerField::Frame::Underlined, this);
        m_field->setObjectName(QStringLiteral("field"));
        connect(m_field, &QPushButton::clicked, this, &FilterDate::openPicker);
        outer->addWidget(m_field);
        redraw();
        return;
    }
    // The box variants: a grey 1-pixel border, radius 4, 5 of inner margin.
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("box"));
    // The object name in the selector matters: QLabel derives from QFrame, so a plain QFrame rule
    // would also draw a border around the labels inside the box.
    box->setStyleSheet(QStringLiteral("QFrame#box { border: 1px solid #9E9E9E; border-radius: 4px; }"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(2);
    auto *label = new QLabel(shownLabel(), box);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    label->setFont(bold);
    column->addWidget(label);
    auto *row = new QHBoxLayout;
    // Each call also appends the button to the row, so the order of the calls is the order on
    // screen: start, dash, end.
    auto makeButton = [&](const QString &name) {
        auto *b = new QPushButton(box);
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { color: #212121; background: transparent; border: none; padding: 4px 6px; }"
                                        "QPushButton:focus { text-decoration: underline; }"));
        row->addWidget(b);
        return b;
    };
    m_startButton = makeButton(QStringLiteral("start"));
    if (m_variant == Variant::SalePeriod) {
        // The start button leads through both pickers, while the end button below opens only its
        // own.
        connect(m_startButton, &QPushButton::clicked, this, &FilterDate::openStartPicker);
        auto *dash = new QLabel(QStringLiteral("-"), box);
        QFont f = dash->font();
        f.setBold(true);
        dash->setFont(f);
        row->addWidget(dash);
        m_endButton = makeButton(QStringLiteral("end"));
        connect(m_endButton, &QPushButton::clicked, this, &FilterDate::openEndPicker);
    } else {
        connect(m_startButton, &QPushButton::clicked, this, &FilterDate::openPicker);
    }
    auto *icon = new QLabel(box);
    icon->setPixmap(icons::icon(icons::Kind::Calendar, QColor(0x61, 0x61, 0x61), 22).pixmap(22, 22));
    row->addWidget(icon);
    row->addStretch();
    column->addLayout(row);
    outer->addWidget(box);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    redraw();
}

// Must run after every change of m_start or m_end, since the widgets hold formatted copies of the
// dates.
void FilterDate::redraw()
{
    if (m_field)
        m_field->setValue(text::date(m_start));
    if (m_startButton) {
        m_startButton->setText(text::date(m_start));
        m_startButton->setAccessibleName(shownLabel() + QStringLiteral(": ") + text::date(m_start));
    }
    if (m_endButton) {
        m_endButton->setText(text::date(m_end));
        m_endButton->setAccessibleName(shownLabel() + QStringLiteral(" até: ") + text::date(m_end));
    }
}

void FilterDate::openPicker()
{
    if (m_variant == Variant::SalePeriod) {
        openStartPicker();
        return;
    }
    // The picker returns at once and belongs to the window, so this widget may be gone when the
    // date arrives. The QPointer turns null in that case and the result is dropped.
    QPointer<FilterDate> self(this);
    DatePickerDialog::open(this, m_start, firstDate(), lastDate(), look(), [self](QDate d) {
        if (!self)
            return;
        // A single-date variant keeps both ends equal, so selectedEndDate() agrees with
        // selectedDate(). They are stored before the callback runs, so the callback can read them.
        self->m_start = self->m_end = d;
        self->redraw();
        if (self->m_callback)
            self->m_callback(d, d);
    });
}

// Stores and shows the new start but does not call back; that is left to openEndPicker(), which
// has both dates.
void FilterDate::openStartPicker()
{
    QPointer<FilterDate> self(this);
    DatePickerDialog::open(this, m_start, firstDate(), lastDate(), look(), [self](QDate d) {
        if (!self)
            return;
        self->m_start = d;
        self->redraw();
        // The end picker opens once the start picker has left the stack.
        QTimer::singleShot(0, self, [self] {
            // The event loop runs between the two pickers and could delete the widget, so it is
            // checked again.
            if (self)
                self->openEndPicker();
        });
    });
}

// Also opened directly by the end button; the callback then gets the start already shown together
// with the new end.
void FilterDate::openEndPicker()
{
    QPointer<FilterDate> self(this);
    DatePickerDialog::open(this, m_end, firstDate(), lastDate(), look(), [self](QDate d) {
        if (!self)
            return;
        self->m_end = d;
        self->redraw();
        if (self->m_callback)
            self->m_callback(self->m_start, self->m_end);
    });
}

// An invalid initial time stays in m_time until a time is accepted, although the picker itself
// then starts at 00:00.
FilterTime::FilterTime(const QString &, QTime initial, std::function<void(QTime)> callback, QWidget *parent)
    : QWidget(parent), m_time(initial), m_callback(std::move(callback))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field = new PickerField(QStringLiteral("Horário de Agendamento"), int(icons::Kind::Clock), PickerField::Frame::Underlined, this);
    m_field->setObjectName(QStringLiteral("field"));
    m_field->setValue(text::time(m_time));
    layout->addWidget(m_field);
    connect(m_field, &QPushButton::clicked, this, &FilterTime::openPicker);
}

void FilterTime::openPicker()
{
    QPointer<FilterTime> self(this);
    TimePickerDialog::open(this, m_time, [self](QTime t) {
        if (!self)
            return;
        self->m_time = t;
        self->m_field->setValue(text::time(t));
        if (self->m_callback)
            self->m_callback(t);
    });
}

// Built once, on the first call. The loop yields 48 steps from 15 to 720 minutes and skips five
// (465, 525, 585, 645 and 705), which leaves 43. The ascending order is required by the binary
// search in entriesFor().
const QList<int> &FilterDuration::offeredDurations()
{
    static const QList<int> list = [] {
        QList<int> out;
        for (int m = 15; m <= 12 * 60; m += 15) {
            // 07:45, 08:45, ..., 11:45 are not offered.
            if (m % 60 == 45 && m / 60 >= 7)
                continue;
            out << m;
        }
        return out;
    }();
    return list;
}

// Works on a copy, so the shared list stays as it is. For 50, lower_bound() stops at 60 and the
// result reads 45, 50, 60; 0 goes first and 750 last. A negative value is not added.
QList<int> FilterDuration::entriesFor(int selectedMinutes)
{
    QList<int> out = offeredDurations();
    if (!out.contains(selectedMinutes) && selectedMinutes >= 0) {
        auto at = std::lower_bound(out.begin(), out.end(), selectedMinutes);
        out.insert(at, selectedMinutes);
    }
    return out;
}

// Two digits is a minimum width, not a limit: 95 gives "01:35" and 6000 gives "100:00".
QString FilterDuration::display(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

FilterDuration::FilterDuration(const QString &, int initialMinutes, std::function<void(int)> callback, QWidget *parent)
    : QWidget(parent), m_minutes(initialMinutes), m_callback(std::move(callback))
{
    setFixedWidth(200);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(QStringLiteral("Duração do Agendamento"), this);
    QFont small = label->font();
    small.setPointSizeF(8);
    label->setFont(small);
    label->setStyleSheet(QStringLiteral("color: #616161;"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("durations"));
    m_combo->setAccessibleName(label->text());
    label->setBuddy(m_combo);
    for (int m : entriesFor(initialMinutes))
        m_combo->addItem(display(m), m);
    // The combo box selects its first entry as soon as it is filled, so the index is set
    // explicitly. For a negative duration findData() returns -1, which leaves the box without a
    // selection rather than showing 00:15.
    m_combo->setCurrentIndex(m_combo->findData(initialMinutes));
    layout->addWidget(label);
    layout->addWidget(m_combo);
    // activated comes from the user's choice only, so setCurrentIndex() above or elsewhere does
    // not call back. It also fires when the current entry is picked again, so the callback may
    // receive an unchanged value.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        m_minutes = m_combo->itemData(index).toInt();
        if (m_callback)
            m_callback(m_minutes);
    });
}

} // namespace brisqa
