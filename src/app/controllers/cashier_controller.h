#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace brisqa {

struct AppContext;

// Opens, closes and changes the start amount of the cashier. Each request shows its outcome
// when it ends: on success the success card, then, 2 seconds later, a new home page replaces
// every route; on failure the "Erro" message dialog. The requests run on their own, so the
// dialog that started one may close at once.
class CashierController : public QObject
{
    Q_OBJECT
public:
    explicit CashierController(AppContext &context, QObject *parent = nullptr);

    QCoro::Task<bool> create(double startAmount);
    QCoro::Task<bool> closeCashier(double deposit, double closingAmount);
    QCoro::Task<bool> newStartAmount(qint64 cashierId, double startAmount);

signals:
    // A request started (true) or ended (false).
    void busyChanged(bool busy);

private:
    struct Outcome {
        QString success;
        int homeScreen;
        QString failure;
    };
    QCoro::Task<bool> finish(QCoro::Task<bool> request, Outcome outcome);

    AppContext &m_context;
};

} // namespace brisqa
