#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPushButton>
#include <QTime>

#include <functional>

class QCalendarWidget;
class QComboBox;
class QTimeEdit;

namespace brisqa {

// The date picker: a calendar limited to [first, last] with "CANCELAR" and "OK". Opened over
// the current route; `onChosen` runs when OK is pressed (not on cancel).
class DatePickerDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Look { Application, Brand };
    DatePickerDialog(QDate initial, QDate first, QDate last, Look look, QWidget *parent = nullptr);

    QCalendarWidget *calendar() const { return m_calendar; }
    QDate date() const;
    void setDate(QDate d);

    // Opens a picker over the route of `anchor` (through its navigator when there is one).
    static DatePickerDialog *open(QWidget *anchor, QDate initial, QDate first, QDate last, Look look,
                                  std::function<void(QDate)> onChosen);

private:
    QCalendarWidget *m_calendar;
};

// The time picker: hours and minutes (24-hour) with "CANCELAR" and "OK".
class TimePickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TimePickerDialog(QTime initial, QWidget *parent = nullptr);
    QTimeEdit *editor() const { return m_edit; }
    QTime time() const;

    static TimePickerDialog *open(QWidget *anchor, QTime initial, std::function<void(QTime)> onChosen);

private:
    QTimeEdit *m_edit;
};

// A tappable field that shows a small label, a value and an icon, underlined or outlined.
class PickerField : public QPushButton
{
    Q_OBJECT
public:
    enum class Frame { Underlined, Outlined };
    PickerField(const QString &label, int iconKind, Frame frame, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override;
    QSize sizeHint() const override;

private:
    QString m_label;
    QString m_value;
    int m_iconKind;
    Frame m_frame;
};

// The date fields. Each variant fixes its own label (the given one is not shown), look and
// picker range.
class FilterDate : public QWidget
{
    Q_OBJECT
public:
    enum class Variant { Appointment, Sale, SalePeriod, Entry };

    // The appointment date and the sale date: callback(date).
    FilterDate(Variant variant, const QString &label, QDate initial, std::function<void(QDate)> callback, QWidget *parent = nullptr);
    // The entry date: callback(date, date).
    FilterDate(const QString &label, QDate initial, std::function<void(QDate, QDate)> callback, QWidget *parent = nullptr);
    // The sale period: callback(start, end), after both pickers.
    FilterDate(const QString &label, QDate start, QDate end, std::function<void(QDate, QDate)> callback, QWidget *parent = nullptr);

    Variant variant() const { return m_variant; }
    QString shownLabel() const;
    QDate selectedDate() const { return m_start; }
    QDate selectedStartDate() const { return m_start; }
    QDate selectedEndDate() const { return m_end; }
    QDate firstDate() const;
    QDate lastDate() const; // the sale date stops at today

    // What a tap does: the single-date variants open their picker; the period opens the start
    // picker and then the end picker.
    void openPicker();
    void openStartPicker();
    void openEndPicker();

private:
    void build();
    void redraw();
    DatePickerDialog::Look look() const;

    Variant m_variant;
    QDate m_start;
    QDate m_end;
    std::function<void(QDate, QDate)> m_callback;
    PickerField *m_field = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_endButton = nullptr;
};

// "Horário de Agendamento": the selected time as "HH:mm" with a clock icon.
class FilterTime : public QWidget
{
    Q_OBJECT
public:
    FilterTime(const QString &label, QTime initial, std::function<void(QTime)> callback, QWidget *parent = nullptr);
    QTime selectedTime() const { return m_time; }
    void openPicker();

private:
    QTime m_time;
    std::function<void(QTime)> m_callback;
    PickerField *m_field;
};

// "Duração do Agendamento": a drop-down of the offered durations (minutes).
class FilterDuration : public QWidget
{
    Q_OBJECT
public:
    FilterDuration(const QString &label, int initialMinutes, std::function<void(int)> callback, QWidget *parent = nullptr);

    // The 43 offered durations in minutes, in the order shown.
    static const QList<int> &offeredDurations();
    // The entries of the drop-down for a selected duration: the offered ones, plus the
    // selected one in its sorted place when it is not among them (a duration the service
    // sent that the list does not offer stays visible instead of turning into another one).
    static QList<int> entriesFor(int selectedMinutes);
    // "HH:mm" for a duration in minutes (hours may pass 24).
    static QString display(int minutes);

    int selectedDuration() const { return m_minutes; }
    QComboBox *comboBox() const { return m_combo; }

private:
    int m_minutes;
    std::function<void(int)> m_callback;
    QComboBox *m_combo;
};

} // namespace brisqa
