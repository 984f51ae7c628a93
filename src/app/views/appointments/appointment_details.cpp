/*
 * Shows one appointment in a dialog that fills itself in stages. The constructor puts up a busy
 * bar and starts load(), which fetches the data and then hands over to build(), or to fail() when
 * there is nothing to show. build() lays out the values and the buttons that fit the status, while
 * loadServiceName() fills in the service name later. The requests are coroutines that can outlast
 * the dialog, so they hold it through a QPointer and test that before they touch it again.
 */
#include "views/appointments/appointment_details.h"

#include "controllers/appointments_controller.h"
#include "models/appointment_entries.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "services/text_forms.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "views/appointments/appointment_new.h"
#include "views/appointments/history_modal.h"
#include "views/home/home_page.h"
#include "views/sales/sales_page.h"
#include "widgets/alert_dialog.h"
#include "widgets/dialog_frame.h"
#include "widgets/icons.h"
#include "widgets/message_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// A professional who is not found reads "N/A"; one who is found but has no name gives an empty
// text.
QString nameOrNA(const Professional *p)
{
    return p ? p->name.value_or(QString()) : QStringLiteral("N/A");
}

QProgressBar *busyBar(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    // An empty range makes the bar run as a busy indicator, with no percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    bar->setAccessibleName(QStringLiteral("Carregando"));
    return bar;
}

} // namespace

AppointmentDetails::AppointmentDetails(AppContext &context, qint64 appointmentId, QWidget *parent)
    : QDialog(parent), m_context(context), m_id(appointmentId)
{
    setObjectName(QStringLiteral("appointmentDetails"));
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("Detalhes do Compromisso"), 560, 10);
    // The navigator sizes a dialog when it opens, before the appointment is in: room for it
    // from the start (a smaller window scrolls it).
    setMinimumHeight(640);
    m_progress = busyBar(this);
    layout->addWidget(m_progress);
    // This stretch must stay the last item until build() runs, which inserts the scroll area just
    // before it.
    layout->addStretch();
    // The task is not awaited: it runs up to its first suspension here and goes on from the event
    // loop, after the constructor has returned.
    load();
}

QCoro::Task<> AppointmentDetails::load()
{
    QPointer<AppointmentDetails> self(this);
    ApiService &api = m_context.api;
    // Taken as locals because the dialog may be gone after a co_await, and its members with it.
    const qint64 id = m_id;
    std::optional<AppoitmentModel> found;
    QList<Professional> users;
    try {
        const QList<AppoitmentModel> all = co_await api.getAppointments();
        // The whole list is fetched and searched. An entry without an id never matches, and if two
        // share the id the later one is kept.
        for (const AppoitmentModel &a : all)
            if (a.id == id)
                found = a;
        // The second request is spared when there is no appointment, or no dialog left to show it.
        if (found && self)
            users = co_await api.getProfessionals();
    } catch (const ServiceError &e) {
        qWarning("The appointment could not be loaded: %s", e.what());
        // Also drops an appointment already found when the professionals fail to load, so build()
        // never works with half the data.
        found.reset();
    }
    if (!self)
        co_return;
    // A failed request and an id that is not in the list end the same way.
    if (!found) {
        fail();
        co_return;
    }
    // Both members must be set before build(), which reads the appointment without checking that
    // it is there.
    m_appointment = std::move(found);
    m_professionals = agenda::allProfessionals(users);
    build();
    emit loaded();
}

void AppointmentDetails::fail()
{
    // The dialog has nothing to show: it goes with the message.
    QPointer<AppointmentDetails> self(this);
    // The dialog closes only from the message's callback, by which time it may already have been
    // destroyed; hence the guarded pointer.
    MessageDialog::show(m_context.navigator, QStringLiteral("Erro"), QStringLiteral("Ocorreu um erro ao buscar os appointments."),
                        QStringLiteral("Fechar"), [self] {
                            if (self)
                                self->reject();
                        });
}

// Adds a bold caption with the value below it. Only a value that is itself a QLabel is recorded
// for valueOf(); for any other widget the result is null and the caller has to record the inner
// label itself.
QLabel *AppointmentDetails::addPair(const QString &label, QWidget *value)
{
    auto *caption = new QLabel(label, m_content);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    m_pairs->addWidget(caption);
    m_pairs->addWidget(value);
    m_pairs->addSpacing(10);
    auto *asLabel = qobject_cast<QLabel *>(value);
    if (asLabel) {
        asLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_values.append({label, asLabel});
    }
    return asLabel;
}

