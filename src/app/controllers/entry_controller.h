#pragma once

#include "models/money.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace brisqa {

struct AppContext;

// The cash entries of the open cashier: a withdrawal, a top-up or an expense. The service files
// an entry under the cashier open at the time; the client names none.
//
// `create` posts one entry and shows the outcome when the service answers: the success card
// "Realizado com sucesso!", which closes itself after 2 seconds, or the "Erro" message dialog.
// The dialog that starts it has already closed: it hands the controller over with
// startDetachedFlow (routes/detached_flow.h), and the flow checks the controller still exists
// after the answer.
class EntriesController : public QObject
{
    Q_OBJECT
public:
    explicit EntriesController(AppContext &context, QObject *parent = nullptr);

    // True when the service recorded the entry.
    QCoro::Task<bool> create(qint64 categoryId, QString description, Money amount);

private:
    AppContext &m_context;
};

} // namespace brisqa
