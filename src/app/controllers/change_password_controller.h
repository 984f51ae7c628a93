#pragma once

#include "controllers/application_controller.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace brisqa {

struct AppContext;

// The password change of the signed-in operator. Its outcome is shown over whatever route
// is on top when the answer comes (the change dialog has closed by then).
class ChangePasswordController : public ApplicationController
{
    Q_OBJECT
public:
    explicit ChangePasswordController(AppContext &context, QObject *parent = nullptr);

    // Runs on its own: it needs neither this controller nor the dialog once started.
    static QCoro::Task<bool> submit(AppContext &context, QString password, QString newPassword);

signals:
    void changed();

private:
    AppContext &m_context;
};

} // namespace brisqa
