#pragma once

#include <QDialog>

class QLineEdit;

namespace brisqa {

struct AppContext;
class ChangePasswordController;

// "ALTERAR SENHA": the current password and the new one twice. "Confirmar" sends the change
// when both new texts are equal and closes the dialog either way; a mismatch sends nothing.
class ChangePasswordModal : public QDialog
{
    Q_OBJECT
public:
    explicit ChangePasswordModal(AppContext &context, QWidget *parent = nullptr);

    static ChangePasswordModal *open(AppContext &context);

    QLineEdit *currentField() const { return m_current; }
    QLineEdit *newField() const { return m_new; }
    QLineEdit *confirmField() const { return m_confirm; }
    void confirm();

private:
    AppContext &m_context;
    ChangePasswordController *m_controller;
    QLineEdit *m_current;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
};

} // namespace brisqa
