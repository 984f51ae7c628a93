#pragma once

#include "models/money.h"

#include <QDialog>

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace brisqa {

struct AppContext;
class MoneyField;

// "FECHAR CAIXA": closes the open cashier with a deposit and the operator's notes. On opening it
// checks the open cashier itself; until that check has answered "Confirmar" does nothing.
// "Confirmar" hands the close to a cashier controller, which carries on after the dialog has
// closed and sends it once however often it is pressed. The deposit is 0 when the field is
// empty or holds no amount; the notes go with the close as the cashier's note.
class FecharCaixaModal : public QDialog
{
    Q_OBJECT
public:
    // `closingAmount`: the expected closing amount of the cashier's position.
    FecharCaixaModal(AppContext &context, Money closingAmount, QWidget *parent = nullptr);

    static FecharCaixaModal *open(AppContext &context, Money closingAmount);

    QPlainTextEdit *notesField() const { return m_notes; }
    MoneyField *depositField() const { return m_deposit; }
    // The open cashier's id as the dialog's own check found it; empty until it has answered.
    std::optional<qint64> checkedId() const { return m_checkedId; }

    void confirm();

    // The deposit a field's text stands for: 0 when empty or not an amount.
    static Money depositOf(const QString &typed);

signals:
    void checked();

private:
    void check();

    AppContext &m_context;
    Money m_closing;
    std::optional<qint64> m_checkedId;
    bool m_sent = false;
    QPlainTextEdit *m_notes;
    MoneyField *m_deposit;
};

} // namespace brisqa
