#pragma once

#include <QTableWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace brisqa {

class SaleCart;

// The cart as a table: "Cód", "Produto/Serviço", "Preço", "Qtd.", "Desc.", "Subtotal" and the
// row's buttons. It follows the cart's row signals, so each change touches one row only; an
// empty cart shows "Nenhum Item Adicionado".
class CartTable : public QTableWidget
{
    Q_OBJECT
public:
    // What the row buttons do, by row position at the time of the press.
    struct Actions {
        std::function<void(int)> increase;
        std::function<void(int)> decrease;
        std::function<void(int)> discount;
        std::function<void(int)> remove;
        std::function<void(int)> comboDetails;
    };

    CartTable(SaleCart *cart, Actions actions, QWidget *parent = nullptr);

    QLabel *emptyLabel() const { return m_empty; }
    // The button of a row by its object name: "increase", "decrease", "discount", "remove",
    // "comboDetails" (nullptr when the row has none).
    QAbstractButton *rowButton(int row, const QString &name) const;

private:
    void insertCartRow(int index);
    void updateCartRow(int index);
    void removeCartRow(int index);
    QWidget *makeQuantityCell(int index, QTableWidgetItem *key);
    QWidget *makeNameCell(int index, QTableWidgetItem *key);
    QWidget *makeActionsCell(int index, QTableWidgetItem *key);
    QAbstractButton *makeButton(QWidget *parent, const QString &name, QTableWidgetItem *key,
                                const std::function<void(int)> &action);

    SaleCart *m_cart;
    Actions m_actions;
    QLabel *m_empty;
};

} // namespace brisqa
