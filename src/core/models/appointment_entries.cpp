/*
 * Turns appointment records into calendar entries and computes the times and messages of the
 * appointment form. Record times are read into UTC instants, compared with `now` as instants, and
 * shifted to the display zone only when an entry is filled. buildEntries runs entryOf on each
 * record, which takes the look first, then the filter, then the times. The functions keep no state
 * between calls; the current time is passed in.
 */
#include "models/appointment_entries.h"

#include "models/json_read.h"

namespace brisqa::agenda {

// Absent, unreadable and invalid texts all end as nullopt, so callers have one case to check.
std::optional<QDateTime> instantOf(const std::optional<QString> &iso)
{
    if (!iso)
        return std::nullopt;
    std::optional<QDateTime> dt = readIsoDateTime(*iso);
    if (!dt || !dt->isValid())
        return std::nullopt;
    return dt->toUTC();
}

QDateTime toDisplay(const QDateTime &instant)
{
    // The result is still marked UTC although its fields are shifted: 01:30 UTC on the 10th
    // becomes 22:30 on the 9th. Shifting it a second time would move it three more hours.
    return instant.toUTC().addSecs(kDisplayOffsetSecs);
}

QDateTime toLocalWallClock(const QDateTime &wallClock)
{
    // Copies the date and time fields into a local-time value without converting them, so 14:30
    // stays 14:30.
    return QDateTime(wallClock.date(), wallClock.time());
}

std::optional<Look> lookOf(const AppoitmentModel &a, const QDateTime &now)
{
    const QString status = a.status.value_or(QString());
    if (status == u"CANCELED")
        return std::nullopt;
    if (status == u"CONFIRMED")
        return Look::Confirmed;
    if (status == u"SCHEDULED") {
        const std::optional<QDateTime> start = instantOf(a.startedAt);
        // A start equal to `now` is not late yet, and one that cannot be read counts as Scheduled.
        return start && *start < now.toUTC() ? Look::Late : Look::Scheduled;
    }
    return Look::Other;
}

quint32 colourOf(Look look)
{
    switch (look) {
    case Look::Late: return 0xFFD32F2F;
    case Look::Confirmed: return 0xFF2E7D32;
    case Look::Scheduled:
    case Look::Other: break;
    }
    return 0xFF1976D2;
}

QString legendWordOf(Look look)
{
    switch (look) {
    case Look::Late: return QStringLiteral("ATRASADO");
    case Look::Scheduled: return QStringLiteral("AGENDADO");
    case Look::Confirmed: return QStringLiteral("CONFIRMADO");
    case Look::Other: break;
    }
    return {};
}

QString badgeWordOf(Look look)
{
    return look == Look::Other ? legendWordOf(Look::Scheduled) : legendWordOf(look);
}

QString CalendarEntry::caption() const
{
    // The first space is the border between avatar and caption: "sem-avatar 14:30 - Ana" gives the
    // caption "14:30 - Ana". A subject without a space is all avatar.
    const qsizetype space = subject.indexOf(u' ');
    return space < 0 ? QString() : subject.mid(space + 1);
}

QString CalendarEntry::avatar() const
{
    const qsizetype space = subject.indexOf(u' ');
    return space < 0 ? subject : subject.left(space);
}

namespace {

Professional indiferente()
{
    Professional p;
    p.name = QStringLiteral("Indiferente");
    return p;
}

} // namespace

QList<Professional> filterProfessionals(const QList<Professional> &users)
{
    QList<Professional> out{indiferente()};
    for (const Professional &p : users)
        if (p.profile == QStringLiteral("PROFESSIONAL"))
            out.append(p);
    return out;
}

QList<Professional> allProfessionals(const QList<Professional> &users)
{
    return QList<Professional>{indiferente()} + users;
}

// The pointer refers to an element of `list`, so it is valid only while that list lives and is not
// changed.
const Professional *professionalOf(const QList<Professional> &list, std::optional<qint64> id)
{
    for (const Professional &p : list)
        if (p.id == id)
            return &p;
    return nullptr;
}

std::optional<CalendarEntry> entryOf(const AppoitmentModel &a, const QList<Professional> &professionals,
                                     std::optional<qint64> professionalFilter, const QDateTime &now)
{
    // Cancelled and filtered-out appointments leave before their times are read, so bad times in
    // them do not throw.
    const std::optional<Look> look = lookOf(a, now);
    if (!look)
        return std::nullopt;
    if (professionalFilter && a.professionalId != professionalFilter)
        return std::nullopt;
    const std::optional<QDateTime> start = instantOf(a.startedAt);
    const std::optional<QDateTime> end = instantOf(a.endedAt);
    if (!start || !end)
        throw RecordError(QStringLiteral("AppoitmentModel: started_at/ended_at is not an ISO 8601 instant"));
    const Professional *p = professionalOf(professionals, a.professionalId);
    QString avatar = p ? p->avatarUrl.value_or(QString()).trimmed() : QString();
    // A space inside the address would shift the split that caption() and avatar() make, so such
    // an address is replaced by the placeholder.
    if (avatar.isEmpty() || avatar.contains(u' '))
        avatar = QString::fromLatin1(kNoAvatar);
    CalendarEntry e;
    e.id = a.id ? QString::number(*a.id) : QString();
    e.start = toDisplay(*start);
    e.end = toDisplay(*end);
    e.subject = avatar + u' ' + e.start.toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ")
        + a.customerName.value_or(QString());
    e.look = *look;
    e.colour = colourOf(*look);
    return e;
}

QList<CalendarEntry> buildEntries(const QList<AppoitmentModel> &appointments, const QList<Professional> &professionals,
                                  std::optional<qint64> professionalFilter, const QDateTime &now)
{
    QList<CalendarEntry> out;
    out.reserve(appointments.size());
    // A RecordError from one shown appointment leaves this loop and no partial list is returned.
    for (const AppoitmentModel &a : appointments)
        if (std::optional<CalendarEntry> e = entryOf(a, professionals, professionalFilter, now))
            out.append(std::move(*e));
    return out;
}

FormTimes calculateEndTime(QDate date, QTime time, int durationMinutes)
{
    FormTimes t;
    // Only hours and minutes are kept. With 23:45 and 30 minutes the end is 00:15 on the next day,
    // and endTime alone does not show the change of day.
    t.start = QDateTime(date, QTime(time.hour(), time.minute()), Qt::UTC);
    t.end = t.start.addSecs(qint64(durationMinutes) * 60);
    t.endTime = t.end.time();
    return t;
}

int durationOf(const AppoitmentModel &a)
{
    const std::optional<QDateTime> start = instantOf(a.startedAt);
    const std::optional<QDateTime> end = instantOf(a.endedAt);
    if (!start || !end)
        return 30;
    // Whole minutes, rounded toward zero: 90 seconds give 1. An end before the start gives a
    // negative number or 0.
    return int(start->secsTo(*end) / 60);
}

FormErrors validate(std::optional<qint64> professionalId, std::optional<qint64> serviceId)
{
    // Both choices are checked on every call, so both messages can appear together.
    FormErrors e;
    if (!professionalId)
        e.professional = QStringLiteral("Por favor, selecione um profissional.");
    if (!serviceId)
        e.service = QStringLiteral("Por favor, selecione um serviço.");
    return e;
}

} // namespace brisqa::agenda
