#pragma once

#include "models/entries.h"

#include <QList>
#include <QWidget>

class QTableWidget;
class QToolButton;

namespace brisqa {

struct AppContext;

// The table of the day's entries, the last one received first: when, money in (a green plus)
// or out (a red minus), the amount, what it relates to, whether its cashier is still the open
// one, who made it and its description. An entry that comes from a sale opens the sale's detail
// from its "Relacionado" text and its search icon. An empty list shows "Nenhum item encontrado".
class EntriesListView : public QWidget
{
    Q_OBJECT
public:
    enum Column { When, Sign, Amount, Related, Cashier, By, Description, Actions, ColumnCount };

    explicit EntriesListView(AppContext &context, QWidget *parent = nullptr);

    void setEntries(QList<Entries> entries);
    // In the order shown.
    const QList<Entries> &rows() const { return m_rows; }
    QTableWidget *table() const { return m_table; }
    // The "ABERTO" / "FECHADO" label of a row.
    QString cashierStateOf(int row) const;
    // The search icon of a sale entry's row; nullptr for other rows.
    QToolButton *searchButtonOf(int row) const;

    // What a sale entry's text and icon do.
    void openSale(int row);

private:
    void cellClicked(int row, int column);

    AppContext &m_context;
    QList<Entries> m_rows;
    QTableWidget *m_table;
};

} // namespace brisqa
