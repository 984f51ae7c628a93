#pragma once

#include <QDialog>
#include <QPushButton>

class QTableWidget;

namespace brisqa {

struct AppContext;
class Navigator;
class PendingSales;

// "Pendentes: N" in the footer while sales wait to be sent (hidden otherwise); a click opens
// the list of those sales.
class PendingSalesBadge : public QPushButton
{
    Q_OBJECT
public:
    explicit PendingSalesBadge(AppContext &context, QWidget *parent = nullptr);

    void refresh();

private:
    AppContext &m_context;
};

// The sales still to be sent, oldest first: time, total, state ("aguardando", "enviada" while
// only its fiscal report waits, "recusada") and last error, with "Enviar agora". It follows
// the queue while it is open.
class PendingSalesDialog : public QDialog
{
    Q_OBJECT
public:
    PendingSalesDialog(PendingSales &sales, QWidget *parent = nullptr);

    static PendingSalesDialog *show(Navigator *nav, PendingSales &sales);

    QTableWidget *table() const { return m_table; }
    QPushButton *sendButton() const { return m_send; }

private:
    void refresh();

    PendingSales &m_sales;
    QTableWidget *m_table;
    QPushButton *m_send;
};

} // namespace brisqa
