#pragma once

#include <QJsonArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace brisqa {

struct AppContext;
class SaleCart;

// The point-of-sale screen: the cart of the sale being built, with its operator, professional
// and customer. The latest screen created is the current one; the product search adds its
// rows through the static addRow.
class SalesPage : public QWidget
{
    Q_OBJECT
public:
    explicit SalesPage(AppContext &context, QWidget *parent = nullptr);
    ~SalesPage() override;

    // The current sale screen (nullptr once it is gone).
    static SalesPage *current();
    // Adds an item to the cart of the current sale screen, when there is one.
    static void addRow(const QString &name, double quantity, double amount, qint64 itemId, const QString &itemType,
                       double available, bool weighed, const QJsonArray &children = {});

    AppContext &context() const { return m_context; }
    // The open cashier's id from the check made at start; empty until it answers.
    std::optional<qint64> cashierCheckId() const { return m_cashierCheckId; }

    // Item entry (sales_page_entry.cpp): the scanner and typed codes, the weight dialog and the
    // product search.
    QWidget *createCodeArea();
    void fetchProductBarCode(qint64 code);
    void openWeightDialog(double initialWeight, std::function<void(double)> onConfirm);
    void openProductSearch();

    // The pickers (sales_page_pickers.cpp).
    void openProfessionalPicker();
    void openCustomerPicker();
    void handleSelectedProfessional(qint64 id, const QString &name, const QString &avatar);
    void handleSelectedCustomer(std::optional<qint64> id, const QString &name);

    // Payment (sales_page_payment.cpp): opens the payment screen for this cart.
    void openPayment();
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

private:
    AppContext &m_context;
    std::optional<qint64> m_cashierCheckId;
    SaleCart *m_cart;
};

} // namespace brisqa