QLabel *AppointmentDetails::addPair(const QString &label, const QString &value)
{
    auto *l = new QLabel(value, m_content);
    // Plain text, so that a name such as "<b>Ana</b>" appears with its tags instead of being
    // rendered as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAccessibleName(label);
    return addPair(label, l);
}

// Searches the recorded labels in order and reads the text on screen, so "Serviço" stays empty
// until loadServiceName() has set it.
QString AppointmentDetails::valueOf(const QString &label) const
{
    for (const auto &[name, value] : m_values)
        if (name == label)
            return value->text();
    return {};
}

// Finds a button by its visible text. Null before build() has run, and for an action the status
// does not offer.
QPushButton *AppointmentDetails::action(const QString &text) const
{
    for (QPushButton *b : m_actions)
        if (b->text() == text)
            return b;
    return nullptr;
}

// Called once, by load(). The dialog may already be on screen by then, which is why the new
// widgets are shown explicitly.
void AppointmentDetails::build()
{
    const AppoitmentModel &a = *m_appointment;
    m_progress->hide();
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_pairs = new QVBoxLayout(m_content);
    m_pairs->setContentsMargins(0, 0, 0, 0);
    m_pairs->setSpacing(2);

    addPair(QStringLiteral("Cliente"), a.customerName.value_or(QString()));
    addPair(QStringLiteral("Telefone"), a.customerPhone.value_or(QString()));
    addPair(QStringLiteral("E-mail"), a.customerEmail.value_or(QString()));

    // The look depends on the current time as well as on the appointment; without one it counts as
    // Other.
    const agenda::Look look = agenda::lookOf(a, m_context.now()).value_or(agenda::Look::Other);
    auto *badge = new QLabel(agenda::badgeWordOf(look), m_content);
    badge->setObjectName(QStringLiteral("statusBadge"));
    badge->setAccessibleName(QStringLiteral("Status"));
    // Other borrows the colour of Scheduled, while the badge keeps its own word.
    const QColor colour = QColor::fromRgba(agenda::colourOf(look == agenda::Look::Other ? agenda::Look::Scheduled : look));
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 4px; padding: 4px 10px; font-weight: bold; }")
                             .arg(colour.name()));
    // The row with a stretch keeps the badge as wide as its word instead of filling the column.
    auto *badgeRow = new QWidget(m_content);
    auto *badgeLayout = new QHBoxLayout(badgeRow);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(badge);
    badgeLayout->addStretch();
    addPair(QStringLiteral("Status"), badgeRow);
    // addPair() received the row and not the badge, so the badge is recorded by hand for
    // valueOf("Status").
    m_values.append({QStringLiteral("Status"), badge});

    addPair(QStringLiteral("Profissional"), nameOrNA(agenda::professionalOf(m_professionals, a.professionalId)));

    auto *service = new QWidget(m_content);
    auto *serviceLayout = new QVBoxLayout(service);
    serviceLayout->setContentsMargins(0, 0, 0, 0);
    auto *serviceName = new QLabel(service);
    serviceName->setTextFormat(Qt::PlainText);
    serviceName->setAccessibleName(QStringLiteral("Serviço"));
    serviceLayout->addWidget(serviceName);
    addPair(QStringLiteral("Serviço"), service);
    // Recorded by hand as well, since the value passed to addPair() is a container.
    m_values.append({QStringLiteral("Serviço"), serviceName});
    if (a.serviceId) {
        // The bar shares its parent with the name label; loadServiceName() finds it through that
        // parent, so the two must stay together.
        auto *bar = busyBar(service);
        serviceLayout->addWidget(bar);
        loadServiceName(serviceName);
    } else {
        serviceName->setText(QStringLiteral("N/A"));
    }

    const std::optional<QDateTime> start = agenda::instantOf(a.startedAt);
    const std::optional<QDateTime> end = agenda::instantOf(a.endedAt);
    // Both instants are needed; if either is missing the value stays empty. The start is shown
    // with its date, the end with its time alone.
    addPair(QStringLiteral("Horario Agendado"),
            start && end ? text::dateTime(agenda::toDisplay(*start)) + QStringLiteral(" - ") + text::time(agenda::toDisplay(*end).time())
                         : QString());
    // Only a missing note gives "-"; a note that is present but empty shows as empty.
    addPair(QStringLiteral("Observações"), a.note ? *a.note : QStringLiteral("-"));
    addPair(QStringLiteral("Criado por"), nameOrNA(agenda::professionalOf(m_professionals, a.createdById)));
    addPair(QStringLiteral("Criado em"), a.createdAt.isValid() ? text::dateTime(a.createdAt) : QString());
    m_pairs->addStretch();
    scroll->setWidget(m_content);
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Goes in just before the constructor's stretch: with n items it takes index n - 1. The factor
    // 1 lets it claim the free height.
    column->insertWidget(column->count() - 1, scroll, 1);
    scroll->show(); // at once, not on the next turn of the event loop

    // The actions of its status.
    const bool confirmed = a.status == QStringLiteral("CONFIRMED");
    const QColor primary = QColor::fromRgba(theme::primary);
    auto *row = new QHBoxLayout;
    row->addStretch();
    // Builds one action button, adds it to the row and to m_actions, so the order of the calls is
    // the order on screen. Without auto-default, Enter does not trigger one of these buttons by
    // accident.
    auto add = [&](const QString &text, icons::Kind icon, const QColor &colour, auto onClick) {
        auto *b = new QPushButton(icons::icon(icon, colour), text, this);
        theme::setVariant(b, "text");
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colour.name()));
        connect(b, &QPushButton::clicked, this, onClick);
        row->addWidget(b);
        b->show();
        m_actions.append(b);
    };
    add(QStringLiteral("HISTÓRICO"), icons::Kind::List, primary, [this] { showHistory(); });
    // Only the exact word "CONFIRMED" selects this set; each other status gets edit, confirm and
    // cancel.
    if (confirmed) {
        add(QStringLiteral("CRIAR NOVA VENDA"), icons::Kind::Add, primary, [this] { newSale(); });
        add(QStringLiteral("REABRIR"), icons::Kind::ArrowBack, primary, [this] {
            // The request is put together before the dialog closes. changeStatus() copies all it
            // sends, so nothing in it depends on the dialog afterwards.
            changeStatus(QStringLiteral("SCHEDULED"));
            accept();
        });
    } else {
        add(QStringLiteral("EDITAR"), icons::Kind::Edit, primary, [this] { edit(); });
        add(QStringLiteral("CONFIRMAR"), icons::Kind::CheckCircle, QColor::fromRgba(theme::success),
            [this] {
                changeStatus(QStringLiteral("CONFIRMED"));
                accept();
            });
        add(QStringLiteral("EXCLUIR"), icons::Kind::Close, QColor(0xD3, 0x2F, 0x2F), [this] { askCancel(); });
    }
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

