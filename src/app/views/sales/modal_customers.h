#pragma once

#include "models/customer.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QLineEdit;

namespace brisqa {

struct AppContext;
class CustomerResults;

// The customer picker: a search over the company's customers. A tap on a customer hands its
// id and name to the callback; "Remover Cliente" hands no id and "VENDA BALCÃO".
class ModalSalesType : public QDialog
{
    Q_OBJECT
public:
    using Callback = std::function<void(std::optional<qint64> id, const QString &name)>;

    ModalSalesType(AppContext &context, Callback onChosen, QWidget *parent = nullptr);

    static ModalSalesType *open(AppContext &context, Callback onChosen);

    QLineEdit *searchField() const { return m_search; }
    const QList<Customer> &results() const { return m_results; }
    // The entries shown, top to bottom (empty while a hint text is shown).
    QList<QWidget *> entries() const;
    QString hintText() const; // the centred text, or "" while entries are shown

    void searchCustomers(const QString &text);

signals:
    void resultsChanged();

private:
    void buildContent();
    QWidget *entryFor(const Customer &customer, QWidget *list);
    void choose(std::optional<qint64> id, const QString &name);

    AppContext &m_context;
    Callback m_onChosen;
    QString m_searchText;
    QList<Customer> m_results;
    QLineEdit *m_search;
    CustomerResults *m_resultsView;
};

} // namespace brisqa
