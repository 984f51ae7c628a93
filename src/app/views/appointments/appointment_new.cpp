/*
 * Edits the fields of one appointment, new or existing, and sends them off. The constructor builds
 * the form and asks for the professionals and services, which arrive in either order and then
 * select the ids already held. Date, time and duration all pass through recalculate(), so the end
 * shown and the times sent come from the same calculation. submit() checks the two drop-downns,
 * hands the request to sendAppointment() and closes the form.
 */
#include "views/appointments/appointment_new.h"

#include "controllers/appointments_controller.h"
#include "routes/async_apply.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "services/text_forms.h"
#include "shell/app_context.h"
#include "views/sales/modal_customers.h"
#include "widgets/dialog_frame.h"
#include "widgets/filter_date_page.h"
#include "widgets/icons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// Data of the first entry in both drop-downs. It is not a number, so it cannot be mistaken for an
// id.
const QString kNone = QStringLiteral("none");

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(18);
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel *errorLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setStyleSheet(QStringLiteral("color: #B00020;"));
    l->hide();
    return l;
}

// Turns the current entry into an id: "42" gives 42, while "none" or a box with no current entry
// gives no value.
std::optional<qint64> chosenId(const QComboBox *box)
{
    const QString value = box->currentData().toString();
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return value != kNone && ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

// The start supplies date and time in both modes, even when an appointment is passed. Seconds are
// dropped: 14:37:25 becomes 14:37.
AppointmentNew::AppointmentNew(AppContext &context, const QDateTime &start, std::optional<AppoitmentModel> appointment,
                               QWidget *parent)
    : QDialog(parent), m_context(context), m_appointment(std::move(appointment)), m_date(start.date()),
      m_time(QTime(start.time().hour(), start.time().minute()))
{
    setObjectName(QStringLiteral("appointmentNew"));
    if (m_appointment) {
        // The ids are held before the lists exist; fillProfessionals() and fillServices() look
        // them up when the entries arrive.
        m_customerId = m_appointment->customerId;
        m_customerName = m_appointment->customerName.value_or(QString());
        m_professionalId = m_appointment->professionalId;
        m_serviceId = m_appointment->serviceId;
        m_duration = agenda::durationOf(*m_appointment);
    }
    QVBoxLayout *outer = titledDialogLayout(this, isEditing() ? QStringLiteral("Editar Agendamento") : QStringLiteral("Novo Agendamento"),
                                            760, 10);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *form = new QFormLayout(content);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(14);

    // Cliente
    m_customer = new QLineEdit(m_customerName, content);
    m_customer->setObjectName(QStringLiteral("customer"));
    // The name cannot be typed: it comes from the picker through setCustomer(), which keeps it
    // together with its id.
    m_customer->setEnabled(false);
    m_customer->setAccessibleName(QStringLiteral("Cliente"));
    m_customer->setMinimumHeight(40);
    m_customerButton = new QToolButton(content);
    m_customerButton->setObjectName(QStringLiteral("searchCustomer"));
    m_customerButton->setIcon(icons::icon(icons::Kind::Search));
    m_customerButton->setIconSize(QSize(24, 24));
    m_customerButton->setAccessibleName(QStringLiteral("Buscar cliente"));
    m_customerButton->setToolTip(m_customerButton->accessibleName());
    connect(m_customerButton, &QToolButton::clicked, this, &AppointmentNew::openCustomerPicker);
    auto *customerRow = new QHBoxLayout;
    customerRow->addWidget(m_customer, 1);
    customerRow->addWidget(m_customerButton);
    form->addRow(caption(QStringLiteral("Cliente:"), content), customerRow);

    // Profissional, Serviço
    auto dropDown = [content](const QString &name, const QString &hint, const QString &first) {
        auto *box = new QComboBox(content);
        box->setObjectName(name);
        box->setPlaceholderText(hint);
        box->setAccessibleName(hint);
        box->setMinimumHeight(40);
        // This entry is there from the start, so index 0 is valid even while the list is loading
        // or after it failed to load.
        box->addItem(first, kNone);
        return box;
    };
    m_professional = dropDown(QStringLiteral("professional"), QStringLiteral("Profissional"), QStringLiteral("Selecionar o profissional"));
    m_professionalError = errorLabel(content);
    m_professionalError->setObjectName(QStringLiteral("professionalError"));
    auto *professionalColumn = new QVBoxLayout;
    professionalColumn->addWidget(m_professional);
    professionalColumn->addWidget(m_professionalError);
    form->addRow(caption(QStringLiteral("Profissional:"), content), professionalColumn);
    // Connected after the first entry is in, so adding that entry cannot wipe the id of an
    // appointment being edited.
    connect(m_professional, &QComboBox::currentIndexChanged, this, [this] { m_professionalId = chosenId(m_professional); });

    m_service = dropDown(QStringLiteral("service"), QStringLiteral("Serviço"), QStringLiteral("Selecionar o Serviço"));
    m_serviceError = errorLabel(content);
    m_serviceError->setObjectName(QStringLiteral("serviceError"));
    auto *serviceColumn = new QVBoxLayout;
    serviceColumn->addWidget(m_service);
    serviceColumn->addWidget(m_serviceError);
    form->addRow(caption(QStringLiteral("Serviço:"), content), serviceColumn);
    connect(m_service, &QComboBox::currentIndexChanged, this, [this] { m_serviceId = chosenId(m_service); });

    // Data / Hora
    m_dateField = new FilterDate(FilterDate::Variant::Appointment, QStringLiteral("Data de Agendamento"), m_date,
                                 [this](QDate d) { setDate(d); }, content);
    m_dateField->setObjectName(QStringLiteral("date"));
    m_timeField = new FilterTime(QStringLiteral("Horário de Agendamento"), m_time, [this](QTime t) { setTime(t); }, content);
    m_timeField->setObjectName(QStringLiteral("time"));
    auto *when = new QHBoxLayout;
    when->addWidget(m_dateField);
    when->addWidget(m_timeField);
    when->addStretch();
    form->addRow(caption(QStringLiteral("Data / Hora"), content), when);

    // Duração
    m_durationField = new FilterDuration(QStringLiteral("Duração do Agendamento"), m_duration, [this](int m) { setDuration(m); }, content);
    m_durationField->setObjectName(QStringLiteral("duration"));
    // Display only: recalculate() writes it, and the user changes it through the start or the
    // duration.
    m_endTime = new PickerField(QStringLiteral("Horário de Encerramento"), int(icons::Kind::Clock), PickerField::Frame::Outlined, content);
    m_endTime->setObjectName(QStringLiteral("endTime"));
    m_endTime->setFixedWidth(200);
    m_endTime->setEnabled(false);
    auto *duration = new QHBoxLayout;
    duration->addWidget(m_durationField);
    duration->addWidget(m_endTime);
    duration->addStretch();
    form->addRow(caption(QStringLiteral("Duração"), content), duration);

    // Observações
    m_note = new QPlainTextEdit(m_appointment ? m_appointment->note.value_or(QString()) : QString(), content);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setPlaceholderText(QStringLiteral("Observações"));
    m_note->setAccessibleName(QStringLiteral("Observações"));
    m_note->setTabChangesFocus(true);
    m_note->setFixedHeight(96);
    m_note->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #9E9E9E; border-radius: 4px; }"));
    form->addRow(caption(QStringLiteral("Observações:"), content), m_note);

    scroll->setWidget(content);
    // As tall as the form when the window allows (the navigator keeps a dialog inside it).
    scroll->setMinimumHeight(qMin(560, content->sizeHint().height() + 4));
    outer->addWidget(scroll, 1);
    // The buttons come back in the order given here, and the connections below rely on it: 0
    // cancels, 1 submits.
    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("CANCELAR"), QStringLiteral("cancel")},
                                                       {isEditing() ? QStringLiteral("EDITAR") : QStringLiteral("CRIAR"),
                                                        QStringLiteral("submit"), "raised"}});
    connect(row.buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    m_submit = row.buttons[1];
    connect(m_submit, &QPushButton::clicked, this, &AppointmentNew::submit);
    outer->addLayout(row.layout);

    // Needs the end field to exist. It also fills m_times, so the form can be submitted without
    // the date, time or duration being touched.
    recalculate();
    // The two requests run independently. Each callback raises m_loaded, so listsLoaded() goes out
    // once, from whichever finishes second.
    applyWhenLoaded<QList<Professional>>(this, context.api.getProfessionals(), [this](QList<Professional> all) {
        m_professionals = std::move(all);
        fillProfessionals();
        if (++m_loaded == 2)
            emit listsLoaded();
    }, "The professionals of the appointment form could not be loaded");
    applyWhenLoaded<QList<Service>>(this, context.api.getServices(), [this](QList<Service> all) {
        m_services = std::move(all);
        fillServices();
        if (++m_loaded == 2)
            emit listsLoaded();
    }, "The services of the appointment form could not be loaded");
}

