/*
 * Lays out the filter pane beside the tabbed calendar and fills both from the API service. A load
 * runs from loadCalendarAppointments through getCalendarAppointments, which awaits the
 * appointments, then the professionals, and has agenda::buildEntries combine them; the result
 * replaces m_entries and goes to the calendar. The first professionals list to arrive is cached
 * and also creates the filter rows. Calendar taps move the display date or push a screen on the
 * navigator. The screen may be destroyed while a coroutine is suspended, so each one holds a
 * QPointer and checks it before touching members again.
 */
#include "views/appointments/schedule_screen.h"

#include "routes/navigator.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "views/appointments/appointment_details.h"
#include "views/appointments/appointment_new.h"
#include "views/appointments/calendar_view.h"
#include "widgets/network_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

namespace brisqa {

using agenda::Period;

namespace {

constexpr int kListHeight = 430;
constexpr int kRowAvatar = 36;

QWidget *legendLine(agenda::Look look, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // QColor::name() gives the "#rrggbb" form, without alpha, which the two style sheets below can
    // take as it is.
    const QString colour = QColor::fromRgba(agenda::colourOf(look)).name();
    auto *bar = new QLabel(line);
    bar->setFixedSize(10, 20);
    bar->setStyleSheet(QStringLiteral("background: %1;").arg(colour));
    auto *word = new QLabel(agenda::legendWordOf(look), line);
    word->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour));
    layout->addWidget(bar);
    layout->addWidget(word);
    layout->addStretch();
    return line;
}

} // namespace

ScheduleScreen::ScheduleScreen(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("scheduleScreen"));
    // The filter pane is made first: Tab reads it before the calendar to its right. It scrolls
    // in a short window (1024 × 600) rather than making it taller.
    auto *paneScroll = new QScrollArea(this);
    paneScroll->setObjectName(QStringLiteral("filterScroll"));
    paneScroll->setFrameShape(QFrame::NoFrame);
    paneScroll->setWidgetResizable(true);
    paneScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    paneScroll->setFocusPolicy(Qt::NoFocus); // a frame: Tab goes to what is in it
    // buildFilterPane also sets m_refresh, m_rowsHost and m_rowsLayout. It must run before the
    // load at the end of the constructor, whose result fills rows into them.
    paneScroll->setWidget(buildFilterPane());
    paneScroll->setMinimumWidth(200);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabBar(right);
    m_tabs->setObjectName(QStringLiteral("periodTabs"));
    m_tabs->addTab(QStringLiteral("Dia"));
    m_tabs->addTab(QStringLiteral("Semana"));
    m_tabs->addTab(QStringLiteral("Mês"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(true);
    m_calendar = new CalendarView(right);
    m_calendar->setDisplayDate(context.now());
    rightLayout->addWidget(m_tabs);
    rightLayout->addWidget(m_calendar, 1);
    // Connected only after the tabs exist: QTabBar emits currentChanged when its first tab is
    // added, and at that point m_calendar is not yet set. Nothing is lost, because the calendar
    // starts on the day period, which matches tab 0.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_calendar->setPeriod(index == 0 ? Period::Day : index == 1 ? Period::Week : Period::Month);
    });
    connect(m_calendar, &CalendarView::slotTapped, this, &ScheduleScreen::tapSlot);
    connect(m_calendar, &CalendarView::entryTapped, this, &ScheduleScreen::tapEntry);
    connect(m_calendar, &CalendarView::dateTapped, this, &ScheduleScreen::tapDate);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(paneScroll, 1);
    layout->addWidget(right, 4);

    // Kept last because the coroutine starts running at once, up to its first suspension, and
    // later uses m_calendar and the row layout. The returned task is dropped; the coroutine
    // carries on without it.
    loadCalendarAppointments();
}

