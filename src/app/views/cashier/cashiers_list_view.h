#pragma once

#include "models/cashier.h"

#include <QAbstractTableModel>
#include <QList>
#include <QWidget>

class QToolButton;

namespace brisqa {

struct AppContext;
class PagedTable;

// The company's cashiers as table rows, in the order received.
class CashiersTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { OpenedAt, OpenedBy, StartAmount, ClosedAt, ClosedBy, Sales, Reopen, Details, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setCashiers(QList<Cashier> cashiers);
    const QList<Cashier> &cashiers() const { return m_cashiers; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Cashier> m_cashiers;
};

// "CAIXAS": the cashiers ten to a page. Each row opens its cashier's details; the first row of
// the list (the most recent cashier) also offers to reopen it while it is not the open one.
class CashiersListView : public QWidget
{
    Q_OBJECT
public:
    explicit CashiersListView(AppContext &context, QWidget *parent = nullptr);

    void setCashiers(QList<Cashier> cashiers);
    const QList<Cashier> &cashiers() const { return m_model->cashiers(); }
    PagedTable *table() const { return m_table; }

    // The buttons of a row of the page shown ("reopen", "details"; the absent ones are not there).
    QList<QToolButton *> actionsOfRow(int pageRow) const;

    // What the buttons do.
    void openReopen();
    void openDetails(qint64 cashierId);

private:
    void placeActions();

    AppContext &m_context;
    CashiersTableModel *m_model;
    PagedTable *m_table;
};

} // namespace brisqa