QString AppointmentNew::note() const
{
    return m_note->toPlainText();
}

// Adds the professionals behind the "none" entry and selects the id held so far. With entries
// none, 3 and 7, the id 7 selects index 2; an id 9 is not found, so index 0 is selected and the id
// is cleared.
void AppointmentNew::fillProfessionals()
{
    // Without this, a change of index while filling would run the connected handler and could
    // overwrite m_professionalId before it is looked up.
    const QSignalBlocker quiet(m_professional);
    // Users with another profile, or without an id, are not offered.
    for (const Professional &p : m_professionals)
        if (p.id && p.profile == QStringLiteral("PROFESSIONAL"))
            m_professional->addItem(p.name.value_or(QString()), QString::number(*p.id));
    const int at = m_professionalId ? m_professional->findData(QString::number(*m_professionalId)) : -1;
    m_professional->setCurrentIndex(qMax(0, at));
    // The handler is blocked, so the member is brought into line with the box by hand.
    m_professionalId = chosenId(m_professional);
}

// Works like fillProfessionals(), but offers every service that has an id.
void AppointmentNew::fillServices()
{
    const QSignalBlocker quiet(m_service);
    for (const Service &s : m_services)
        if (s.id)
            m_service->addItem(s.name.value_or(QString()), QString::number(*s.id));
    const int at = m_serviceId ? m_service->findData(QString::number(*m_serviceId)) : -1;
    // findData() gives -1 for an id that is not listed, and qMax() turns that into the "none"
    // entry.
    m_service->setCurrentIndex(qMax(0, at));
    m_serviceId = chosenId(m_service);
}

