#pragma once

#include "models/customer.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace brisqa {

struct AppContext;
class CustomerResults;

// "CLIENTES": the search over the company's customers as the user types, from the second
// character on, each change with its own request; only the answer to the latest request is
// shown (an older one arriving late is dropped), and a failed search leaves the results as
// they were. From each result the details
// (a tap on the name) and the form ("Editar Cliente") open; "Novo Cliente" opens the empty
// form. Nothing here searches again after the form closes.
class CustomerShow : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerShow(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QPushButton *newCustomerButton() const { return m_newCustomer; }
    const QList<Customer> &results() const { return m_results; }
    // The result cards, top to bottom (none while a hint text is shown).
    QList<QWidget *> cards() const;
    // The centred text, or "" while the cards are shown.
    QString hintText() const;

    void search(const QString &text);

signals:
    void resultsChanged();

private:
    QWidget *cardFor(const Customer &customer, QWidget *list);

    AppContext &m_context;
    QString m_searchText;
    QList<Customer> m_results;
    quint64 m_searchRequest = 0;
    QLineEdit *m_search;
    QPushButton *m_newCustomer;
    CustomerResults *m_resultsView;
};

} // namespace brisqa
