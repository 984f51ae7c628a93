#pragma once

#include "models/sale.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QWidget>

#include <functional>

class QToolButton;

namespace brisqa {

struct AppContext;
class PagedTable;

// The day's sales as table rows. The status column carries no text, only the colour of the
// bar drawn in it (StatusColorRole); the actions column is filled with buttons by the view.
class SalesTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Status, Id, When, Customer, Salesman, Discount, Total, Actions, ColumnCount };
    static constexpr int StatusColorRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void setSales(QList<Sale> sales);
    const QList<Sale> &sales() const { return m_sales; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Green for a sale made ("DONE", "ISSUED"), red for a cancelled one, none otherwise.
    static QColor statusColor(const Sale &sale);

private:
    QList<Sale> m_sales;
};

// The sales table, ten rows a page. The actions of a row: the detail (always), the
// cancellation (a sale of the open cashier that is not cancelled) and the e-mailing of the
// NFC-e (an issued sale). `refresh` runs after a cancellation has been sent.
class SalesListView : public QWidget
{
    Q_OBJECT
public:
    SalesListView(AppContext &context, std::function<void()> refresh, QWidget *parent = nullptr);

    void setSales(QList<Sale> sales);
    const QList<Sale> &sales() const { return m_model->sales(); }
    PagedTable *table() const { return m_table; }

    // The action buttons of a row of the page shown ("show", "cancel", "email"; the absent ones
    // are not there).
    QList<QToolButton *> actionsOfRow(int pageRow) const;

    // What the action buttons do.
    void openDetail(qint64 saleId);
    void openCancellation(const Sale &sale);
    void openEmail(qint64 saleId);

private:
    void placeActions();
    QWidget *makeActions(const Sale &sale);

    AppContext &m_context;
    std::function<void()> m_refresh;
    SalesTableModel *m_model;
    PagedTable *m_table;
    // Drawn once: every row shows the same three.
    QIcon m_showIcon;
    QIcon m_cancelIcon;
    QIcon m_emailIcon;
};

} // namespace brisqa
