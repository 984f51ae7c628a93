#pragma once

#include "models/check_cashier.h"
#include "models/item.h"
#include "models/money.h"
#include "widgets/shortcuts.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QPointer>

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;

namespace brisqa {

struct AppContext;
class CartTable;
class CashierController;
struct CartRow;
class CodeArea;
class OpenCashModal;
class PeoplePanel;
class QuickPickGrid;
class SaleCart;
class SalesModal;

// The point-of-sale screen: the quick-pick cards and the cart of the sale being built, with
// its operator, professional and customer, the totals and the way to payment. Which cashier
// is open is its cashier controller's business; the screen offers to open one when the
// controller finds none. The latest screen created is the current one; the product search
// adds its rows through the static addRow.
class SalesPage : public QWidget
{
    Q_OBJECT
public:
    explicit SalesPage(AppContext &context, QWidget *parent = nullptr);
    ~SalesPage() override;

    // The current sale screen (nullptr once it is gone).
    static SalesPage *current();
    // Adds an item to the cart of the current sale screen, when there is one.
    static void addRow(const QString &name, Quantity quantity, Money amount, qint64 itemId, const QString &itemType,
                       Quantity available, bool weighed, const QJsonArray &children = {});

    AppContext &context() const { return m_context; }
    // The open cashier's id as last checked (-1: none open); empty until a check answers.
    std::optional<qint64> cashierCheckId() const;
    const QList<CheckCashier> &cashierCheck() const;

    // The catalogue behind the quick-pick cards: every item, no search text.
    const QList<Item> &cardProducts() const { return m_cardProducts; }
    // When the cards are the kept catalogue (the back end did not answer): when it was loaded.
    std::optional<QDateTime> catalogueKeptAt() const { return m_catalogueKeptAt; }
    // What the message bar says of stock figures taken from the kept catalogue ("" otherwise).
    QString keptStockMessage() const;
    // The two loads made at start (both run at once). checkCashier is the cashier
    // controller's check (it writes "cashierID"); it answers whether the check came back.
    QCoro::Task<> fetchProducts();
    QCoro::Task<bool> checkCashier();

    // Cart rows by position; each redraws only its own row.
    void increaseQuantity(int index);
    void decreaseQuantity(int index);
    void destroyRow(int index);
    // Asks before removing the row.
    void confirmRemoveRow(int index);
    // What the combo of one row holds.
    void openComboDetails(int index);
    // The item discount dialog of one row.
    void openItemDiscount(int index);
    // Redraws the totals and the table one second from now.
    void refreshTable();

    // A tap on a quick-pick card.
    void pickItem(const Item &item);
    // "Realizar Pagamento": names the empty fields, makes sure a cashier is open, then pays.
    // When none is open it offers to open one and, once opened, goes on to pay the same cart.
    // A press while this cart's payment screen is open, or while its check runs, does nothing.
    void requestPayment();
    // "POSIÇÃO DO CAIXA": the position dialog of the open cashier. A press while the position
    // is being fetched does nothing.
    QCoro::Task<> showCashierPosition();
    // The text of the "Campos Vazios" dialog for the current state ("" when nothing is missing).
    QString missingFieldsMessage() const;

    // The keys of the screen (F1 lists them); they act on the cart's selected row.
    const QList<Shortcut> &keys() const;

    QPushButton *paymentButton() const { return m_paymentButton; }
    QWidget *quickPickGrid() const;
    QTableWidget *cartTable() const;
    QLabel *totalLabel(const QString &caption) const; // "SUBTOTAL", "DESCONTO", "TOTAL A PAGAR"

    // Item entry (sales_page_entry.cpp): the scanner and typed codes, the weight dialog and the
    // product search.
    QWidget *createCodeArea();
    void fetchProductBarCode(qint64 code);
    void openWeightDialog(double initialWeight, std::function<void(double)> onConfirm);
    void openProductSearch();

    // The pickers.
    void openProfessionalPicker();
    void openCustomerPicker();
    void handleSelectedProfessional(qint64 id, const QString &name, const QString &avatar);
    void handleSelectedCustomer(std::optional<qint64> id, const QString &name);
    // A sale started from an appointment: its customer and professional chosen, and its
    // service put in the cart as a card tap would, as soon as the catalogue holds it.
    void presetFromAppointment(std::optional<qint64> customerId, const QString &customerName,
                               std::optional<qint64> professionalId, const QString &professionalName,
                               const QString &professionalAvatar, std::optional<qint64> serviceId);

    // Opens the payment screen for this cart, unless it is open already. The cart stays as it
    // is from then on until the screen closes without a sale, or the sale was refused or not
    // sent again.
    void openPayment();
    // What the message bar says when the cart refuses a change ("" while it takes them).
    QString frozenCartMessage() const;
    // Says so in the message bar and answers true when the cart takes no change now: an item
    // is then not even looked up.
    bool refuseWhileFrozen();
    SaleCart *cart() const { return m_cart; }

    std::optional<QString> operatorName, operatorPhoto;
    std::optional<qint64> operatorId;
    std::optional<QString> professionalName, professionalAvatar;
    std::optional<qint64> professionalId;
    std::optional<QString> customerName;
    std::optional<qint64> customerId;

signals:
    // The operator, professional or customer changed.
    void peopleChanged();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QWidget *buildRightPart();
    QWidget *buildBottomBar();
    void updateTotals();
    void showPeople();
    void offerOpenCashier();
    void installKeys();
    // The cart's selected row, scrolled into view, when a row is selected and `usable` takes it.
    std::optional<int> selectedRow(const std::function<bool(const CartRow &)> &usable = {});

    void addPendingService();

    AppContext &m_context;
    std::optional<qint64> m_pendingService;
    SaleCart *m_cart;
    CashierController *m_cashier;
    QList<Item> m_cardProducts;
    std::optional<QDateTime> m_catalogueKeptAt;
    QuickPickGrid *m_grid = nullptr;
    QScrollArea *m_gridScroll = nullptr;
    CartTable *m_table = nullptr;
    CodeArea *m_codeArea = nullptr;
    PeoplePanel *m_people = nullptr;
    QLabel *m_subtotal = nullptr;
    QLabel *m_discount = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_paymentButton = nullptr;
    QPointer<OpenCashModal> m_openCash;
    // The sale of this cart was handed to the service and has not come back refused.
    bool m_saleSent = false;
    QPointer<SalesModal> m_payment; // while this cart's payment screen is open
    bool m_checkingForPayment = false;
    bool m_fetchingPosition = false;
};

} // namespace brisqa
