#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brisqa {

// The frame shared by the code and weight dialogs: a title, one line of help (none when empty), one large
// centred field (focused when the dialog opens) with an error line under it, and the buttons
// "FECHAR" (grey, closes) and "CONFIRMAR"; Enter in the field confirms. Confirming an empty
// field shows "Por favor, insira um valor", and a text the dialog refuses shows its reason; the
// dialog stays open in both cases.
class ValueEntryDialog : public QDialog
{
    Q_OBJECT
public:
    QLineEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *closeButton() const { return m_close; }
    // The error line under the field; empty while no error is shown.
    QString errorText() const;

    void confirm();

    static QString emptyFieldText() { return QStringLiteral("Por favor, insira um valor"); }

protected:
    ValueEntryDialog(const QString &title, const QString &line, const QString &suffix, QWidget *parent);
    // What an empty field shows instead of emptyFieldText().
    void setEmptyFieldText(const QString &text) { m_emptyText = text; }
    // A row of the dialog's own between the error line and the buttons.
    void addRowAboveButtons(QLayout *row);
    // A fixed text before the field ("R$"), in the size of the suffix.
    void setPrefix(const QString &prefix);
    // Why a non-empty text cannot be confirmed, shown under the field while the dialog stays
    // open; "" when it can.
    virtual QString refusal(const QString &text) const;
    // Hands a confirmed text on; the dialog closes afterwards.
    virtual void deliver(const QString &text) = 0;

private:
    QVBoxLayout *m_layout;
    QHBoxLayout *m_fieldRow;
    QString m_emptyText = emptyFieldText();
    QLineEdit *m_field;
    QLabel *m_error;
    QPushButton *m_close;
    QPushButton *m_confirm;
};

} // namespace brisqa
