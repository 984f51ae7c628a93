#pragma once

#include "models/product.h"
#include "widgets/network_image.h"

#include <QAbstractTableModel>
#include <QList>
#include <QWidget>

#include <functional>

namespace brisqa {

struct AppContext;
class RowActionsDelegate;

// The stock screen of the products. Its own namespace: the sale screen's product search has a
// list view of the same name.
class PagedTable;

namespace inventory {

class ProductNameDelegate;

// The rows of the product table: the loaded products and which of them the search keeps (by
// position, so that a keystroke copies no product). One row per kept product, an exact count,
// no selection.
class ProductDataSource : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Available, Minimum, Price, Actions, ColumnCount };
    // The name cell's picture address.
    static constexpr int PhotoRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void setProducts(QList<Product> all, QList<qsizetype> rows);
    const Product &productAt(int row) const { return m_all.at(m_rows.at(row)); }
    QList<Product> products() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The cells' texts.
    static QString availableText(const Product &p);
    static QString minimumText(const Product &p);
    static QString priceText(const Product &p);

private:
    QList<Product> m_all;
    QList<qsizetype> m_rows;
};

// The product table, ten rows a page: picture and name, stock, alert level, price and
// "AJUSTE", which opens the stock adjustment and reloads the list after it (`refresh`).
class ProductsListView : public QWidget
{
    Q_OBJECT
public:
    ProductsListView(AppContext &context, std::function<void()> refresh, QWidget *parent = nullptr);
    ~ProductsListView() override;

    void setProducts(QList<Product> all, QList<qsizetype> rows);
    ProductDataSource *source() const { return m_source; }
    PagedTable *table() const { return m_table; }
    // Where "AJUSTE" and the picture of a row of the page shown lie in the table's viewport
    // (empty when the page has no such row), and where that picture stands.
    QRect adjustRect(int pageRow) const;
    QRect pictureRect(int pageRow) const;
    NetworkImage::State pictureState(int pageRow) const;

    void openAdjustment(qint64 productId);

private:
    AppContext &m_context;
    std::function<void()> m_refresh;
    ProductDataSource *m_source;
    PagedTable *m_table;
    ProductNameDelegate *m_names;
    RowActionsDelegate *m_actions;
};

} // namespace inventory

} // namespace brisqa
