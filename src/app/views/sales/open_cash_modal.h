#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace brisqa {

struct AppContext;
class MoneyField;

// "Abrir Caixa": the start amount in cash. "Abrir" opens the cashier with it (an empty field
// is refused; 0,00 is allowed); "Cancelar" leaves the sale screen for the sales history.
// Clicks beside it do nothing.
class OpenCashModal : public QDialog
{
    Q_OBJECT
public:
    explicit OpenCashModal(AppContext &context, QWidget *parent = nullptr);

    static OpenCashModal *open(AppContext &context);

    MoneyField *amountField() const { return m_amount; }
    QLabel *errorLabel() const { return m_error; }
    void confirm();
    void cancel();

private:
    AppContext &m_context;
    MoneyField *m_amount;
    QLabel *m_error;
};

} // namespace brisqa
