#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace brisqa {

struct AppContext;

// Signs in with the two texts of the login page and leads to the company dialog (two or
// more companies) or the home page; any failure ends in the one "Login inválido" dialog.
class LoginController : public QObject
{
    Q_OBJECT
public:
    explicit LoginController(AppContext &context, QObject *parent = nullptr);

    QString user;
    QString password;
    bool isBusy() const { return m_busy; }

    // Starts a sign-in with the current texts (even while another one runs).
    void submit();
    // The same, awaitable (tests).
    QCoro::Task<void> signIn();
    // Replaces the login page by the password recovery screen.
    void goToForgetPassword();

signals:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);

    AppContext &m_context;
    bool m_busy = false;
};

} // namespace brisqa
