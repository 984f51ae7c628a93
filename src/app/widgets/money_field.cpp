/*
 * Puts a prefix label and a borderless line edit inside one frame, so the two look like a single
 * field. The money formatter shapes what the user types, and value() parses the resulting text on
 * each call, so no separate amount is stored that could fall out of step.
 */
#include "widgets/money_field.h"

#include "widgets/number_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace brisqa {

MoneyField::MoneyField(const QString &prefix, const QString &text, QWidget *parent)
    : QFrame(parent), m_prefix(new QLabel(prefix, this)), m_edit(new QLineEdit(text, this))
{
    setObjectName(QStringLiteral("moneyField"));
    setStyleSheet(QStringLiteral("#moneyField { border: 1px solid #9E9E9E; border-radius: 4px; background: white; }"
                                 "#moneyField QLineEdit { border: none; background: transparent; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(0);
    m_prefix->setObjectName(QStringLiteral("prefix"));
    m_edit->setObjectName(QStringLiteral("amount"));
    m_edit->setMinimumHeight(36);
    row->addWidget(m_prefix);
    row->addWidget(m_edit, 1);
    // The formatter acts on user edits alone, so the initial text is shown just as it was passed.
    CustomNumberTextInputFormatter::attach(m_edit, CustomNumberTextInputFormatter::Variant::Money);
    setFocusProxy(m_edit);
}

QString MoneyField::text() const
{
    return m_edit->text();
}

std::optional<Money> MoneyField::value() const
{
    return Money::fromTyped(m_edit->text());
}

void MoneyField::showEvent(QShowEvent *e)
{
    QFrame::showEvent(e);
    // Later shows leave the focus and the user's selection alone.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_edit->setFocus();
    QPointer<QLineEdit> edit(m_edit);
    // Put off to the event loop so that the selection is made after the show and focus handling
    // now under way; the first typed digit then replaces the whole amount.
    QTimer::singleShot(0, m_edit, [edit] {
        if (edit)
            edit->selectAll();
    });
}

} // namespace brisqa
