#include "views/reports/sale_professional_list_view.h"

#include "models/professional_report.h"
#include "routes/navigator.h"
#include "shell/app_context.h"
#include "views/reports/details_modal.h"
#include "widgets/icons.h"
#include "widgets/paged_table.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

Money moneyOf(const std::optional<double> &value)
{
    return value ? Money::fromDouble(*value) : Money();
}

} // namespace

SaleProfessionalListView::SaleProfessionalListView(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("reportTable"));
    applyPlainTableStyle(m_table);
    m_table->setAlternatingRowColors(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Profissional"), QStringLiteral("Vendas"), QStringLiteral("Total de Produtos"),
                                        QStringLiteral("Total de Serviços"), QStringLiteral("Ticket Médio"),
                                        QStringLiteral("Total de Vendas"), QStringLiteral(" ")});
    m_table->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { font-size: 16pt; }"));
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(Professional, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(Details, QHeaderView::Fixed);
    m_table->horizontalHeader()->resizeSection(Details, 60);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->verticalHeader()->setDefaultSectionSize(44);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    setLines({});
}

void SaleProfessionalListView::setLines(QList<SalePerProfessional> lines)
{
    m_lines = std::move(lines);
    m_table->setRowCount(0);
    m_table->setRowCount(int(m_lines.size()) + 1);
    auto put = [this](int row, int column, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setData(Qt::AccessibleTextRole, text);
        m_table->setItem(row, column, item);
        return item;
    };
    for (int row = 0; row < m_lines.size(); ++row) {
        const SalePerProfessional &line = m_lines.at(row);
        put(row, Professional, line.professionalName.value_or(QString()));
        put(row, SalesCount, QString::number(line.salesCount.value_or(0)));
        put(row, Products, moneyOf(line.productsTotal).toString());
        put(row, Services, moneyOf(line.servicesTotal).toString());
        put(row, Ticket, lineTicket(line).toString());
        put(row, Total, moneyOf(line.productsServicesTotal).toString());
        auto *details = new QToolButton;
        details->setObjectName(QStringLiteral("details"));
        details->setIcon(icons::icon(icons::Kind::Search));
        details->setAutoRaise(true);
        details->setAccessibleName(QStringLiteral("Métodos de Pagamentos"));
        details->setCursor(Qt::PointingHandCursor);
        connect(details, &QToolButton::clicked, this, [this, payments = line.payments,
                                                       name = line.professionalName.value_or(QString())] {
            if (m_context.navigator)
                DetailsModal::open(m_context, payments, name);
        });
        m_table->setCellWidget(row, Details, details);
    }

    const ProfessionalReportTotals totals = reportTotals(m_lines);
    const int last = int(m_lines.size());
    const QStringList cells{QStringLiteral("TOTAL"), QString::number(totals.sales), totals.products.toString(),
                            totals.services.toString(), totals.ticket().toString(), totals.total.toString(), QString()};
    for (int column = 0; column < ColumnCount; ++column) {
        QTableWidgetItem *item = put(last, column, cells.at(column));
        QFont font = item->font();
        font.setBold(true);
        font.setPointSize(column == Professional ? 20 : 17);
        item->setFont(font);
        item->setBackground(QColor(0xEE, 0xEE, 0xEE));
    }
    m_table->setRowHeight(last, 52);
}

QStringList SaleProfessionalListView::rowTexts(int row) const
{
    QStringList out;
    for (int column = 0; column < Details; ++column) {
        const QTableWidgetItem *item = m_table->item(row, column);
        out << (item ? item->text() : QString());
    }
    return out;
}

QToolButton *SaleProfessionalListView::detailsButton(int row) const
{
    return qobject_cast<QToolButton *>(m_table->cellWidget(row, Details));
}

} // namespace brisqa
