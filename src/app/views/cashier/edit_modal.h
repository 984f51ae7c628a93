#pragma once

#include "views/sales/value_entry_dialog.h"

namespace brisqa {

struct AppContext;

// "Alterar Valor de Abertura": the open cashier's start amount, typed through the money
// formatter. It starts with the current amount as its shortest decimal with a comma (100 gives
// "100,0", 12.5 gives "12,5"). "CONFIRMAR" hands the amount to a cashier controller, which
// carries on after the dialog has closed; a second press sends nothing more.
class EditModal : public ValueEntryDialog
{
    Q_OBJECT
public:
    // `startAmount`: the check's decimal text ("150.00").
    EditModal(AppContext &context, const QString &startAmount, qint64 cashierId, QWidget *parent = nullptr);

    static EditModal *open(AppContext &context, const QString &startAmount, qint64 cashierId);

    // The field's first text for a start amount sent as decimal text; empty when it is not one.
    static QString initialText(const QString &startAmount);

protected:
    QString refusal(const QString &text) const override;
    void deliver(const QString &text) override;

private:
    AppContext &m_context;
    qint64 m_cashierId;
    bool m_sent = false;
};

} // namespace brisqa
