#pragma once

#include "models/item.h"
#include "models/payment.h"
#include "models/payment_ledger.h"
#include "services/json_node.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QKeyCombination>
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
// The arithmetic is the payment ledger's, in whole cents; its totals come from the cart once,
// when the screen opens, and the cart stays as it is while the screen is open (the sale screen
// freezes it). The method buttons take F1 and on in their order on screen, Enter is
// "Finalizar venda" once the sale is settled, F6 the general discount, Escape "Cancelar" and
// F12 lists the keys. A press on a method takes one payment: a second press of the same button within
// a double-click's time is not another payment. Closing the screen (Escape, "Cancelar", a tap
// outside) asks first when a payment or a general discount would be thrown away.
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

    const PaymentLedger &ledger() const { return m_ledger; }
    const QList<Payment> &paymentMethods() const { return m_paymentMethods; }
    // The catalogue the cart was sold from: its fiscal codes go with the submission, for a
    // coupon issued without asking the back end.
    void setCatalogue(const QList<Item> &catalogue) { m_catalogue = catalogue; }
    // The payment elements as submitted, in the order taken.
    QList<JsonNode> payments() const;
    // The payment lines as listed: the method's name in 20 columns, "R$", the amount with a
    // decimal point in 10 columns, and blanks to 40.
    QStringList paymentLines() const;
    SalesController *controller() const { return m_controller; }
    // Whether "Finalizar venda" handed the sale over.
    bool submitted() const { return m_submitted; }

    void removePayment(int index);
    // The general discount; false (and nothing changed) when the ledger does not take it.
    bool applyGeneralDiscount(Money d);
    // Opens the discount dialog for the general discount.
    void openGeneralDiscount();
    // "Finalizar venda".
    void finalizeSale();

    // The key of the method button at this position on screen (F1, F2, ...).
    static QKeyCombination methodKey(int index);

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

public slots:
    // Closes at once when nothing was entered; otherwise asks before throwing the payments away.
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    // The keys of the screen: F1 and on for the methods, Enter, F6, Escape and F12 for the sheet.
    void installKeys();
    void pressMethod(const Payment &method);
    void takePayment(const Payment &method, Money amount, const PaymentDetails *card);
    std::optional<Money> typedAmount() const;
    // A dialog of this screen is still up (a closed one lingers until it is deleted).
    bool pendingDialog() const { return m_pending && m_pending->isVisible(); }
    void showLeftToPay();
    void selectAmountLater();
    void rebuildMethods();
    void rebuildLines();
    void orderTabs();
    void refresh();

    AppContext &m_context;
    std::function<void()> m_onComplete;
    QPointer<SaleCart> m_cart;
    qint64 m_professionalId;
    qint64 m_operatorId;
    qint64 m_cashierId;
    std::optional<qint64> m_customerId;

    PaymentLedger m_ledger;
    QString m_amountText;
    QList<Payment> m_paymentMethods;
    QList<Item> m_catalogue;
    SalesController *m_controller;
    bool m_selectedOnce = false;
    bool m_submitted = false;
    bool m_confirmedClose = false;
    QPointer<QDialog> m_pending; // the card dialog or the close question, while open
    // The method and time of the last payment taken, to tell a double-click from a new press.
    QString m_lastMethod;
    QElapsedTimer m_lastTaken;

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
