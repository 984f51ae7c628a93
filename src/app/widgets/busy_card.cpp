/*
 * Shows a waiting card that the user cannot dismiss. show() pushes it so that a tap outside leaves
 * it open, reject() and the key handler hold back the usual ways of closing, and finish() lifts
 * that hold.
 */
#include "widgets/busy_card.h"

#include "routes/navigator.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace brisqa {

BusyCard::BusyCard(const QString &text, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("busyCard"));
    setAccessibleName(text);
    setMinimumWidth(320);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(16);
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    QFont f = m_text->font();
    f.setPointSize(14);
    m_text->setFont(f);
    // A bar with no range moves by itself: the window is alive while the device works.
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(8);
    layout->addWidget(m_text);
    layout->addWidget(bar);
}

BusyCard *BusyCard::show(Navigator *nav, const QString &text)
{
    auto *card = new BusyCard(text, nav->window());
    nav->push(card, Navigator::Outside::Stays);
    return card;
}

QString BusyCard::text() const
{
    return m_text->text();
}

void BusyCard::finish()
{
    // The flag is set first, so that a reject() arriving while the dialog closes is let through as
    // well.
    m_finishing = true;
    QDialog::reject();
}

void BusyCard::reject()
{
    // Qt also sends a window close request through reject(), so this test holds that back too.
    if (m_finishing)
        QDialog::reject();
}

void BusyCard::keyPressEvent(QKeyEvent *e)
{
    // Accepting the key without calling the base class keeps Escape from QDialog and stops the key
    // from passing to the parent.
    e->accept();
}

} // namespace brisqa
