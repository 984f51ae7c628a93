#include "views/reports/sales.h"

#include "routes/async_apply.h"
#include "services/api_service.h"
#include "services/session_store.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "views/reports/sale_professional_list_view.h"
#include "views/reports/sales_chart.h"
#include "widgets/filter_date_page.h"
#include "widgets/page_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brisqa {

namespace {

constexpr int kChartRowHeight = 34;
constexpr int kChartMaxHeight = 320;

QColor companyColour(const AppContext &context)
{
    const std::optional<Company> company = context.store.company();
    return theme::companyColor(company ? company->primaryColor.value_or(QString()) : QString());
}

} // namespace

Sales::Sales(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_start(context.now()), m_end(m_start)
{
    setObjectName(QStringLiteral("salesReport"));
    m_filter = new FilterDate(QStringLiteral("Data de Venda"), m_start.date(), m_end.date(), [this](QDate start, QDate end) {
        filterItemsByDate(QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0)));
    }, this);
    m_filter->setObjectName(QStringLiteral("period"));
    m_chart = new SalesChart(companyColour(context), this);
    m_list = new SaleProfessionalListView(context, this);
    QVBoxLayout *layout = listScreenLayout(this, QStringLiteral("VENDAS POR PROFISSIONAL"), {m_filter}, m_list);
    layout->insertWidget(1, m_chart);

    redraw();
    fetchItems();
}

void Sales::fetchItems()
{
    const quint64 request = ++m_request;
    applyWhenLoaded<QList<SalePerProfessional>>(this, m_context.api.getSalesPerProfessional(m_end, m_start),
                                                [this, request](QList<SalePerProfessional> lines) {
                                                    if (request != m_request)
                                                        return;
                                                    m_lines = std::move(lines);
                                                    redraw();
                                                    emit itemsLoaded();
                                                },
                                                "Error fetching sales per professional");
}

void Sales::filterItemsByDate(const QDateTime &start, const QDateTime &end)
{
    m_start = start;
    m_end = end;
    redraw();
    fetchItems();
}

void Sales::redraw()
{
    QList<SalesChart::Bar> bars;
    for (const SalePerProfessional &line : m_lines)
        bars.append({line.professionalName.value_or(QString()),
                     line.productsServicesTotal ? Money::fromDouble(*line.productsServicesTotal) : Money()});
    m_chart->setBars(bars);
    m_chart->setVisible(!bars.isEmpty());
    m_chart->setFixedHeight(std::min(kChartMaxHeight, 70 + kChartRowHeight * int(bars.size())));
    m_list->setLines(m_lines);
}

} // namespace brisqa
