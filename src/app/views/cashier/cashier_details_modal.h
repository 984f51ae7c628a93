#pragma once

#include "models/position_cashier.h"

#include "views/cashier/labelled_values.h"

#include <QDialog>
#include <QList>

class QLabel;
class QToolButton;

namespace brisqa {

struct AppContext;

// "DETALHES DO CAIXA": the figures of any cashier, open or closed, as its position gives them:
// who opened it and when, the start, deposit and closing amounts, its note, and on the right
// its top-ups, withdrawals, each payment method's sales, the sales and the expenses. A figure
// that is not a number shows "-". With no position only the title row is shown.
class CashierDetailsModal : public QDialog
{
    Q_OBJECT
public:
    CashierDetailsModal(QList<PositionCashier> position, QWidget *parent = nullptr);

    static CashierDetailsModal *open(AppContext &context, QList<PositionCashier> position);

    // The value shown with a caption ("Aberto em:", "Sangria(s)", a payment method's name, ...);
    // nullptr when the caption is not shown.
    QLabel *valueOf(const QString &caption) const { return m_values.valueOf(caption); }
    QStringList captions() const { return m_values.captions(); }
    QToolButton *closeButton() const { return m_close; }

private:
    QLabel *addFigure(QWidget *column, const QString &caption, const QString &value, bool stacked,
                      const QString &style = {});

    LabelledValues m_values;
    QToolButton *m_close;
};

} // namespace brisqa
