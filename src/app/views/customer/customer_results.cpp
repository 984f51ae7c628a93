/*
 * Shows the outcome of a customer search as either one centred hint or a scrolling column of
 * entries, never both. show() rebuilds everything from the text and the list it is given, and the
 * factory passed to the constructor builds each entry, so the owner decides what an entry looks
 * like. entries() and hintText() read the current state back from the widgets.
 */
#include "views/customer/customer_results.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brisqa {

CustomerResults::CustomerResults(EntryFactory makeEntry, QWidget *parent)
    : QWidget(parent), m_makeEntry(std::move(makeEntry))
{
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 8, 0);
    m_listLayout->setSpacing(8);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_hint, 1);
    layout->addWidget(m_scroll, 1);
}

void CustomerResults::setHintSizes(int emptySearch, int nothingFound)
{
    m_emptySearchSize = emptySearch;
    m_nothingFoundSize = nothingFound;
}

void CustomerResults::show(const QString &searchText, const QList<Customer> &results)
{
    // Taking an item out of a layout does not delete its widget, so both are deleted here.
    // Pointers got earlier from entries() are invalid after this.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QString hint;
    int size = 0;
    // An empty text wins over any results passed with it.
    if (searchText.isEmpty()) {
        hint = QStringLiteral("Digite o Nome Completo, email, telefone ou CPF (sem pontuação) do(a) cliente para pesquisar");
        size = m_emptySearchSize;
    } else if (results.isEmpty()) {
        hint = QStringLiteral("Nenhum resultado encontrado");
        size = m_nothingFoundSize;
    }
    m_hint->setText(hint);
    // With no size set, the style sheet is cleared and the default font stays.
    m_hint->setStyleSheet(size > 0 ? QStringLiteral("font-size: %1pt;").arg(size) : QString());
    m_hint->setVisible(!hint.isEmpty());
    m_scroll->setVisible(hint.isEmpty());
    if (!hint.isEmpty())
        return;
    for (const Customer &c : results)
        m_listLayout->addWidget(m_makeEntry(c, m_list));
    // The stretch keeps a few entries at the top; it has no widget, so entries() skips it.
    m_listLayout->addStretch();
}

QList<QWidget *> CustomerResults::entries() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_listLayout->count(); ++i)
        if (QWidget *w = m_listLayout->itemAt(i)->widget())
            out << w;
    return out;
}

QString CustomerResults::hintText() const
{
    // isVisibleTo() gives the right answer even before the window itself is shown.
    return m_hint->isVisibleTo(this) ? m_hint->text() : QString();
}

QList<QPair<icons::Kind, QString>> CustomerResults::contacts(const Customer &customer)
{
    QList<QPair<icons::Kind, QString>> out;
    for (const auto &[kind, value] : {qMakePair(icons::Kind::Badge, customer.federalTaxId.value_or(QString())),
                                      qMakePair(icons::Kind::Mail, customer.email),
                                      qMakePair(icons::Kind::Phone, customer.phone)})
        if (!value.isEmpty())
            out.append({kind, value});
    return out;
}

} // namespace brisqa
