/*
 * Builds the sign-in form and connects it to a controller owned by the page. Text typed in the two
 * fields is mirrored into the controller, and submitting from the button or the password field
 * works on those copies. The controller reports its busy periods back, which changes the button.
 * The widgets sit in a scroll area that lets the background painted by the page show through, and
 * the version text is filled in only after construction.
 */
#include "views/login/login_page.h"

#include "controllers/login_controller.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "widgets/image_view.h"
#include "widgets/link_button.h"
#include "widgets/raw_images.h"
#include "widgets/verdanta_submit_button.h"
#include "widgets/verdanta_text_form_field.h"
#include "services/session_store.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace brisqa {

namespace {

// The version without its build number ("1.2.3+45" -> "1.2.3").
QString versionName()
{
    // Section 0 is everything before the first '+': a version without one comes back whole, and an
    // unset version gives an empty text.
    return QCoreApplication::applicationVersion().section(QLatin1Char('+'), 0, 0);
}

} // namespace

LoginPage::LoginPage(AppContext &context, const QString &email, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginPage"));
    setAccessibleName(QStringLiteral("Login"));
    m_controller = new LoginController(context, this);

    const QColor secondary = QColor::fromRgba(theme::secondary);
    const QColor primary = QColor::fromRgba(theme::primary);

    // Drawn from the pixels built into the program: no file to read or decode.
    auto *logo = new ImageView(raw_images::image(raw_images::logoBlue), this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setFixedHeight(165);
    logo->setAccessibleName(QStringLiteral("Brisqa"));

    // The empty callback means that this field starts no sign-in itself, unlike the password field
    // below.
    m_user = new VerdantaTextFormField(QStringLiteral("Usuário"), secondary, primary, Qt::white, {}, this);
    m_user->setObjectName(QStringLiteral("user"));
    m_user->setText(email);
    // Set by hand because the textChanged connection is made only further down: without this line
    // a prefilled e-mail would be on screen but missing from the controller.
    m_controller->user = email;
    m_password = new VerdantaTextFormField(QStringLiteral("Senha"), secondary, primary, Qt::white,
                                           [this](const QString &) { m_controller->submit(); }, this);
    m_password->setObjectName(QStringLiteral("password"));
    connect(m_user, &VerdantaTextFormField::textChanged, this, [this](const QString &t) { m_controller->user = t; });
    connect(m_password, &VerdantaTextFormField::textChanged, this, [this](const QString &t) { m_controller->password = t; });

    m_submit = new VerdantaSubmitButton([this] { m_controller->submit(); }, QStringLiteral("Entrar"),
                                        QColor::fromRgba(theme::submit), QColor::fromRgba(theme::disabled), Qt::white, this);
    m_submit->setObjectName(QStringLiteral("submit"));
    // Busy only disables the button; Enter in "Senha" still signs in.
    connect(m_controller, &LoginController::busyChanged, this, [this](bool busy) {
        m_submit->setBusy(busy);
        // An empty function while busy, a new submit lambda afterwards; the password field keeps
        // the callback it was built with.
        m_submit->setAction(busy ? std::function<void()>() : std::function<void()>([this] { m_controller->submit(); }));
    });

    auto *forgot = new LinkButton(QStringLiteral("Esqueceu a senha?"), secondary, this);
    forgot->setObjectName(QStringLiteral("forgot"));
    connect(forgot, &LinkButton::clicked, this, [this] { m_controller->goToForgetPassword(); });

    m_version = new QLabel(QStringLiteral("Versão: "), this);
    m_version->setObjectName(QStringLiteral("version"));
    // The store may hold no environment; the label is then empty but still has its place in the
    // column.
    auto *environment = new QLabel(context.store.environment().value_or(QString()), this);
    environment->setObjectName(QStringLiteral("environment"));
    for (QLabel *l : {m_version, environment}) {
        l->setAlignment(Qt::AlignCenter);
        // The palette is copied, changed and set back, since a widget's own palette cannot be
        // edited in place.
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(pal);
    }

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("loginColumn"));
    column->setAttribute(Qt::WA_TranslucentBackground);
    auto *form = new QVBoxLayout(column);
    form->setSpacing(10);
    form->addWidget(logo);
    form->addSpacing(20); // 30 above the first field with the spacing
    for (QWidget *w : std::initializer_list<QWidget *>{m_user, m_password, m_submit})
        form->addWidget(w, 0, Qt::AlignHCenter);
    form->addWidget(forgot, 0, Qt::AlignHCenter);
    form->addWidget(m_version);
    form->addWidget(environment);
    // With an alignment the layout gives these widgets their size hint instead of the column's
    // full width, so a floor of 300 pixels (the smaller of the two numbers) keeps them from being
    // narrower.
    for (QWidget *w : std::initializer_list<QWidget *>{m_user, m_password, m_submit})
        w->setMinimumWidth(qMin(600, 300));
    column->setMaximumWidth(640);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The page's own background shows through the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    // The stretches above and below share the spare height, which centres the column; when the
    // page is too low for it, the scroll area takes over.
    auto *centre = new QWidget;
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->addStretch();
    centreLayout->addWidget(column, 0, Qt::AlignHCenter);
    centreLayout->addStretch();
    scroll->setWidget(centre);
    centre->setAutoFillBackground(false); // setWidget turned it on
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Tab order: the fields, the button, the link.
    setTabOrder(m_user->lineEdit(), m_password->lineEdit());
    // Each call only places its second widget right after its first, so the calls have to follow
    // the chain from the user field to the link.
    setTabOrder(m_password->lineEdit(), m_submit);
    setTabOrder(m_submit, forgot);
    m_user->lineEdit()->setFocus();

    // A zero timer runs loadVersion once control is back in the event loop; until then the label
    // shows only its prefix. With the page as context object, the call is dropped if the page is
    // deleted first.
    QTimer::singleShot(0, this, &LoginPage::loadVersion);
}

void LoginPage::loadVersion()
{
    // Sets the whole text again, prefix included, so a repeated call would not append a second
    // version.
    m_version->setText(QStringLiteral("Versão: ") + versionName());
}

// Qt paints a parent before its children, so this fill lies behind the form.
void LoginPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(theme::loginBackground));
}

} // namespace brisqa
