#pragma once

#include "models/appointment_entries.h"
#include "models/appoitment_model.h"
#include "models/professional.h"
#include "models/service.h"

#include <QDialog>
#include <QList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace brisqa {

struct AppContext;
class FilterDate;
class FilterDuration;
class FilterTime;
class PickerField;

// "Novo Agendamento" / "Editar Agendamento": the customer, professional, service, date, time,
// duration and note of an appointment. The end is worked out again on every change of date,
// time or duration; the form is checked only when it is sent, and it closes every dialog down
// to the first screen as soon as the request leaves.
class AppointmentNew : public QDialog
{
    Q_OBJECT
public:
    // `start` is a wall clock of the display zone: the tapped slot, or the appointment's start
    // shifted like the calendar when editing.
    AppointmentNew(AppContext &context, const QDateTime &start, std::optional<AppoitmentModel> appointment = std::nullopt,
                   QWidget *parent = nullptr);

    bool isEditing() const { return m_appointment.has_value(); }
    std::optional<qint64> customerId() const { return m_customerId; }
    QString customerName() const { return m_customerName; }
    std::optional<qint64> professionalId() const { return m_professionalId; }
    std::optional<qint64> serviceId() const { return m_serviceId; }
    int duration() const { return m_duration; }
    const agenda::FormTimes &times() const { return m_times; }
    QString note() const;

    // What the date, time and duration fields report.
    void setDate(QDate date);
    void setTime(QTime time);
    void setDuration(int minutes);
    void setCustomer(std::optional<qint64> id, const QString &name);

    QComboBox *professionalChoice() const { return m_professional; }
    QComboBox *serviceChoice() const { return m_service; }
    FilterDuration *durationField() const { return m_durationField; }
    QString endTimeText() const;
    QLabel *professionalError() const { return m_professionalError; }
    QLabel *serviceError() const { return m_serviceError; }
    QPlainTextEdit *noteEdit() const { return m_note; }
    QToolButton *customerButton() const { return m_customerButton; }
    QPushButton *submitButton() const { return m_submit; }

    // "CRIAR" / "EDITAR".
    void submit();

signals:
    void listsLoaded();

private:
    void recalculate();
    void fillProfessionals();
    void fillServices();
    void openCustomerPicker();

    AppContext &m_context;
    std::optional<AppoitmentModel> m_appointment;
    std::optional<qint64> m_customerId;
    QString m_customerName;
    std::optional<qint64> m_professionalId;
    std::optional<qint64> m_serviceId;
    QDate m_date;
    QTime m_time;
    int m_duration = 30;
    agenda::FormTimes m_times;
    QList<Professional> m_professionals;
    QList<Service> m_services;
    int m_loaded = 0;

    QLineEdit *m_customer;
    QToolButton *m_customerButton;
    QComboBox *m_professional;
    QLabel *m_professionalError;
    QComboBox *m_service;
    QLabel *m_serviceError;
    FilterDate *m_dateField;
    FilterTime *m_timeField;
    FilterDuration *m_durationField;
    PickerField *m_endTime;
    QPlainTextEdit *m_note;
    QPushButton *m_submit;
};

} // namespace brisqa
