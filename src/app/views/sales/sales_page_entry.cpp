#include "views/sales/sales_page.h"

#include "models/product.h"
#include "models/sale_cart.h"
#include "shell/app_context.h"
#include "views/sales/modal_cod.h"
#include "views/sales/code_area.h"
#include "views/sales/modal_kg.h"
#include "views/sales/modal_products.h"
#include "widgets/warning_dialog.h"
#include "services/api_service.h"

#include <QCoroTask>
#include <QDebug>
#include <QPointer>

// Item entry of the sale screen: the scanner, typed codes, weighed items and the product search.
namespace brisqa {

namespace {

const QString kProductType = QStringLiteral("Product");

QString invalidBarcodeText()
{
    return QStringLiteral("Código de barras inválido, tente novamente!");
}

QString unansweredLookupText()
{
    return QStringLiteral("Sem conexão com o servidor: o código não pôde ser consultado. Tente novamente.");
}

QString weighedWithoutStockText()
{
    return QStringLiteral("Produto pesável sem estoque cadastrado: não foi adicionado à venda.");
}

// Looks the code up and adds the product: weighed products through the weight dialog, others
// with quantity 1. No stock check: a product without stock is added all the same. When the back
// end does not answer, the kept catalogue answers for it; a code it does not hold then is not
// called invalid, since nobody could say.
QCoro::Task<> lookUpBarcode(QPointer<SalesPage> page, qint64 code)
{
    ApiService &api = page->context().api;
    const std::optional<qint64> company = api.sessionCompanyId();
    std::optional<Product> found;
    bool unanswered = false;
    try {
        const QList<Product> products = co_await api.getProductBarCode(code);
        if (!products.isEmpty())
            found = products.first();
    } catch (const TransportError &e) {
        qDebug().noquote() << "No answer to the barcode lookup:" << e.message();
        unanswered = true;
    } catch (const ServiceError &e) {
        qDebug().noquote() << "Error fetching product by barcode:" << e.message();
    }
    if (!page)
        co_return;
    if (unanswered && api.keptLists() && company)
        found = api.keptLists()->productByBarcode(*company, code);
    const std::optional<Money> amount = found && found->price ? Money::fromDecimalText(*found->price) : std::nullopt;
    const bool weighed = found && found->captureWeightOnScale.value_or(false);
    if (!found || !found->id || !amount || (!weighed && !found->available)) {
        WarningDialog::show(page->context().navigator, unanswered && !found ? unansweredLookupText() : invalidBarcodeText());
        co_return;
    }
    if (!found->available) {
        // Nothing tells this weighed product's stock: it is not added, and the operator is told
        // so before weighing it for nothing.
        WarningDialog::show(page->context().navigator, weighedWithoutStockText());
        co_return;
    }
    const Product p = *found;
    auto add = [page, p, amount = *amount, weighed](double quantity) {
        if (!page)
            return;
        page->cart()->addRow(p.name.value_or(QString()), Quantity::fromDouble(quantity), amount, *p.id, kProductType,
                             Quantity::fromDouble(*p.available), weighed, QJsonArray());
    };
    if (weighed)
        page->openWeightDialog(1.0, add);
    else
        add(1.0);
}

} // namespace

QWidget *SalesPage::createCodeArea()
{
    auto lookUp = [this](qint64 code) { fetchProductBarCode(code); };
    auto openCodeDialog = [this](CodeArea *area) {
        // A typed code is taken like a scanned one, whether or not the area is on screen.
        QPointer<CodeArea> guard(area);
        CodModal::open(context().navigator, [guard](const QString &code) {
            if (guard)
                guard->takeCode(code);
        });
    };
    m_codeArea = new CodeArea(lookUp, openCodeDialog, this);
    return m_codeArea;
}

void SalesPage::fetchProductBarCode(qint64 code)
{
    if (refuseWhileFrozen())
        return;
    lookUpBarcode(QPointer<SalesPage>(this), code);
}

void SalesPage::openWeightDialog(double initialWeight, std::function<void(double)> onConfirm)
{
    KgModal::open(context().navigator, initialWeight, std::move(onConfirm));
}

void SalesPage::openProductSearch()
{
    ModalProducts::open(context());
}

} // namespace brisqa
