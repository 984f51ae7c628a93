#pragma once

#include "models/check_cashier.h"
#include "models/money.h"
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
// (openCashierWanted). A check refused changes nothing; one without an answer takes, when it
// knows none yet, the cashier the store last named open, so that a sale can go on offline.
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
    // What the position dialog shows: the position of the cashier known as open, and the
    // check made again just before it was asked for.
    struct Position {
        QList<PositionCashier> position;
        QList<CheckCashier> check;
    };
    // The position of the open cashier: makes sure one is open, checks again and asks for the
    // position of the cashier known before that second check. Nothing when none is open or a
    // request failed.
    QCoro::Task<std::optional<Position>> cashierPosition();

    // Opens a cashier. Given `instead`, the success card closes by itself after its 2 seconds
    // and `instead` runs in place of the new home page: the screen below stays as it is (the
    // sale screen keeps its cart).
    QCoro::Task<bool> create(Money startAmount, std::function<void()> instead = {});
    // Closes the open cashier with the operator's note. "cashierID" becomes -1 only once the
    // service has closed it: a refused close leaves the cashier open, and the store says so.
    QCoro::Task<bool> closeCashier(Money deposit, Money closingAmount, QString note = {});
    QCoro::Task<bool> newStartAmount(qint64 cashierId, Money startAmount);
    // Reopens the company's last cashier; on success a new home page on the sale screen
    // replaces every route. A failure shows nothing (the diagnostic output has it).
    QCoro::Task<bool> reopenCashier();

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
        std::function<void()> succeeded = {}; // before the success card shows
    };
    QCoro::Task<bool> finish(QCoro::Task<bool> request, Outcome outcome);
    bool knowsOpenCashier() const { return m_checkedId && *m_checkedId != -1; }

    AppContext &m_context;
    std::optional<qint64> m_checkedId;
    QList<CheckCashier> m_checked;
};

} // namespace brisqa
