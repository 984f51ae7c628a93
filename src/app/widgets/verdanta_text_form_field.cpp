#include "widgets/verdanta_text_form_field.h"

#include "widgets/icons.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

const char *passwordLabel = "Senha";

constexpr int kBorder = 2;
constexpr int kRadius = 4;
constexpr int kLabelLeft = 12;
constexpr int kFloatingTop = 4;
constexpr qreal kFloatingScale = 0.8;

} // namespace

// The label, over the line edit: in the text's place while the field is empty and unfocused,
// else small above it. The small one is the same font drawn scaled, not a font of its own
// size: each font size is a font engine to find and load, which the first screen waits for.
class VerdantaTextFormField::Label : public QWidget
{
public:
    Label(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    bool floating = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QFontMetricsF metrics(font());
        if (floating) {
            p.setPen(QColor(0x55, 0x55, 0x55));
            p.translate(kLabelLeft, kFloatingTop);
            p.scale(kFloatingScale, kFloatingScale);
            p.drawText(QPointF(0, metrics.ascent()), m_text);
        } else {
            p.setPen(QColor(0x66, 0x66, 0x66));
            p.drawText(QPointF(kLabelLeft, (height() - metrics.height()) / 2 + metrics.ascent()), m_text);
        }
    }

private:
    QString m_text;
};

VerdantaTextFormField::VerdantaTextFormField(const QString &label, const QColor &enabledBorder, const QColor &focusedBorder,
                                             const QColor &fill, std::function<void(const QString &)> onEnter, QWidget *parent)
    : QWidget(parent), m_labelText(label), m_enabledBorder(enabledBorder), m_focusedBorder(focusedBorder), m_fill(fill)
{
    setMaximumWidth(600);
    setMinimumWidth(120);
    setFixedHeight(45);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->setAccessibleName(label);
    // The border and the fill are painted by this widget (see paintEvent), not by a style sheet
    // of the line edit: a widget style sheet costs a style of its own and a re-polish.
    m_edit->setFrame(false);
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::black);
    m_edit->setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorder + 10, kBorder + 14, kBorder + 10, kBorder);
    layout->addWidget(m_edit);

    if (label == QLatin1String(passwordLabel)) {
        m_toggle = new QToolButton(this);
        m_toggle->setObjectName(QStringLiteral("toggle"));
        m_toggle->setAutoRaise(true);
        m_toggle->setIconSize(QSize(15, 15));
        m_toggle->setCursor(Qt::PointingHandCursor);
        connect(m_toggle, &QToolButton::clicked, this, [this] {
            m_hidden = !m_hidden;
            updateLook();
        });
        m_edit->setTextMargins(0, 0, 24, 0);
    } else {
        m_hidden = false;
    }

    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &t) {
        updateLook();
        emit textChanged(t);
    });
    connect(m_edit, &QLineEdit::returnPressed, this, [this, onEnter] {
        if (onEnter)
            onEnter(m_edit->text());
    });
    m_label = new Label(label, this);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    updateLook();
}

bool VerdantaTextFormField::isLabelFloating() const
{
    return m_label->floating;
}

QString VerdantaTextFormField::text() const
{
    return m_edit->text();
}

void VerdantaTextFormField::setText(const QString &text)
{
    m_edit->setText(text);
}

void VerdantaTextFormField::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Autofocus: the first field of the window that is shown keeps the focus.
    QWidget *current = window()->focusWidget();
    const bool anotherFieldHasIt = current && current != m_edit && qobject_cast<VerdantaTextFormField *>(current->parentWidget());
    if (!anotherFieldHasIt)
        m_edit->setFocus(Qt::OtherFocusReason);
}

bool VerdantaTextFormField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        updateLook();
        update(); // the border colour follows the focus
    }
    return QWidget::eventFilter(watched, event);
}

void VerdantaTextFormField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_edit->hasFocus() ? m_focusedBorder : m_enabledBorder, kBorder));
    p.setBrush(m_fill);
    const qreal inset = kBorder / 2.0;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
}

void VerdantaTextFormField::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    updateLook();
}

void VerdantaTextFormField::updateLook()
{
    const bool floating = m_edit->hasFocus() || !m_edit->text().isEmpty();
    if (floating != m_label->floating) {
        m_label->floating = floating;
        m_label->update();
    }
    m_label->resize(size());
    m_label->raise();
    if (m_toggle) {
        const QLineEdit::EchoMode mode = m_hidden ? QLineEdit::Password : QLineEdit::Normal;
        if (m_edit->echoMode() != mode || m_toggle->icon().isNull()) {
            m_edit->setEchoMode(mode);
            // An open eye while the text is hidden, a crossed-out eye while it is shown.
            m_toggle->setIcon(icons::icon(m_hidden ? icons::Kind::Eye : icons::Kind::EyeOff, Qt::black, 15));
            m_toggle->setAccessibleName(m_hidden ? QStringLiteral("Mostrar senha") : QStringLiteral("Ocultar senha"));
        }
        m_toggle->resize(24, 24);
        m_toggle->move(width() - 32, (height() - 24) / 2);
        m_toggle->raise();
    }
}

} // namespace brisqa
