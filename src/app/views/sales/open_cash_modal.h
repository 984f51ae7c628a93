#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace brisqa {

struct AppContext;
class MoneyField;

// "Abrir Caixa": the start amount in cash. "Abrir" opens the cashier with it (an empty field
// is refused; 0,00 is allowed); "Cancelar" leaves the sale screen for the sales history.
// Clicks beside it do nothing.
//
// A caller with something on its screen to keep (the sale screen with its cart) says what
// follows instead: `opened` runs once the success card has gone, in place of the new home
// page, and "Cancelar" just closes the dialog when `staysOnCancel` answers true.
class OpenCashModal : public QDialog
{
    Q_OBJECT
public:
    struct Then {
        std::function<void()> opened;
        std::function<bool()> staysOnCancel;
    };

    explicit OpenCashModal(AppContext &context, Then then = {}, QWidget *parent = nullptr);

    static OpenCashModal *open(AppContext &context, Then then = {});

    MoneyField *amountField() const { return m_amount; }
    QLabel *errorLabel() const { return m_error; }
    void confirm();
    void cancel();

private:
    AppContext &m_context;
    Then m_then;
    MoneyField *m_amount;
    QLabel *m_error;
};

} // namespace brisqa
