#pragma once

#include "models/cashier.h"

#include <QList>
#include <QWidget>

namespace brisqa {

struct AppContext;
class CashiersListView;

// "Caixas": the company's cashiers, loaded when the page opens. A failed load leaves the table
// empty.
class Cashiers : public QWidget
{
    Q_OBJECT
public:
    explicit Cashiers(AppContext &context, QWidget *parent = nullptr);

    CashiersListView *list() const { return m_list; }
    void fetchCashiers();

signals:
    void cashiersLoaded();

private:
    AppContext &m_context;
    CashiersListView *m_list;
};

} // namespace brisqa
