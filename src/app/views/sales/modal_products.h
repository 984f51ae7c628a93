#pragma once

#include "models/item.h"
#include "models/money.h"

#include <QDialog>
#include <QHash>
#include <QScrollArea>

#include <QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brisqa {

struct AppContext;
class Navigator;

// A price as the service writes it ("12.50"), in cents; nullopt when absent or unreadable.
std::optional<Money> readPrice(const std::optional<QString> &text);
// The price an item is sold at. An item whose price does not read as a number is refused with
// a warning on `nav` (when given) rather than sold at R$ 0,00: nullopt.
std::optional<Money> priceToSell(Navigator *nav, const Item &item);

// The result list of the product search. It keeps, for as long as it exists, the quantity
// chosen on each line (by item id and type: a product and a service may share an id), and
// shows a loading placeholder for its first second.
class ProductsListView : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int maxHeight = 550;
    static constexpr int minHeight = 240; // in a window too low for maxHeight
    static constexpr int loadingMs = 1000;

    explicit ProductsListView(QWidget *parent = nullptr);

    // The full height, whatever the list holds: the dialog is sized once, when it opens.
    QSize sizeHint() const override;

    // Redraws the list for this search text and these results.
    void setContent(const QString &searchText, const QList<Item> &results);

    bool isLoading() const { return m_loading; }
    // The quantity chosen on the line of this item (set when the line is first shown).
    double chosenQuantity(const Item &item);
    void setChosenQuantity(const Item &item, double quantity);

    // The line widgets currently shown, in order (empty while a message or the placeholder shows).
    QList<QWidget *> lines() const;
    // The message shown instead of lines ("" when there is none).
    QString message() const;

    // The first quantity of a line: 1 for a combo or an item in stock, else 0.
    static double initialQuantity(const Item &item);
    // A name cut to 50 characters followed by "...".
    static QString shortName(const QString &name);

signals:
    void addPressed(const brisqa::Item &item);   // "Adicionar"
    void lineTapped(const brisqa::Item &item);   // the line itself
    void comboPressed(const brisqa::Item &item); // the combo's list button

private:
    void rebuild();
    QWidget *makeLine(const Item &item);
    QWidget *makePlaceholder();
    static QPair<qint64, QString> keyOf(const Item &item);

    QString m_searchText;
    QList<Item> m_results;
    bool m_loading = true;
    QHash<QPair<qint64, QString>, double> m_chosen;
    QWidget *m_content = nullptr;
};

// "Pesquisar Produto": searches the catalogue on the service as the operator types and adds
// the chosen item to the current sale screen. Only the answer to the latest search is shown:
// one that was overtaken by a later search is dropped, however late it comes.
class ModalProducts : public QDialog
{
    Q_OBJECT
public:
    explicit ModalProducts(AppContext &context, QWidget *parent = nullptr);

    static ModalProducts *open(AppContext &context);

    QLineEdit *searchField() const { return m_search; }
    ProductsListView *list() const { return m_list; }
    const QList<Item> &filteredProducts() const { return m_filteredProducts; }

    // The adding rules of the search: "Adicionar" (weighed items through the weight dialog)
    // and a tap on the line (at once).
    void addPressed(const Item &item);
    void lineTapped(const Item &item);
    // Enter: the result line that has the focus, or else the first one, as if tapped.
    void tapLine();

private:
    void textChanged(const QString &text);
    QCoro::Task<> search(QString text);
    void addToSale(const Item &item, Money price, double quantity);

    AppContext &m_context;
    QLineEdit *m_search;
    ProductsListView *m_list;
    QList<Item> m_filteredProducts;
    quint64 m_latestSearch = 0; // the number of the last search sent
};

} // namespace brisqa
