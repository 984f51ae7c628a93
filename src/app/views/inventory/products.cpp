/*
 * Keeps the loaded products together with an index of their names, and gives the list view the
 * whole list plus the positions of the rows to show. Typing only computes new positions, while a
 * load replaces list and index together.
 */
#include "views/inventory/products.h"

#include "routes/async_apply.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "views/inventory/products_list_view.h"
#include "widgets/page_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace brisqa::inventory {

namespace {
constexpr int kRefreshDelayMs = 3000;
} // namespace

Products::Products(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("products"));
    m_search = brisqa::searchField(this, 500, 45);
    connect(m_search, &QLineEdit::textChanged, this, &Products::filterProducts);
    // The list view passes this callback on to the adjustment screen, so it could be called after
    // the page is gone; guard is null by then.
    m_list = new ProductsListView(context, [guard = QPointer<Products>(this)] {
        if (guard)
            guard->refreshTable();
    }, this);
    listScreenLayout(this, QStringLiteral("PRODUTOS"), {m_search}, m_list);

    fetchProducts();
}

QList<Product> Products::filteredProducts() const
{
    return m_list->source()->products();
}

void Products::fetchProducts()
{
    const quint64 request = ++m_request;
    applyWhenLoaded<QList<Product>>(this, m_context.api.getProducts(), [this, request](QList<Product> all) {
        // With requests 1 and 2 under way m_request is 2, so answer 1 is dropped whichever comes
        // first.
        if (request != m_request)
            return;
        m_all = std::move(all);
        m_names = NameIndex::of(m_all);
        m_list->setProducts(m_all, m_names.matching(QString()));
        emit productsLoaded();
    }, "Error fetching products");
}

void Products::filterProducts(const QString &text)
{
    m_list->setProducts(m_all, m_names.matching(text));
}

void Products::refreshTable()
{
    // Tied to this object, the timer does nothing if the page is destroyed while it runs.
    QTimer::singleShot(kRefreshDelayMs, this, &Products::fetchProducts);
}

} // namespace brisqa::inventory
