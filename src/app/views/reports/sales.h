#pragma once

#include "models/sale_per_professional.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

namespace brisqa {

struct AppContext;
class FilterDate;
class SaleProfessionalListView;
class SalesChart;

// "VENDAS POR PROFISSIONAL": for a period (now to now at first), each professional's sales,
// products, services, average ticket and total, with a line of totals, and the totals drawn as
// bars above the table. It loads when it opens and after every change of the period; a failed
// load keeps what is shown.
class Sales : public QWidget
{
    Q_OBJECT
public:
    explicit Sales(AppContext &context, QWidget *parent = nullptr);

    QDateTime startDate() const { return m_start; }
    QDateTime endDate() const { return m_end; }
    const QList<SalePerProfessional> &lines() const { return m_lines; }
    FilterDate *dateFilter() const { return m_filter; }
    SaleProfessionalListView *list() const { return m_list; }
    SalesChart *chart() const { return m_chart; }

    // Only the answer to the latest request is shown: one for an earlier period that comes late
    // is dropped.
    void fetchItems();
    void filterItemsByDate(const QDateTime &start, const QDateTime &end);

signals:
    void itemsLoaded();

private:
    void redraw();

    AppContext &m_context;
    QDateTime m_start;
    QDateTime m_end;
    QList<SalePerProfessional> m_lines;
    quint64 m_request = 0;
    FilterDate *m_filter;
    SalesChart *m_chart;
    SaleProfessionalListView *m_list;
};

} // namespace brisqa
