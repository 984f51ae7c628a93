/*
 * Lays out the password recovery form and wires it to a controller that the page owns. Each edit
 * of the e-mail is copied into the controller, so submitting, from the field or from the button,
 * works on that copy. The controller's busy signal comes back to take the button's action away and
 * restore it. Both ways back to the login go through the controller too.
 */
#include "views/login/forget_password_page.h"

#include "controllers/forget_password_controller.h"
#include "shell/theme.h"
#include "widgets/icons.h"
#include "widgets/image_view.h"
#include "widgets/raw_images.h"
#include "widgets/verdanta_submit_button.h"
#include "widgets/verdanta_text_form_field.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

ForgetPasswordPage::ForgetPasswordPage(AppContext &context, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("forgetPasswordPage"));
    setAccessibleName(QStringLiteral("Esqueceu a senha?"));
    // Created before the widgets because their callbacks reach it through this member; as a child
    // it is deleted with the page.
    m_controller = new ForgetPasswordController(context, this);

    auto *logo = new ImageView(raw_images::image(raw_images::logoBlue));
    logo->setFixedHeight(165);
    logo->setAccessibleName(QStringLiteral("Brisqa"));

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    theme::setVariant(card, "card");
    card->setFixedWidth(300);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(15);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 115));
    card->setGraphicsEffect(shadow);
    auto *form = new QVBoxLayout(card);
    form->setContentsMargins(15, 15, 15, 15);
    form->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Esqueceu a senha?"), card);
    title->setStyleSheet(QStringLiteral("color: #00374B; font-size: 22px; font-weight: 600;"));
    // The callback ignores the text it receives: the controller submits its own copy, which the
    // textChanged connection below keeps current.
    m_email = new VerdantaTextFormField(QStringLiteral("E-MAIL"), Qt::white, QColor::fromRgba(theme::secondary), Qt::transparent,
                                        [this](const QString &) { m_controller->submit(); }, card);
    m_email->setObjectName(QStringLiteral("email"));
    connect(m_email, &VerdantaTextFormField::textChanged, this, [this](const QString &t) { m_controller->email = t; });
    m_send = new VerdantaSubmitButton([this] { m_controller->submit(); }, QStringLiteral("Enviar"), QColor(0xFF435F7A),
                                      QColor::fromRgba(theme::disabled), Qt::white, card);
    m_send->setObjectName(QStringLiteral("send"));
    // While busy the button holds an empty function; afterwards it gets a new submit lambda. The
    // field's callback is not touched here. Both branches are written as std::function because the
    // conditional operator needs one common type.
    connect(m_controller, &ForgetPasswordController::busyChanged, this, [this](bool busy) {
        m_send->setAction(busy ? std::function<void()>() : std::function<void()>([this] { m_controller->submit(); }));
    });
    auto *back = new VerdantaSubmitButton([this] { m_controller->goToLogin(); }, QStringLiteral("Voltar"), Qt::white,
                                          QColor::fromRgba(theme::disabled), QColor::fromRgba(theme::primary), card);
    back->setObjectName(QStringLiteral("back"));
    form->addWidget(title);
    form->addSpacing(10);
    form->addWidget(m_email);
    form->addSpacing(10);
    form->addWidget(m_send);
    form->addSpacing(10);
    form->addWidget(back);

    auto *centre = new QWidget;
    auto *column = new QVBoxLayout(centre);
    column->addStretch();
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(card, 0, Qt::AlignHCenter);
    column->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content widget grow to the viewport's height; without it the two stretches would
    // have no spare room to share and the column would not be centred.
    scroll->setWidgetResizable(true);
    // Clears the scroll area and its content widget, so that the grey filled in paintEvent shows
    // through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(centre);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Belongs to no layout: its size is fixed here and its position is set in paintEvent. Raising
    // it keeps it above the scroll area that covers the page.
    auto *arrow = new QToolButton(this);
    arrow->setObjectName(QStringLiteral("arrowBack"));
    arrow->setIcon(icons::icon(icons::Kind::ArrowBack));
    arrow->setAutoRaise(true);
    arrow->setAccessibleName(QStringLiteral("Voltar"));
    arrow->resize(36, 36);
    connect(arrow, &QToolButton::clicked, this, [this] { m_controller->goToLogin(); });
    arrow->raise();
}

// Fills the background, then pins the arrow 5 pixels from the top and right edges: a page 400 wide
// puts it at x = 400 - 36 - 5 = 359. The arrow is found by its object name, which must stay the
// same as in the constructor.
void ForgetPasswordPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(240, 240, 240));
    if (auto *arrow = findChild<QToolButton *>(QStringLiteral("arrowBack"))) {
        arrow->move(width() - arrow->width() - 5, 5);
        arrow->raise();
    }
}

} // namespace brisqa
