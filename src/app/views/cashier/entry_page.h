#pragma once

#include "models/entries_cashier.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTableWidget;

namespace brisqa {

struct AppContext;

// "LANÇAMENTOS DO CAIXA ATUAL": the open cashier's entries, loaded when the dialog opens (a
// failed load leaves the table empty), with the ways to post an expense, a withdrawal and a
// top-up. The table is not loaded again after a posting: posting closes every dialog.
class EntryPage : public QDialog
{
    Q_OBJECT
public:
    EntryPage(AppContext &context, qint64 cashierId, QWidget *parent = nullptr);

    static EntryPage *open(AppContext &context, qint64 cashierId);

    QTableWidget *table() const { return m_table; }
    const QList<EntriesCashier> &entries() const { return m_entries; }
    QPushButton *button(const QString &text) const;

    void setEntries(QList<EntriesCashier> entries);

    // What the buttons do.
    void openCost();
    void openPickup();
    void openComplement();

signals:
    void entriesLoaded();

private:
    AppContext &m_context;
    QList<EntriesCashier> m_entries;
    QTableWidget *m_table;
};

} // namespace brisqa
