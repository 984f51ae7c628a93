#pragma once

#include <QDialog>

namespace brisqa {

struct AppContext;

// "REABRIR CAIXA": asks before the company's last cashier is reopened. "Confirmar" hands the
// reopening to a cashier controller and stays open while it runs: a success replaces every
// route by a new home page on the sale screen, a failure leaves the dialog as it was. A press
// while the request runs sends nothing more. "CANCELAR" closes the dialog.
class ReopenCashierModal : public QDialog
{
    Q_OBJECT
public:
    explicit ReopenCashierModal(AppContext &context, QWidget *parent = nullptr);

    static ReopenCashierModal *open(AppContext &context);

    bool isRunning() const { return m_running; }
    void confirm();

private:
    AppContext &m_context;
    bool m_running = false;
};

} // namespace brisqa
