#pragma once

#include "models/check_cashier.h"
#include "models/money.h"
#include "models/position_cashier.h"
#include "views/cashier/labelled_values.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QPushButton;

namespace brisqa {

struct AppContext;

// "POSIÇÃO ATUAL DO CAIXA": the open cashier's figures as the service computed them (the start
// amount, each payment method's sales, expenses, withdrawals, top-ups, the sales and the
// expected closing), and the way to its entries, its sales, the change of its start amount and
// its closing; with a cash drawer (Settings::cashDrawer), "ABRIR GAVETA" opens it. A figure
// that is not a number shows "-". The dialog adds nothing up itself.
class PositionModal : public QDialog
{
    Q_OBJECT
public:
    // The first element of each list is shown; neither may be empty.
    PositionModal(AppContext &context, QList<PositionCashier> position, QList<CheckCashier> check,
                  QWidget *parent = nullptr);

    static PositionModal *open(AppContext &context, QList<PositionCashier> position, QList<CheckCashier> check);

    // The amount shown on the line of a caption ("Despesas:", a payment method's name, ...);
    // nullptr when there is no such line. Lines are in the order shown.
    QLabel *valueOf(const QString &caption) const { return m_values.valueOf(caption); }
    QStringList captions() const { return m_values.captions(); }
    // The start amount's line: a press opens the change of the start amount.
    QPushButton *startAmountLine() const { return m_startLine; }
    QPushButton *button(const QString &text) const;

    // What the buttons do.
    void editStartAmount();
    void openEntries();
    void openSales();
    void openClose();

private:
    QLabel *addLine(const QString &caption, const QString &amount, const QString &colour = {}, bool large = false);

    AppContext &m_context;
    PositionCashier m_position;
    CheckCashier m_check;
    std::optional<Money> m_closing;
    LabelledValues m_values;
    QWidget *m_linesBox;
    QPushButton *m_startLine = nullptr;
    bool m_fetchingSales = false;
};

} // namespace brisqa
