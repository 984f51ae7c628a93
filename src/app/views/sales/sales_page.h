#pragma once

#include <QJsonArray>
#include <QPointer>
#include <QString>
#include <QWidget>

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
    SaleCart *cart() const { return m_cart; }

    std::optional<QString> operatorName, operatorPhoto;
    std::optional<qint64> operatorId;
    std::optional<QString> professionalName, professionalAvatar;
    std::optional<qint64> professionalId;
    std::optional<QString> customerName;
    std::optional<qint64> customerId;

private:
    AppContext &m_context;
    SaleCart *m_cart;
};

} // namespace brisqa
