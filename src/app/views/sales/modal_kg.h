#pragma once

#include "views/sales/value_entry_dialog.h"

#include <functional>
#include <optional>

namespace brisqa {

class Navigator;

// "Balança": the weight of a weighed item, in kilograms with three decimals. The field starts
// with the initial weight ("1,0" for 1), all selected so that typing replaces it.
class KgModal : public ValueEntryDialog
{
    Q_OBJECT
public:
    KgModal(double initialWeight, std::function<void(double)> onConfirm, QWidget *parent = nullptr);

    static KgModal *open(Navigator *nav, double initialWeight, std::function<void(double)> onConfirm);

    // The initial text for a weight: its shortest decimal text with a comma (1 -> "1,0").
    static QString initialText(double weight);

protected:
    bool deliver(const QString &text) override;
    void showEvent(QShowEvent *e) override;

private:
    std::function<void(double)> m_onConfirm;
    bool m_shown = false;
};

} // namespace brisqa
