#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace brisqa {

struct AppContext;
class LoginController;
class VerdantaSubmitButton;
class VerdantaTextFormField;

// The login page: logo, "Usuário", "Senha", "Entrar", the recovery link, the version and the
// environment label, centred on light grey.
class LoginPage : public QWidget
{
    Q_OBJECT
public:
    // `email` fills the user field (after a password recovery).
    explicit LoginPage(AppContext &context, const QString &email = QString(), QWidget *parent = nullptr);

    LoginController *controller() const { return m_controller; }
    VerdantaTextFormField *userField() const { return m_user; }
    VerdantaTextFormField *passwordField() const { return m_password; }
    VerdantaSubmitButton *submitButton() const { return m_submit; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void loadVersion();

    LoginController *m_controller;
    VerdantaTextFormField *m_user;
    VerdantaTextFormField *m_password;
    VerdantaSubmitButton *m_submit;
    QLabel *m_version;
};

} // namespace brisqa
