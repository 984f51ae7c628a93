/*
 * Declares the password recovery page, which keeps pointers to its controller and main widgets and
 * hands them out through getters.
 */
#pragma once

#include <QWidget>

namespace brisqa {

struct AppContext;
class ForgetPasswordController;
class VerdantaSubmitButton;
class VerdantaTextFormField;

// "Esqueceu a senha?": the e-mail to send the recovery instructions to.
class ForgetPasswordPage : public QWidget
{
    Q_OBJECT
public:
    explicit ForgetPasswordPage(AppContext &context, QWidget *parent = nullptr);

    ForgetPasswordController *controller() const { return m_controller; }
    VerdantaTextFormField *emailField() const { return m_email; }
    VerdantaSubmitButton *sendButton() const { return m_send; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // These three are set in the constructor and owned through Qt's parent tree, so pointers from
    // the getters are valid only while the page lives.
    ForgetPasswordController *m_controller;
    VerdantaTextFormField *m_email;
    VerdantaSubmitButton *m_send;
};

} // namespace brisqa