// Replaces the empty service name once the list arrives. Both the label and the dialog are
// guarded, as either may be gone by then.
QCoro::Task<> AppointmentDetails::loadServiceName(QLabel *target)
{
    QPointer<QLabel> label(target);
    QPointer<AppointmentDetails> self(this);
    // Read before the request suspends; build() calls this only when the id is set.
    const std::optional<qint64> id = m_appointment->serviceId;
    QString shown;
    try {
        const QList<Service> services = co_await m_context.api.getServices();
        // Stands unless the loop finds the id, so a service missing from the list is reported in
        // place of its name.
        shown = QStringLiteral("Error: Serviço não encontrado");
        for (const Service &s : services)
            if (s.id == id)
                shown = s.name.value_or(QString());
    } catch (const ServiceError &e) {
        qWarning("The services could not be loaded: %s", e.what());
        shown = QStringLiteral("Error: não foi possível carregar os serviços");
    }
    if (!self || !label)
        co_return;
    label->setText(shown);
    // Searches the label's parent, which holds the busy bar next to the name. Reached after a
    // failure too, so the bar does not keep running.
    for (QProgressBar *bar : label->parentWidget()->findChildren<QProgressBar *>())
        bar->hide();
    emit serviceNameShown();
}

void AppointmentDetails::showHistory()
{
    QPointer<AppointmentDetails> self(this);
    AppContext &ctx = m_context;
    // The lambda captures nothing, because captures would die with the temporary lambda at the
    // first suspension, whereas parameters live in the coroutine's frame. The context is a
    // reference and must outlive the request.
    [](QPointer<AppointmentDetails> self, AppContext &ctx, qint64 id) -> QCoro::Task<> {
        try {
            const QList<AppoitmentModel> entries = co_await ctx.api.getHistoryAppointment(id);
            if (self && ctx.navigator)
                ctx.navigator->push(new HistoryModal(entries));
        } catch (const ServiceError &e) {
            qWarning("The appointment's history could not be loaded: %s", e.what());
        }
    }(self, ctx, m_id);
}

