#pragma once

#include "models/appoitment_model.h"
#include "models/professional.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// What the appointment book draws, computed without a window: the calendar entries of the
// appointments, their status colours, the display zone and the form's times.
namespace brisqa::agenda {

// The appointment screens show the service's instants at a fixed UTC−3 (no daylight saving),
// whatever the workstation's zone. A "wall-clock" date-time here is a QDateTime in Qt::UTC whose
// fields are the wall clock of that zone, so that adding minutes never meets a zone rule.
constexpr qint64 kDisplayOffsetSecs = -3 * 3600;

// The instant of an ISO 8601 text (a text without zone is a local date-time); nullopt when
// the text is absent or not ISO 8601.
std::optional<QDateTime> instantOf(const std::optional<QString> &iso);
// The wall clock of an instant in the display zone.
QDateTime toDisplay(const QDateTime &instant);
// The wall clock as the service expects a local date-time (no zone designator when written).
QDateTime toLocalWallClock(const QDateTime &wallClock);

// How a status is drawn.
enum class Look { Late, Scheduled, Confirmed, Other };
// The look of an appointment at `now`; nullopt for "CANCELED" (never drawn). A "SCHEDULED"
// appointment is late once its start instant is before now.
std::optional<Look> lookOf(const AppoitmentModel &a, const QDateTime &now);
quint32 colourOf(Look look);       // ARGB
QString legendWordOf(Look look);   // "ATRASADO", "AGENDADO", "CONFIRMADO", "" for Other
// The badge of the details dialog: any other status reads as "AGENDADO".
QString badgeWordOf(Look look);

// The placeholder that stands for a missing avatar address in an entry's subject.
inline constexpr auto kNoAvatar = "sem-avatar";

struct CalendarEntry {
    QString id;        // the appointment's id as decimal text
    QDateTime start;   // wall clock (display zone)
    QDateTime end;
    QString subject;   // avatar address, " ", "HH:mm - " and the customer's name
    quint32 colour = 0;
    Look look = Look::Other;

    // The subject without its first word (what a cell shows), and that first word.
    QString caption() const;
    QString avatar() const;
    bool hasAvatarAddress() const { return avatar().startsWith(QLatin1String("http")); }

    friend bool operator==(const CalendarEntry &, const CalendarEntry &) = default;
};

// The professional list of the filter: "Indiferente" (no id) first, then the users whose
// profile is "PROFESSIONAL", in the order received.
QList<Professional> filterProfessionals(const QList<Professional> &users);
// The details dialog's list: "Indiferente", then every user.
QList<Professional> allProfessionals(const QList<Professional> &users);
// The listed professional of an id (none: "Indiferente", the entry without id); nullptr when
// none matches.
const Professional *professionalOf(const QList<Professional> &list, std::optional<qint64> id);

// The entry of one appointment, or nullopt when it is not shown (cancelled, another
// professional's under a filter). Throws RecordError when its times cannot be read.
std::optional<CalendarEntry> entryOf(const AppoitmentModel &a, const QList<Professional> &professionals,
                                     std::optional<qint64> professionalFilter, const QDateTime &now);
// The entries of every shown appointment, in the order received.
QList<CalendarEntry> buildEntries(const QList<AppoitmentModel> &appointments, const QList<Professional> &professionals,
                                  std::optional<qint64> professionalFilter, const QDateTime &now);

// The form's times: start at the chosen date and time (seconds zero), end after the duration
// (the next day when it passes midnight) and the end's time of day.
struct FormTimes {
    QDateTime start; // wall clock
    QDateTime end;
    QTime endTime;
};
FormTimes calculateEndTime(QDate date, QTime time, int durationMinutes);
// The minutes between the appointment's start and end (30 when they cannot be read).
int durationOf(const AppoitmentModel &a);

// The form's validation, one message per drop-down ("" when its choice is made).
struct FormErrors {
    QString professional;
    QString service;
    bool ok() const { return professional.isEmpty() && service.isEmpty(); }
};
FormErrors validate(std::optional<qint64> professionalId, std::optional<qint64> serviceId);

} // namespace brisqa::agenda
