#include "views/reports/sales_chart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QHorizontalBarSeries>

#include <algorithm>

namespace brisqa {

SalesChart::SalesChart(const QColor &colour, QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("salesChart"));
    setAccessibleName(QStringLiteral("Total de Vendas por Profissional"));
    setRenderHint(QPainter::Antialiasing);
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 48, 4)); // room for the last scale label
    chart->setBackgroundRoundness(0);
    m_set = new QBarSet(QStringLiteral("Total de Vendas"));
    m_set->setColor(colour);
    m_set->setBorderColor(colour);
    m_series = new QHorizontalBarSeries;
    m_series->append(m_set);
    m_series->setBarWidth(0.6);
    chart->addSeries(m_series);
    m_names = new QBarCategoryAxis;
    m_names->setGridLineVisible(false);
    chart->addAxis(m_names, Qt::AlignLeft);
    m_series->attachAxis(m_names);
    m_scale = new QCategoryAxis;
    m_scale->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(m_scale, Qt::AlignBottom);
    m_series->attachAxis(m_scale);
    setChart(chart);
}

qint64 SalesChart::scaleStepCents(qint64 maxCents)
{
    // 1, 2 or 5 times a power of ten, whole reais at least.
    const qint64 rough = std::max<qint64>(maxCents / 4, 100);
    qint64 power = 100;
    while (power * 10 <= rough)
        power *= 10;
    for (qint64 factor : {1, 2, 5, 10}) {
        if (power * factor >= rough)
            return power * factor;
    }
    return power * 10;
}

void SalesChart::setBars(const QList<Bar> &bars)
{
    m_set->remove(0, m_set->count());
    m_names->clear();
    m_labels.clear();
    qint64 maxCents = 0;
    // A horizontal series draws its first category at the bottom: the list goes in reversed so
    // that it reads top down like the table.
    QStringList categories;
    for (auto it = bars.crbegin(); it != bars.crend(); ++it) {
        const QString label = it->name + QStringLiteral(" — ") + it->total.toString();
        categories << label;
        m_set->append(double(it->total.cents()) / 100.0); // a bar's length, not an amount kept
        maxCents = std::max(maxCents, it->total.cents());
    }
    for (const Bar &b : bars)
        m_labels << b.name + QStringLiteral(" — ") + b.total.toString();
    m_names->append(categories);

    for (const QString &label : m_scale->categoriesLabels())
        m_scale->remove(label);
    const qint64 step = scaleStepCents(maxCents);
    const qint64 top = std::max<qint64>(step, (maxCents + step - 1) / step * step);
    m_scale->setMin(0);
    m_scale->setMax(double(top) / 100.0);
    m_scale->setStartValue(0);
    for (qint64 at = step; at <= top; at += step)
        m_scale->append(Money::fromCents(at).toString(), double(at) / 100.0);
}

QStringList SalesChart::barLabels() const
{
    return m_labels;
}

QStringList SalesChart::scaleLabels() const
{
    return m_scale->categoriesLabels();
}

QColor SalesChart::colour() const
{
    return m_set->color();
}

} // namespace brisqa