void AppointmentDetails::newSale()
{
    if (!m_context.navigator || !m_appointment)
        return;
    const AppoitmentModel a = *m_appointment;
    auto *home = new HomePage(m_context, HomeScreen::Sale);
    // The sale is filled in before the page is pushed. If the body is not a sales page, the home
    // page opens without the preset.
    if (auto *sale = qobject_cast<SalesPage *>(home->body())) {
        const Professional *p = agenda::professionalOf(m_professionals, a.professionalId);
        // A professional missing from the loaded list still goes along by id, with an empty name
        // and picture.
        sale->presetFromAppointment(a.customerId, a.customerName.value_or(QString()), a.professionalId,
                                    p ? p->name.value_or(QString()) : QString(), p ? p->avatarUrl.value_or(QString()) : QString(),
                                    a.serviceId);
    }
    m_context.navigator->pushPage(home);
}

void AppointmentDetails::changeStatus(const QString &status)
{
    if (!m_appointment)
        return;
    const AppoitmentModel a = *m_appointment;
    // The instants go back as they came, in UTC: a status change never moves the times.
    const QDateTime start = agenda::instantOf(a.startedAt).value_or(QDateTime());
    const QDateTime end = agenda::instantOf(a.endedAt).value_or(QDateTime());
    // The update carries the whole appointment, so each field is sent back as loaded and only the
    // status differs.
    const QString id = QString::number(a.id.value_or(m_id));
    sendAppointment(m_context, [=](AppointmentController *c) {
        return c->updateAppointment(id, a.professionalId, a.note, a.customerId, status, a.serviceId, start, end);
    });
}

void AppointmentDetails::edit()
{
    if (!m_appointment || !m_context.navigator)
        return;
    const std::optional<QDateTime> start = agenda::instantOf(m_appointment->startedAt);
    // Passing the appointment makes the form edit it instead of creating one. The start is
    // converted to display time first; without a readable start the form opens at the current
    // time.
    m_context.navigator->push(new AppointmentNew(m_context, start ? agenda::toDisplay(*start) : m_context.now(), m_appointment));
}

// Asks before cancelling. Confirming does not delete the appointment: it sends the status
// "CANCELED" through changeStatus().
void AppointmentDetails::askCancel()
{
    Navigator *nav = m_context.navigator;
    if (!nav)
        return;
    // The question of this book: a large help mark, a 24-point question, "OK" in the primary
    // colour and "CANCELAR" greyed, 30% of the window wide. Made up before it is shown, since
    // the navigator sizes a dialog when it opens.
    auto *question = new AlertDialog(icons::Kind::Help, QColor(0x21, 0x96, 0xF3), QStringLiteral("Deseja excluir o agendamento?"),
                                     QString(), {QStringLiteral("OK"), QStringLiteral("CANCELAR")}, nav->window());
    if (auto *icon = question->findChild<QLabel *>(QStringLiteral("icon")))
        icon->setPixmap(icons::icon(icons::Kind::Help, QColor(0x21, 0x96, 0xF3), 100).pixmap(100, 100));
    if (auto *title = question->findChild<QLabel *>(QStringLiteral("title"))) {
        QFont f = title->font();
        f.setPointSize(24);
        f.setBold(true);
        title->setFont(f);
        title->setWordWrap(true);
    }
    for (QPushButton *b : question->findChildren<QPushButton *>()) {
        const bool ok = b->text() == QStringLiteral("OK");
        b->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(QColor::fromRgba(ok ? theme::primary : theme::disabled).name()));
    }
    // 30% of the window but at least 360: a width of 1920 gives 576, while 1000 would give 300 and
    // is raised to 360.
    question->setMinimumWidth(qMax(360, nav->window()->width() * 3 / 10));
    QPointer<AppointmentDetails> self(this);
    AppContext &ctx = m_context;
    // The question is the connection's context, so the handler lives as long as the question does,
    // and this dialog is reached only through the guarded pointer.
    connect(question, &QDialog::finished, question, [question, self, &ctx] {
        // The button pressed decides, so closing the question in another way changes nothing.
        if (question->choice() != QStringLiteral("OK") || !self)
            return;
        // Sent before the navigator goes back to its first page, while this dialog is still there
        // to supply the data.
        self->changeStatus(QStringLiteral("CANCELED"));
        if (ctx.navigator)
            ctx.navigator->popUntilFirst();
    });
    nav->push(question, Navigator::Outside::Closes);
}

} // namespace brisqa
