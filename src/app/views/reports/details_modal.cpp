#include "views/reports/details_modal.h"

#include "models/professional_report.h"
#include "routes/async_apply.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "widgets/paged_table.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brisqa {

DetailsModal::DetailsModal(AppContext &context, QJsonArray payments, QString professionalName, QWidget *parent)
    : QDialog(parent), m_context(context), m_payments(std::move(payments))
{
    setObjectName(QStringLiteral("detailsModal"));
    const QString titleText = QStringLiteral("Métodos de Pagamentos \n") + professionalName;
    setWindowTitle(titleText);
    setAccessibleName(titleText);
    setMinimumWidth(460);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    auto *title = new QLabel(titleText, this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    layout->addWidget(title);

    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("paymentsTable"));
    applyPlainTableStyle(m_table);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Método de Pagamento"), QStringLiteral("Valor")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setMinimumHeight(220);
    m_table->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_table);

    auto *close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setObjectName(QStringLiteral("close"));
    theme::setVariant(close, "grey");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);

    redraw();
    fetchPaymentMethods();
}

DetailsModal *DetailsModal::open(AppContext &context, QJsonArray payments, QString professionalName)
{
    auto *dialog = new DetailsModal(context, std::move(payments), std::move(professionalName), context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

void DetailsModal::fetchPaymentMethods()
{
    applyWhenLoaded<QList<Payment>>(this, m_context.api.getPayment(), [this](QList<Payment> methods) {
        m_methods = std::move(methods);
        redraw();
        emit methodsLoaded();
    }, "The payment methods could not be loaded");
}

void DetailsModal::redraw()
{
    const QList<PaymentBreakdownRow> rows = paymentBreakdown(m_payments, m_methods);
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        m_table->setItem(r, 0, new QTableWidgetItem(rows.at(r).method));
        m_table->setItem(r, 1, new QTableWidgetItem(rows.at(r).amount.toString()));
    }
}

} // namespace brisqa
