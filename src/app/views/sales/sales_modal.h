#pragma once

#include "models/payment.h"
#include "services/json_node.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace brisqa {

struct AppContext;
class SaleCart;
class SalesController;
struct PaymentDetails;

// "EFETUAR PAGAMENTO DO PEDIDO DE VENDA": what the cart costs, the payments taken by the
// company's payment methods (cash may take more than is due and gives change), what is left
// to pay, and "Finalizar venda", which hands the sale to the sales controller.
//
// The totals come from the cart once, when the screen opens; the sale items are read from the
// cart when the sale is submitted.
class SalesModal : public QDialog
{
    Q_OBJECT
public:
    SalesModal(AppContext &context, std::function<void()> onComplete, SaleCart *cart, qint64 professionalId,
               qint64 operatorId, qint64 cashierId, std::optional<qint64> customerId, QWidget *parent = nullptr);
    ~SalesModal() override;

    // Opens the payment screen over the current route.
    static SalesModal *open(AppContext &context, std::function<void()> onComplete, SaleCart *cart,
                            qint64 professionalId, qint64 operatorId, qint64 cashierId,
                            std::optional<qint64> customerId);

    void fetchPaymentMethods();

    // The sums over the cart rows.
    double calculateSubTotalPrice() const;  // sum of quantity * amount
    double descalculatePrice() const;       // sum of the item discounts
    double calculateTotalPrice() const;     // the net total, to the cent
    double calculateTotalPricesend() const; // the net total, exact

    double subTotal() const { return m_subTotal; }
    double descPrice() const { return m_descPrice; }
    double descSale() const { return m_descSale; }
    double totalPriceFix() const { return m_totalPriceFix; }
    double totalPrice() const { return m_totalPrice; }
    double sendPriceTotal() const { return m_sendPriceTotal; }
    const QList<Payment> &paymentMethods() const { return m_paymentMethods; }
    const QList<JsonNode> &payments() const { return m_payments; }
    const QStringList &paymentLines() const { return m_lines; }
    SalesController *controller() const { return m_controller; }

    // Adds a payment of the method last pressed: `amountText` with a decimal point, `parcels`
    // "1".."12" for a card or " "; a card also carries its flag and NSU.
    void onSubmitted(const QString &amountText, const QString &parcels, const PaymentDetails *card = nullptr);
    void removePayment(int index);
    // The general discount: the total becomes subtotal - item discounts - d, and what is left
    // to pay that total less the payments already taken.
    void applyGeneralDiscount(double d);
    // Opens the discount dialog for the general discount.
    void openGeneralDiscount();
    // "Finalizar venda".
    void finalizeSale();

    // Whether a method button may take the amount typed now.
    bool methodEnabled(const Payment &method) const;

    QLineEdit *amountField() const { return m_amount; }
    QPushButton *methodButton(const QString &name) const;
    QList<QPushButton *> methodButtons() const { return m_methodButtons; }
    QGridLayout *methodGrid() const { return m_methodGrid; }
    // The value shown beside a caption of the summary ("SUBTOTAL", "TROCO", ...).
    QLabel *summaryValue(const QString &caption) const;
    QToolButton *generalDiscountButton() const { return m_discountEdit; }
    QPushButton *finishButton() const { return m_finish; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The bin of each payment line, in order.
    QList<QToolButton *> removeButtons() const { return m_removeButtons; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void pressMethod(const Payment &method);
    void setAmountText(double value);
    void selectAmountLater();
    void rebuildMethods();
    void rebuildLines();
    void refresh();

    AppContext &m_context;
    std::function<void()> m_onComplete;
    QPointer<SaleCart> m_cart;
    qint64 m_professionalId;
    qint64 m_operatorId;
    qint64 m_cashierId;
    std::optional<qint64> m_customerId;

    double m_subTotal = 0.0;
    double m_descPrice = 0.0;
    double m_descSale = 0.0;
    double m_totalPriceFix = 0.0;
    double m_totalPrice = 0.0;
    double m_sendPriceTotal = 0.0;
    QString m_amountText;
    QList<Payment> m_paymentMethods;
    QString m_selectedName;
    QString m_selectedId;
    QStringList m_lines;
    QList<JsonNode> m_payments;
    SalesController *m_controller;
    bool m_selectedOnce = false;

    QLineEdit *m_amount = nullptr;
    QWidget *m_methodArea = nullptr;
    QGridLayout *m_methodGrid = nullptr;
    QList<QPushButton *> m_methodButtons;
    QWidget *m_linesArea = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    QList<QToolButton *> m_removeButtons;
    QList<QPair<QString, QLabel *>> m_summary;
    QLabel *m_changeCaption = nullptr;
    QToolButton *m_discountEdit = nullptr;
    QPushButton *m_finish = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace brisqa
