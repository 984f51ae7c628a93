#pragma once

#include <QTableWidget>

#include <functional>

class QLabel;

namespace brisqa {

class SaleCart;

// The cart as a table: "Cód", "Produto/Serviço", "Preço", "Qtd.", "Desc.", "Subtotal" and the
// row's buttons. It follows the cart's row signals, so each change touches one row only; an
// empty cart shows "Nenhum Item Adicionado". The row buttons ("−" and "+", the combo's list,
// the discount and the bin) are drawn by the table's delegate rather than made as widgets,
// so a row costs the same however many rows the cart holds.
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

    // The selected row (-1 when none): the row added last, or the one the arrow keys moved to.
    int selectedCartRow() const;
    // Selects a row (none for an index out of range), scrolled into view when `reveal`.
    void selectCartRow(int index, bool reveal = true);
    // Moves the selection by `by` rows, stopping at the first and last rows.
    void moveSelection(int by);

    // The buttons of one cell inside the cell's rectangle, by name: "decrease", "increase",
    // "comboDetails", "discount", "remove".
    QList<QPair<QString, QRect>> buttonsIn(const QRect &cell, int row, int column) const;
    // Where a row's button is drawn, in viewport coordinates; a null rectangle when the row
    // has no such button.
    QRect buttonRect(int row, const QString &name) const;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void insertCartRow(int index);
    void updateCartRow(int index);
    void removeCartRow(int index);
    // The table's rows were counted again (oldCount, newCount).
    void rowsCounted(int oldCount, int newCount);

    SaleCart *m_cart;
    Actions m_actions;
    QLabel *m_empty;
    bool m_appending = false;
};

} // namespace brisqa
