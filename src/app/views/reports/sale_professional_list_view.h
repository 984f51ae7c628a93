#pragma once

#include "models/sale_per_professional.h"

#include <QList>
#include <QWidget>

class QTableWidget;
class QToolButton;

namespace brisqa {

struct AppContext;

// The report's table: one row per professional, in the order received, then the totals row
// (the sums of the lines and the ticket over all sales). A magnifier opens a line's payment
// breakdown.
class SaleProfessionalListView : public QWidget
{
    Q_OBJECT
public:
    enum Column { Professional, SalesCount, Products, Services, Ticket, Total, Details, ColumnCount };

    explicit SaleProfessionalListView(AppContext &context, QWidget *parent = nullptr);

    void setLines(QList<SalePerProfessional> lines);
    const QList<SalePerProfessional> &lines() const { return m_lines; }
    QTableWidget *table() const { return m_table; }
    // The cells of a row as shown (the totals row is the last).
    QStringList rowTexts(int row) const;
    QToolButton *detailsButton(int row) const;

private:
    AppContext &m_context;
    QList<SalePerProfessional> m_lines;
    QTableWidget *m_table;
};

} // namespace brisqa
