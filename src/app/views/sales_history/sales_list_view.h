#pragma once

#include "models/sale.h"

#include <QAbstractTableModel>
#include <QList>
#include <QWidget>

#include <functional>

#include <optional>

namespace brisqa {

struct AppContext;
class PagedTable;
class RowActionsDelegate;

// The day's sales as table rows. The status column carries no text, only the colour of the
// bar drawn in it (StatusColorRole); the actions column offers the names of the row's actions
// (RowActionsDelegate::ActionsRole): "show" always, "cancel" for a sale of the open cashier that
// is not cancelled, "email" for a sale with its authorised document.
class SalesTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Status, Id, When, Customer, Salesman, Discount, Total, Actions, ColumnCount };
    static constexpr int StatusColorRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void setSales(QList<Sale> sales, std::optional<qint64> openCashier);
    const QList<Sale> &sales() const { return m_sales; }
    static QStringList actionsOf(const Sale &sale, std::optional<qint64> openCashier);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Green for a sale made ("DONE", "ISSUED"), red for a cancelled one, none otherwise.
    static QColor statusColor(const Sale &sale);

private:
    QList<Sale> m_sales;
    std::optional<qint64> m_openCashier;
};

// The sales table, ten rows a page, with the action icons of each row: the detail, the
// cancellation and the e-mailing of the NFC-e. `refresh` runs after a cancellation has been sent.
class SalesListView : public QWidget
{
    Q_OBJECT
public:
    SalesListView(AppContext &context, std::function<void()> refresh, QWidget *parent = nullptr);

    void setSales(QList<Sale> sales);
    const QList<Sale> &sales() const { return m_model->sales(); }
    PagedTable *table() const { return m_table; }

    // The actions of a row of the page shown ("show", "cancel", "email"; the absent ones are not
    // there), and where the icon of one lies in the table's viewport.
    QStringList actionsOfRow(int pageRow) const;
    QRect actionRect(int pageRow, const QString &name) const;

    // What the action buttons do.
    void openDetail(qint64 saleId);
    void openCancellation(const Sale &sale);
    void openEmail(qint64 saleId);

private:
    void act(const QModelIndex &pageIndex, const QString &name);

    AppContext &m_context;
    std::function<void()> m_refresh;
    SalesTableModel *m_model;
    PagedTable *m_table;
    RowActionsDelegate *m_actions;
};

} // namespace brisqa
