#pragma once

#include "models/sale.h"

#include <QDialog>
#include <QList>

class QTableWidget;
class QToolButton;

namespace brisqa {

struct AppContext;

// "VENDAS DO CAIXA ATUAL": the open cashier's sales in the order received, each with its
// status label and its actions: the cancellation (a sale not cancelled), the detail of the sale
// as listed, and the e-mailing of its NFC-e (an issued sale). A confirmed cancellation marks the
// row "CANCELADA" at once, closes every dialog and leaves the cancellation to a sales controller.
class SalesCashier : public QDialog
{
    Q_OBJECT
public:
    SalesCashier(AppContext &context, QList<Sale> sales, QWidget *parent = nullptr);

    static SalesCashier *open(AppContext &context, QList<Sale> sales);

    QTableWidget *table() const { return m_table; }
    const QList<Sale> &sales() const { return m_sales; }
    // The status label of a row ("REALIZADA", "CANCELADA" or "").
    QString statusOf(int row) const;
    // The action buttons of a row ("cancel", "show", "email"; the absent ones are not there).
    QList<QToolButton *> actionsOfRow(int row) const;

    // What the action buttons do.
    void openCancellation(int row);
    void openDetail(int row);
    void openEmail(int row);

    // The status label of a sale: its text and colour; no text for a status without one.
    static QString statusText(const Sale &sale);

private:
    void fillRow(int row);

    AppContext &m_context;
    QList<Sale> m_sales;
    QTableWidget *m_table;
};

} // namespace brisqa
