/*
 * Draws a button as bare text, leaving clicks and keys to QAbstractButton; hover changes only ask
 * for a repaint, in which the underline is chosen.
 */
#include "widgets/link_button.h"

#include <QEvent>
#include <QPainter>

namespace brisqa {

namespace {
constexpr int kPadding = 2;
}

LinkButton::LinkButton(const QString &text, const QColor &color, QWidget *parent) : QAbstractButton(parent), m_color(color)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Qt sends HoverEnter and HoverLeave, which event() relies on for its repaints, only to
    // widgets with this attribute.
    setAttribute(Qt::WA_Hover);
}

QSize LinkButton::sizeHint() const
{
    // The same mnemonic flag as in paintEvent(), so an "&" marking a shortcut takes no width.
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    return text + QSize(2 * kPadding, 2 * kPadding);
}

bool LinkButton::event(QEvent *e)
{
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
        update();
    return QAbstractButton::event(e);
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont f = font();
    f.setUnderline(hasFocus() || underMouse());
    p.setFont(f);
    p.setPen(isEnabled() ? m_color : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(rect().adjusted(kPadding, kPadding, -kPadding, -kPadding), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

} // namespace brisqa
