#pragma once

#include "models/money.h"

#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>

class QBarSet;
class QBarCategoryAxis;
class QCategoryAxis;
class QHorizontalBarSeries;

namespace brisqa {

// The period's total per professional as horizontal bars, in the company's colour, the first
// professional on top; each professional's label carries the amount and the scale is in reais,
// both in the pt_BR money form. The report's table below it stays the reference.
class SalesChart : public QChartView
{
    Q_OBJECT
public:
    struct Bar {
        QString name;
        Money total;
    };

    explicit SalesChart(const QColor &colour, QWidget *parent = nullptr);

    void setBars(const QList<Bar> &bars);
    // The labels of the bars, top to bottom ("Ana — R$ 1.234,56"), and the scale's labels.
    QStringList barLabels() const;
    QStringList scaleLabels() const;
    QColor colour() const;

    // A round step for a scale of about four divisions up to `maxCents`.
    static qint64 scaleStepCents(qint64 maxCents);

private:
    QHorizontalBarSeries *m_series;
    QBarSet *m_set;
    QBarCategoryAxis *m_names;
    QCategoryAxis *m_scale;
    QStringList m_labels;
};

} // namespace brisqa
