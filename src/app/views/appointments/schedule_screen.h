#pragma once

#include "models/appointment_entries.h"
#include "models/appoitment_model.h"
#include "models/professional.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace brisqa {

struct AppContext;
class CalendarView;

// The appointment book: the professionals filter on the left (a fifth of the width) and the
// day, week and month views of the same entries on the right. It loads when it is made, on
// "Atualizar" and on a tap on a professional; nothing else reloads it.
class ScheduleScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleScreen(AppContext &context, QWidget *parent = nullptr);

    // Builds the entries again (only the given professional's when an id is given) and redraws.
    QCoro::Task<> loadCalendarAppointments(std::optional<qint64> selectedProfessionalId = std::nullopt);
    // Never fails: a failure is logged and gives no entries.
    QCoro::Task<QList<agenda::CalendarEntry>> getCalendarAppointments(std::optional<qint64> selectedProfessionalId);
    // The filter's list, loaded on first use and kept.
    QCoro::Task<QList<Professional>> fetchProfessionals();

    // The date the views open on (a tap in any view replaces it).
    QDateTime displayDate() const;
    const QList<agenda::CalendarEntry> &entries() const { return m_entries; }
    const std::optional<QList<Professional>> &professionals() const { return m_professionals; }
    int selectedRow() const { return m_selectedRow; }
    CalendarView *calendar() const { return m_calendar; }
    QTabBar *tabs() const { return m_tabs; }
    QPushButton *refreshButton() const { return m_refresh; }
    // The rows of the professional list, top to bottom.
    QList<QPushButton *> professionalRows() const { return m_rows; }

    // Taps.
    void selectProfessional(int row);
    void tapSlot(const QDateTime &wallClock);
    void tapEntry(const QString &id);
    void tapDate(QDate date);

signals:
    // A load replaced the entries.
    void entriesLoaded();

private:
    QWidget *buildFilterPane();
    void fillProfessionalRows();
    void redraw();

    AppContext &m_context;
    QList<agenda::CalendarEntry> m_entries;
    std::optional<QList<Professional>> m_professionals;
    int m_selectedRow = -1;
    QTabBar *m_tabs;
    CalendarView *m_calendar;
    QPushButton *m_refresh = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<QPushButton *> m_rows;
};

} // namespace brisqa
