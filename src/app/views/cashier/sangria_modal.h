#pragma once

#include <QDialog>

class QPushButton;

namespace brisqa {

struct AppContext;
class MoneyField;

// "Realizar Sangria" / "Realizar Complemento": the amount of a withdrawal or a top-up. Enter
// in the field, or "Realizar", posts it under the dialog's category with no description through
// an entries controller and closes every dialog down to the first screen; an empty or
// unreadable amount does nothing. "Fechar" closes the dialog.
class SangriaModal : public QDialog
{
    Q_OBJECT
public:
    // `label`: "Sangria" or "Complemento".
    SangriaModal(AppContext &context, qint64 categoryId, const QString &label, QWidget *parent = nullptr);

    static SangriaModal *open(AppContext &context, qint64 categoryId, const QString &label);

    MoneyField *amountField() const { return m_amount; }
    void realize();

private:
    AppContext &m_context;
    qint64 m_categoryId;
    MoneyField *m_amount;
    bool m_sent = false;
};

} // namespace brisqa
