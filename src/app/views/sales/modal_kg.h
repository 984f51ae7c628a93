#pragma once

#include "views/sales/value_entry_dialog.h"

#include <functional>
#include <optional>

namespace brisqa {

class Navigator;

// "Balança": the weight of a weighed item, in kilograms with three decimals. The field starts
// with the initial weight ("1,0" for 1), all selected so that typing replaces it. A weight of
// zero (or one that does not read as a number) is refused: nothing is sold by no weight.
class KgModal : public ValueEntryDialog
{
    Q_OBJECT
public:
    KgModal(double initialWeight, std::function<void(double)> onConfirm, QWidget *parent = nullptr);

    static KgModal *open(Navigator *nav, double initialWeight, std::function<void(double)> onConfirm);

    // The initial text for a weight: its shortest decimal text with a comma (1 -> "1,0").
    static QString initialText(double weight);
    // A typed weight ("1,250" -> 1.25); nullopt unless it reads as a weight above zero.
    static std::optional<double> readWeight(const QString &text);
    static QString nonPositiveText() { return QStringLiteral("Informe um peso maior que zero"); }

protected:
    QString refusal(const QString &text) const override;
    void deliver(const QString &text) override;
    void showEvent(QShowEvent *e) override;

private:
    std::function<void(double)> m_onConfirm;
    bool m_shown = false;
};

} // namespace brisqa
