#pragma once

#include "models/check_cashier.h"
#include "models/position_cashier.h"
#include "views/home/home_screens.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace brisqa {

struct AppContext;

// The cashier of the counter: which one is open, and its opening, closing and start amount.
//
// The check asks the service for the open cashier, keeps the answer and writes "cashierID"
// with its id, -1 when none is open; finding none open, it asks for the open-cashier dialog
// (openCashierWanted). A check that does not come back changes nothing.
//
// Opening, closing and the start amount show their outcome when the service answers: on
// success the success card, then, 2 seconds later, a new home page replaces every route; on
// failure the "Erro" message dialog. A dialog that starts one closes at once and hands the
// controller over with startDetachedFlow (routes/detached_flow.h). After each answer the
// controller's flows check that it still exists before going on.
class CashierController : public QObject
{
    Q_OBJECT
public:
    explicit CashierController(AppContext &context, QObject *parent = nullptr);

    // The check; true when the service answered.
    QCoro::Task<bool> checkCashier();
    // True at once when an open cashier is known; otherwise checks again, and is true when
    // one is open afterwards.
    QCoro::Task<bool> ensureCashier();
    // The open cashier's id as last checked (-1: none open); empty until a check answers.
    std::optional<qint64> checkedCashierId() const { return m_checkedId; }
    const QList<CheckCashier> &checkedCashier() const { return m_checked; }
    // The position of the open cashier: makes sure one is open, checks again and asks for its
    // position. Nothing when none is open or a request failed.
    QCoro::Task<std::optional<QList<PositionCashier>>> cashierPosition();

    // Opens a cashier. Given `instead`, the success card closes by itself after its 2 seconds
    // and `instead` runs in place of the new home page: the screen below stays as it is (the
    // sale screen keeps its cart).
    QCoro::Task<bool> create(double startAmount, std::function<void()> instead = {});
    QCoro::Task<bool> closeCashier(double deposit, double closingAmount);
    QCoro::Task<bool> newStartAmount(qint64 cashierId, double startAmount);

signals:
    // A request started (true) or ended (false).
    void busyChanged(bool busy);
    // A check found no open cashier: the screen offers to open one.
    void openCashierWanted();

private:
    struct Outcome {
        QString success;
        HomeScreen homeScreen;
        QString failure;
        std::function<void()> instead = {}; // in place of the new home page
    };
    QCoro::Task<bool> finish(QCoro::Task<bool> request, Outcome outcome);
    bool knowsOpenCashier() const { return m_checkedId && *m_checkedId != -1; }

    AppContext &m_context;
    std::optional<qint64> m_checkedId;
    QList<CheckCashier> m_checked;
};

} // namespace brisqa
