#pragma once

#include "models/money.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brisqa {

class MoneyField;
class Navigator;

// "Desconto": an amount up to a maximum, and for an item discount its reason. The field starts
// with the discount in place and the new amount replaces it. "Aplicar" (enabled while the
// amount is a pt_BR amount between zero and the maximum) hands over the amount, then 0 to
// `onChange`, then the reason, and closes; "Fechar" closes without applying.
class DiscountDialog : public QDialog
{
    Q_OBJECT
public:
    DiscountDialog(std::function<void(Money)> onApply, std::function<void(Money)> onChange,
                   std::function<void(const QString &)> onReason, Money current, Money maximum,
                   const QString &reason, bool reasonShown, QWidget *parent = nullptr);

    // Opens the dialog over the current route of `nav`.
    static DiscountDialog *open(Navigator *nav, std::function<void(Money)> onApply,
                                std::function<void(Money)> onChange, std::function<void(const QString &)> onReason,
                                Money current, Money maximum, const QString &reason, bool reasonShown);

    QLineEdit *amountField() const;
    QLineEdit *reasonField() const { return m_reason; } // nullptr when the reason is not asked
    QLabel *maximumLabel() const { return m_maximumLabel; }
    QPushButton *applyButton() const { return m_apply; }
    bool isValid() const { return m_valid; }

    void apply();

private:
    void validate();

    std::function<void(Money)> m_onApply;
    std::function<void(Money)> m_onChange;
    std::function<void(const QString &)> m_onReason;
    Money m_maximum;
    MoneyField *m_amount;
    QLineEdit *m_reason = nullptr;
    QLabel *m_maximumLabel;
    QPushButton *m_apply;
    bool m_valid = false;
};

} // namespace brisqa
