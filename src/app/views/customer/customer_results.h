#pragma once

#include "models/customer.h"
#include "widgets/icons.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace brisqa {

// The middle of a customer search (the customers screen and the sale screen's picker): the
// centred hint while nothing is typed, "Nenhum resultado encontrado" while there are no
// results, else one entry per customer in the order given.
class CustomerResults : public QWidget
{
    Q_OBJECT
public:
    using EntryFactory = std::function<QWidget *(const Customer &, QWidget *list)>;

    CustomerResults(EntryFactory makeEntry, QWidget *parent = nullptr);

    // The hint's point size while nothing is typed, and while nothing was found.
    void setHintSizes(int emptySearch, int nothingFound);
    void show(const QString &searchText, const QList<Customer> &results);

    QList<QWidget *> entries() const;
    QString hintText() const; // "" while entries are shown

    // The tax number, the first e-mail and the first phone that are not empty, each with its icon.
    static QList<QPair<icons::Kind, QString>> contacts(const Customer &customer);

private:
    EntryFactory m_makeEntry;
    QLabel *m_hint;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    int m_emptySearchSize = 0;
    int m_nothingFoundSize = 0;
};

} // namespace brisqa
