#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace brisqa {

struct AppContext;

// A stock adjustment of a product or a supply: an entry or an exit of a whole quantity, with
// its reason. The adjustment dialog does not wait for it; the controller is handed over with
// startDetachedFlow (routes/detached_flow.h) and shows the outcome over whatever is on top.
class AdjustController : public QObject
{
    Q_OBJECT
public:
    enum class Direction { Entry, Exit };

    explicit AdjustController(AppContext &context, QObject *parent = nullptr);

    // The direction as the service reads it: "true" for an entry, "false" for an exit.
    static QString directionText(Direction direction);

    // Sends the adjustment, then shows "Ajuste concluído com sucesso!" for two seconds or the
    // "Erro" dialog; true when the service took it.
    QCoro::Task<bool> create(qint64 itemId, QString reason, Direction direction, qint64 quantity);

signals:
    void changed();

private:
    AppContext &m_context;
};

} // namespace brisqa
