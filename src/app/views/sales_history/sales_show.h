#pragma once

#include "models/professional.h"
#include "models/sale.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QPushButton;

namespace brisqa {

struct AppContext;
class FilterDate;
class SalesListView;

// "VENDAS": the sales of one day (today at first), of every salesman or of one, with their
// detail, cancellation and e-mailing. It loads on open, when the salesman or the day changes,
// and 4 seconds after a cancellation was sent. A failed load keeps the lists shown.
class SalesShow : public QWidget
{
    Q_OBJECT
public:
    explicit SalesShow(AppContext &context, QWidget *parent = nullptr);

    QDate day() const { return m_day; }
    std::optional<qint64> salesmanId() const { return m_salesmanId; }
    // The day's sales as listed, each with its lines kept unread (Sale::readLines).
    const QList<Sale> &sales() const { return m_sales; }
    const QList<Professional> &professionals() const { return m_professionals; }

    QComboBox *salesmanChoice() const { return m_salesman; }
    FilterDate *dateFilter() const { return m_date; }
    QPushButton *newSaleButton() const { return m_newSale; }
    SalesListView *list() const { return m_list; }

    void setDay(QDate day);
    // Only the answer to the latest request is shown: an older one that comes late is dropped.
    void fetchSales();
    void fetchProfissionals();
    // Loads the sales again after 4 seconds (the service takes a moment to list a change).
    void refreshSales();

signals:
    void salesLoaded();
    void professionalsLoaded();

private:
    void salesmanChosen(int index);
    void fillSalesmen();

    AppContext &m_context;
    QDate m_day;
    std::optional<qint64> m_salesmanId;
    QList<Sale> m_sales;
    QList<Professional> m_professionals;
    quint64 m_salesRequest = 0;
    QComboBox *m_salesman;
    FilterDate *m_date;
    QPushButton *m_newSale;
    SalesListView *m_list;
};

} // namespace brisqa