QWidget *ScheduleScreen::buildFilterPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("filterPane"));
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *strip = new QWidget(pane);
    strip->setObjectName(QStringLiteral("filterCaption"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#filterCaption { background: #EEEEEE; }"));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(8, 6, 8, 6);
    auto *caption = new QLabel(QStringLiteral("Filtrar Profissionais"), strip);
    caption->setWordWrap(true);
    m_refresh = new QPushButton(QStringLiteral("Atualizar"), strip);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    theme::setVariant(m_refresh, "outlined");
    m_refresh->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 4px; padding: 4px 8px; }")
                                 .arg(QColor::fromRgba(theme::primary).name()));
    connect(m_refresh, &QPushButton::clicked, this, [this] { loadCalendarAppointments(); });
    stripLayout->addWidget(caption, 1);
    stripLayout->addWidget(m_refresh);
    layout->addWidget(strip);

    auto *scroll = new QScrollArea(pane);
    scroll->setObjectName(QStringLiteral("professionalList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(kListHeight);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    m_rowsHost = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    // This stretch stays the last item and pushes the rows to the top; fillProfessionalRows
    // inserts in front of it.
    m_rowsLayout->addStretch();
    scroll->setWidget(m_rowsHost);
    layout->addWidget(scroll);

    layout->addWidget(legendLine(agenda::Look::Late, pane));
    layout->addWidget(legendLine(agenda::Look::Scheduled, pane));
    layout->addWidget(legendLine(agenda::Look::Confirmed, pane));
    layout->addStretch();
    return pane;
}

// Creates the rows once: it returns while there is no cached list or when rows already exist. Row
// i stands for element i of m_professionals, and the click handlers, m_rows and m_selectedRow all
// rely on that, so the cached list must not be reordered or replaced afterwards.
void ScheduleScreen::fillProfessionalRows()
{
    if (!m_professionals || !m_rows.isEmpty())
        return;
    for (int i = 0; i < m_professionals->size(); ++i) {
        const Professional &p = m_professionals->at(i);
        auto *row = new QPushButton(m_rowsHost);
        row->setObjectName(QStringLiteral("professionalRow"));
        row->setFlat(true);
        row->setAutoDefault(false);
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(kRowAvatar + 12);
        row->setAccessibleName(p.name.value_or(QString()));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(6, 6, 6, 6);
        rowLayout->setSpacing(10);
        auto *avatar = new NetworkImage(QSize(kRowAvatar, kRowAvatar), QStringLiteral(":/assets/images/avatar-default.jpg"), row);
        avatar->setMask(QRegion(0, 0, kRowAvatar, kRowAvatar, QRegion::Ellipse));
        avatar->setUrl(QUrl(p.avatarUrl.value_or(QString())));
        // The avatar and the label cover most of the button. Letting mouse events through them
        // makes a click there reach the row itself.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *name = new QLabel(p.name.value_or(QString()), row);
        name->setObjectName(QStringLiteral("name"));
        // A name containing markup characters is shown literally instead of being read as rich
        // text.
        name->setTextFormat(Qt::PlainText);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        rowLayout->addWidget(avatar);
        rowLayout->addWidget(name, 1);
        connect(row, &QPushButton::clicked, this, [this, i] { selectProfessional(i); });
        // The index just before the trailing stretch: with only the stretch present the count is 1
        // and the row goes to 0, the next one to 1, so the list order is kept.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
        // The rows come after the screen is made: Tab reads them after "Atualizar", above them.
        setTabOrder(m_rows.isEmpty() ? static_cast<QWidget *>(m_refresh) : m_rows.last(), row);
        // A child made after its parent became visible starts hidden.
        row->show();
        m_rows.append(row);
    }
    redraw();
}

// Recolours the names from m_selectedRow: grey for the selected row, black for the others. The
// initial -1 matches no row, so all are black. Each row must keep its child label named "name", as
// the lookup result is used without a check.
void ScheduleScreen::redraw()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *name = m_rows.at(i)->findChild<QLabel *>(QStringLiteral("name"));
        name->setStyleSheet(QStringLiteral("font-size: 14pt; color: %1;").arg(i == m_selectedRow ? QStringLiteral("#9E9E9E")
                                                                                                 : QStringLiteral("#000000")));
    }
}

