#pragma once

#include "models/item.h"
#include "models/sale.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTableWidget;

namespace brisqa {

struct AppContext;

// The detail of one recorded sale, as it was fetched: who, when, its lines, its payments and,
// for a cancelled sale, who cancelled it, when and why. From it the fiscal document is issued
// or printed again ("EMITIR NFE " / "IMPRIMIR NFE ", for a sale with products that is not
// cancelled) and the receipt without fiscal value is printed. Each of those is left to a new
// sales controller, which carries on after the detail has closed.
class SalesInfo : public QDialog
{
    Q_OBJECT
public:
    // `sales` holds the one sale shown.
    SalesInfo(AppContext &context, QList<Sale> sales, QWidget *parent = nullptr);

    static SalesInfo *open(AppContext &context, QList<Sale> sales);

    const Sale &sale() const { return m_sales.first(); }
    // The catalogue loaded when the dialog opened (combo details are looked up in it).
    const QList<Item> &catalogue() const { return m_catalogue; }

    QTableWidget *itemsTable() const { return m_items; }
    QTableWidget *paymentsTable() const { return m_payments; }
    // The value under a caption of the left column ("Cliente:", "Motivo:", ...); nullptr when
    // the caption is not shown.
    QLabel *valueOf(const QString &caption) const;
    // "EMITIR NFE " / "IMPRIMIR NFE "; nullptr when the sale offers neither.
    QPushButton *nfeButton() const { return m_nfe; }

    // What the buttons do.
    void issueOrPrintNfe();
    void printReceipt();
    void openComboDetail(const SaleItem &item);

signals:
    void catalogueLoaded();

private:
    void addLine(QWidget *column, const QString &caption, const QString &value);
    QTableWidget *makeTable(const QStringList &headers, int rows);
    void fillItems();
    void fillPayments();

    AppContext &m_context;
    QList<Sale> m_sales;
    QList<Item> m_catalogue;
    QList<QPair<QString, QLabel *>> m_lines;
    QTableWidget *m_items = nullptr;
    QTableWidget *m_payments = nullptr;
    QPushButton *m_nfe = nullptr;
};

} // namespace brisqa