// Like setTime() and setDuration(), stores the value and recalculates; the picker field itself is
// not updated from here.
void AppointmentNew::setDate(QDate date)
{
    m_date = date;
    recalculate();
}

void AppointmentNew::setTime(QTime time)
{
    m_time = time;
    recalculate();
}

void AppointmentNew::setDuration(int minutes)
{
    m_duration = minutes;
    recalculate();
}

// The id is what submit() sends; the name is only shown.
void AppointmentNew::setCustomer(std::optional<qint64> id, const QString &name)
{
    m_customerId = id;
    m_customerName = name;
    m_customer->setText(name);
}

QString AppointmentNew::endTimeText() const
{
    return m_endTime->value();
}

// Must run after each change of date, time or duration, since submit() sends m_times as it stands
// and does not calculate again.
void AppointmentNew::recalculate()
{
    m_times = agenda::calculateEndTime(m_date, m_time, m_duration);
    m_endTime->setValue(text::time(m_times.endTime));
}

void AppointmentNew::openCustomerPicker()
{
    // The picker may answer after this form has gone, so the callback holds it by a guarded
    // pointer.
    QPointer<AppointmentNew> self(this);
    ModalSalesType::open(m_context, [self](std::optional<qint64> id, const QString &name) {
        if (self)
            self->setCustomer(id, name);
    });
}

void AppointmentNew::submit()
{
    // The drop-downs hold the choice; an entry missing from them (a list that did not load)
    // cannot be sent.
    const agenda::FormErrors errors = agenda::validate(chosenId(m_professional), chosenId(m_service));
    // Set on each attempt, so a message from an earlier one disappears as soon as its field is in
    // order.
    m_professionalError->setText(errors.professional);
    m_professionalError->setVisible(!errors.professional.isEmpty());
    m_serviceError->setText(errors.service);
    m_serviceError->setVisible(!errors.service.isEmpty());
    if (!errors.ok())
        return;
    // Copied into locals so that the lambdas below capture values and not this form, which closes
    // right after the request is handed over.
    const std::optional<qint64> professional = m_professionalId;
    const std::optional<qint64> service = m_serviceId;
    const std::optional<qint64> customer = m_customerId;
    const QString note = this->note();
    const QDateTime start = agenda::toLocalWallClock(m_times.start);
    const QDateTime end = agenda::toLocalWallClock(m_times.end);
    // The appointment passed to the constructor decides between update and create. An update sends
    // "SCHEDULED" whatever the status was before, so saving an edit also resets the status.
    if (m_appointment) {
        const QString id = m_appointment->id ? QString::number(*m_appointment->id) : QString();
        sendAppointment(m_context, [=](AppointmentController *c) {
            return c->updateAppointment(id, professional, note, customer, QStringLiteral("SCHEDULED"), service, start, end);
        });
    } else {
        sendAppointment(m_context, [=](AppointmentController *c) {
            return c->create(professional, note, customer, service, start, end);
        });
    }
    // With a navigator, the dialogs and pages above the first one close too, such as the details
    // the edit was opened from. Without one, only this form closes.
    if (m_context.navigator)
        m_context.navigator->popUntilFirst();
    else
        accept();
}

} // namespace brisqa