// Two calls may both find the cache empty and both ask the service. The first to return stores its
// list and builds the rows; the second sees the cache filled and leaves it alone, yet still
// returns what it fetched. If the request throws, the cache stays empty and the next call asks
// again.
QCoro::Task<QList<Professional>> ScheduleScreen::fetchProfessionals()
{
    if (m_professionals) {
        // A copy: QCoro moves from what co_return is given, and the cache must stay.
        QList<Professional> cached = *m_professionals;
        co_return cached;
    }
    QPointer<ScheduleScreen> self(this);
    const QList<Professional> users = co_await m_context.api.getProfessionals();
    QList<Professional> list = agenda::filterProfessionals(users);
    if (self && !self->m_professionals) {
        self->m_professionals = list;
        self->fillProfessionalRows();
    }
    co_return list;
}

// A ServiceError from either request ends in the catch block, which touches no member and so needs
// no check of the screen. A screen destroyed during a wait gives an empty list as well, which
// means that callers cannot tell failure from an empty book by the result alone.
QCoro::Task<QList<agenda::CalendarEntry>> ScheduleScreen::getCalendarAppointments(std::optional<qint64> selectedProfessionalId)
{
    QPointer<ScheduleScreen> self(this);
    ApiService &api = m_context.api;
    try {
        const QList<AppoitmentModel> appointments = co_await api.getAppointments();
        if (!self)
            co_return {};
        const QList<Professional> professionals = co_await self->fetchProfessionals();
        if (!self)
            co_return {};
        co_return agenda::buildEntries(appointments, professionals, selectedProfessionalId, self->m_context.now());
    } catch (const ServiceError &e) {
        qWarning("Error fetching appointments from API: %s", e.what());
    }
    co_return {};
}

QCoro::Task<> ScheduleScreen::loadCalendarAppointments(std::optional<qint64> selectedProfessionalId)
{
    QPointer<ScheduleScreen> self(this);
    QList<agenda::CalendarEntry> entries = co_await getCalendarAppointments(selectedProfessionalId);
    // The members below belong to the screen, so this check must come before them. A failed load
    // passes it with an empty list: the calendar is cleared and entriesLoaded is still emitted.
    if (!self)
        co_return;
    m_entries = std::move(entries);
    m_calendar->setEntries(m_entries);
    emit entriesLoaded();
}

QDateTime ScheduleScreen::displayDate() const
{
    return m_calendar->displayDate();
}

void ScheduleScreen::selectProfessional(int row)
{
    // Ignores rows outside the list and calls made before the professionals have arrived.
    // Selecting the same row again is not filtered out and loads once more.
    if (!m_professionals || row < 0 || row >= m_professionals->size())
        return;
    m_selectedRow = row;
    redraw();
    loadCalendarAppointments(m_professionals->at(row).id);
}

void ScheduleScreen::tapSlot(const QDateTime &wallClock)
{
    // Set before the push, so the calendar already marks the tapped slot when the new screen
    // closes. Without a navigator this is the only effect.
    m_calendar->setDisplayDate(wallClock);
    if (m_context.navigator)
        m_context.navigator->push(new AppointmentNew(m_context, wallClock));
}

void ScheduleScreen::tapEntry(const QString &id)
{
    bool ok = false;
    // Entry ids are text while the details screen takes a number: "42" opens 42, whereas an empty
    // or non-numeric id does nothing.
    const qint64 value = id.toLongLong(&ok);
    if (ok && m_context.navigator)
        m_context.navigator->push(new AppointmentDetails(m_context, value));
}

void ScheduleScreen::tapDate(QDate date)
{
    // Only the day changes and the time of day is carried over: with 10 March 14:30 displayed, a
    // tap on the 12th gives 12 March 14:30.
    m_calendar->setDisplayDate(QDateTime(date, displayDate().time()));
}

} // namespace brisqa
