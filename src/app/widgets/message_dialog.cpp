/*
 * Builds two kinds of modal message and opens them as routes on a navigator. One waits for the
 * user and reports its closing through the dialog's finished signal; the other is driven by a
 * timer and ignores the keyboard. In both, show() creates the dialog under the navigator's window,
 * pushes it and returns at once, so whatever must follow belongs in the callback and not after the
 * call.
 */
#include "widgets/message_dialog.h"

#include "widgets/dialog_frame.h"
#include "routes/navigator.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace brisqa {

namespace {

// The green check-circle of the success card.
class CheckCircle : public QWidget
{
public:
    explicit CheckCircle(QWidget *parent) : QWidget(parent) { setFixedSize(64, 64); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(theme::success));
        // The inset of 2 leaves a 60 x 60 disc and room for its smoothed edge.
        p.drawEllipse(rect().adjusted(2, 2, -2, -2));
        QPen pen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        // These points are absolute within the 64 x 64 box fixed by the constructor, so another
        // size needs other points.
        const QPolygonF tick{QPointF(18, 33), QPointF(28, 43), QPointF(47, 23)};
        p.drawPolyline(tick);
    }
};

} // namespace

MessageDialog::MessageDialog(const QString &title, const QString &text, const QString &button, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setAccessibleName(title);
    setMinimumWidth(320);
    setMaximumWidth(520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(16);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setAlignment(Qt::AlignCenter);
    theme::setVariant(titleLabel, "dialogTitle");
    auto *textLabel = new QLabel(text, this);
    textLabel->setObjectName(QStringLiteral("text"));
    textLabel->setWordWrap(true);
    textLabel->setAccessibleName(text);
    const DialogButtonRow row = dialogButtonRow(this, {{button, QStringLiteral("button"), "outlined", true}});
    QPushButton *ok = row.buttons[0];
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(titleLabel);
    layout->addWidget(textLabel);
    layout->addLayout(row.layout);
    // Focus given to the dialog itself lands on its one button.
    setFocusProxy(ok);
}

MessageDialog *MessageDialog::show(Navigator *nav, const QString &title, const QString &text,
                                   const QString &button, std::function<void()> onClosed)
{
    auto *dialog = new MessageDialog(title, text, button, nav->window());
    // finished is emitted for accept and reject alike, so one connection covers the button and
    // Escape. It is made before the push, so no closing can be missed.
    if (onClosed)
        connect(dialog, &QDialog::finished, dialog, [onClosed] { onClosed(); });
    nav->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

SuccessCard::SuccessCard(const QString &text, QWidget *parent) : QDialog(parent)
{
    setAccessibleName(text);
    setWindowTitle(text);
    setMinimumWidth(300);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(16);
    auto *icon = new CheckCircle(this);
    icon->setObjectName(QStringLiteral("checkCircle"));
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("text"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSize(14);
    label->setFont(f);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(label);
}

void SuccessCard::keyPressEvent(QKeyEvent *e)
{
    // QDialog::keyPressEvent() is deliberately not called, since it would turn Escape into
    // reject(). The key is accepted, so it does not travel on to the parent either.
    e->accept();
}

SuccessCard *SuccessCard::show(Navigator *nav, const QString &text, int delayMs, std::function<void()> afterDelay)
{
    auto *card = new SuccessCard(text, nav->window());
    nav->push(card, Navigator::Outside::Stays);
    QPointer<Navigator> guard(nav);
    // The timer is tied to the navigator and not to the card: afterDelay still runs if the card
    // has gone by then, but not once the navigator is destroyed.
    QTimer::singleShot(delayMs, nav, [guard, afterDelay] {
        if (!guard)
            return;
        // A given callback replaces the pop, so it has to close the card itself if that is wanted.
        if (afterDelay)
            afterDelay();
        else
            guard->pop();
    });
    return card;
}

SuccessCard *SuccessCard::showClosing(Navigator *nav, const QString &text, int delayMs, std::function<void()> then)
{
    // The callback is built before show() has returned the card, so it captures a shared slot that
    // is filled afterwards. The timer fires from the event loop at the earliest, when the slot is
    // already set, and the QPointer inside turns null if the card is deleted first.
    auto card = std::make_shared<QPointer<SuccessCard>>();
    *card = show(nav, text, delayMs, [card, then = std::move(then)] {
        if (*card)
            (*card)->accept();
        // Runs after the card is closed, and also when the card was already gone.
        if (then)
            then();
    });
    return *card;
}

} // namespace brisqa
