#pragma once

#include "models/name_index.h"
#include "models/product.h"

#include <QList>
#include <QWidget>

class QLineEdit;

namespace brisqa {
struct AppContext;
}

namespace brisqa::inventory {

class ProductsListView;

// "PRODUTOS": the company's products with their stock and price, loaded once and filtered by
// name as the user types (no request per keystroke), with the stock adjustment of a product.
// It loads when it opens and 3 seconds after an adjustment; a load shows every product again,
// whatever the search field holds, until the next keystroke. A failed load keeps what is shown.
class Products : public QWidget
{
    Q_OBJECT
public:
    explicit Products(AppContext &context, QWidget *parent = nullptr);

    const QList<Product> &allProducts() const { return m_all; }
    QList<Product> filteredProducts() const;
    QLineEdit *searchField() const { return m_search; }
    ProductsListView *list() const { return m_list; }

    // Only the answer to the latest request is shown: an older one that comes late is dropped.
    void fetchProducts();
    void filterProducts(const QString &text);
    // Loads again 3 seconds later.
    void refreshTable();

signals:
    void productsLoaded();

private:
    AppContext &m_context;
    QList<Product> m_all;
    NameIndex m_names;
    quint64 m_request = 0;
    QLineEdit *m_search;
    ProductsListView *m_list;
};

} // namespace brisqa::inventory
